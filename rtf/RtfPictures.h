#pragma once
// Pictures: the data of a \pict group as it is read, and the picture it makes in the document.

#include <QByteArray>
#include <QString>
#include <QTextCursor>

class QTextDocument;

namespace rtf {

// A \pict group's kind, size words and data, gathered until the group ends.
struct Picture {
    enum Kind { None, Png, Jpeg } kind = None;
    QByteArray bytes;
    int pendingNibble = -1;
    int goalWidth = 0; // twips
    int goalHeight = 0;
    int scaleX = 100; // per cent
    int scaleY = 100;
    // The picture's alternative text, from its "wzDescription" property.
    QString description;

    // Takes one byte of the hexadecimal data; white space is no part of it.
    void addHexDigit(char c);
    // Takes the `size` bytes of \bin data at `data`.
    void addBinary(const char *data, qsizetype size);
};

// Inserts the pictures of one document, within the document's bound on their pixels.
class PictureWriter {
public:
    PictureWriter(QTextDocument *document, double devicePixelRatio);

    // Inserts `picture` at `cursor` as an image resource scaled smoothly to its display size;
    // a kind the view cannot show is left out.
    void insert(Picture picture, QTextCursor &cursor);

private:
    QTextDocument *m_document;
    double m_devicePixelRatio;
    qint64 m_pixels = 0;
    int m_count = 0;
};

} // namespace rtf
