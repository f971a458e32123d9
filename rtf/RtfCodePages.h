#pragma once
// Code pages: the one \ansicpg or a font's \fcharset names, and the decoding of the bytes of
// text written in it.

#include <QByteArray>
#include <QString>

namespace rtf {

// The code page of \ansicpgN: 1251, or 1252 for any other.
int codePageOfAnsiCpg(int parameter);

// The code page of a font's \fcharset; 0 means the document's.
int codePageOfCharset(int charset);

// Text bytes on their way to a text: bytes of one code page for one text are gathered and
// decoded in one pass.
class ByteBatch {
public:
    // Queues `byte` in `codePage` (1251 or 1252) for `text`; a different code page or text
    // first decodes what is queued.
    void add(unsigned char byte, int codePage, QString *text);

    // Appends the characters of the queued bytes to their text. Call it before anything else
    // is added to that text or it is read.
    void flush();

private:
    QByteArray m_bytes;
    int m_codePage = 0;
    QString *m_text = nullptr;
};

} // namespace rtf
