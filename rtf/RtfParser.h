#pragma once
// The parser: one pass over the bytes with a stack of group states, writing through a text
// cursor. Text is gathered into runs and inserted when a control word or a group boundary may
// change the formatting.

#include "rtf/RtfCodePages.h"
#include "rtf/RtfPictures.h"
#include "rtf/RtfState.h"
#include "rtf/RtfTables.h"

#include <QByteArray>
#include <QString>
#include <QTextCursor>

#include <string_view>
#include <vector>

class QTextDocument;

namespace rtf {

class Parser {
public:
    Parser(const QByteArray &rtf, QTextDocument *document, double devicePixelRatio);

    // Replaces the document's contents with the one read; raises ERtfError on damaged input.
    void run();

private:
    GroupState &state() { return m_stack.back(); }
    bool atEnd() const { return m_pos >= m_data.size(); }

    // RtfParser.cpp: the bytes, groups and text
    void openGroup();   // '{': a copy of the outer group's state
    void closeGroup();  // '}': ends a font entry or a picture with its group
    void readControl(); // after '\\': a control word with its parameter, or a symbol
    void controlSymbol(char symbol);
    void textByte(unsigned char byte);  // a byte outside control words, by destination
    void codedByte(unsigned char byte); // a byte of text in the code page in force
    void character(char16_t c);         // one character of text
    QString *textTarget();              // where the group's characters go, if anywhere
    bool consumeUnicodeFallback();      // skips a character standing in for \uN
    int codePage() const;
    void commitFont();
    void finishPicture();
    void flushText(); // inserts the run gathered so far with its format
    void endParagraph();
    void finishDocument();

    // RtfParserWords.cpp: what each control word does
    void controlWord(std::string_view name, bool hasParameter, int parameter);
    void startDestination(Destination destination);
    static int twips(std::string_view name, int value, bool allowNegative); // a checked length

    const QByteArray &m_data;
    qsizetype m_pos = 0;
    QTextDocument *m_document;
    QTextCursor m_cursor;

    std::vector<GroupState> m_stack;
    bool m_starPending = false;
    int m_unicodeFallbackLeft = 0;

    int m_codePage = 1252;
    int m_defaultFont = -1;
    FontTable m_fonts;
    ColourTable m_colours;
    Picture m_picture;
    PictureWriter m_pictures;
    // The name and value of the picture property being read.
    QString m_propertyName;
    QString m_propertyValue;

    ByteBatch m_bytes;
    QString m_run;
    int m_paragraphs = 0;
};

} // namespace rtf
