// The parser's scanning: bytes, groups, control symbols and text.

#include "rtf/RtfParser.h"

#include "rtf/RtfFormats.h"
#include "rtf/RtfLimits.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfSyntax.h"

#include <QScopeGuard>
#include <QTextBlock>
#include <QTextDocument>

#include <limits>
#include <utility>

namespace rtf {

// Keeps a reference to `rtf` rather than a copy, so the array must outlive run(). A device pixel
// ratio of zero or below becomes 1.0, so pictures are never scaled to nothing.
Parser::Parser(const QByteArray &rtf, QTextDocument *document, double devicePixelRatio)
    : m_data(rtf), m_document(document), m_cursor(document),
      m_pictures(document, devicePixelRatio > 0 ? devicePixelRatio : 1.0) {}

void Parser::run() {
    // The size is checked before any byte is read. Leading white space is skipped, so blanks or
    // line breaks may come before "{\rtf".
    if (m_data.size() > MaxDocumentBytes)
        throw ERtfError("документ слишком велик");
    while (!atEnd() && isSpace(m_data[m_pos]))
        ++m_pos;
    if (!QByteArrayView(m_data).sliced(m_pos).startsWith("{\\rtf"))
        throw ERtfError("это не документ RTF");
    // The signature is checked before the document is cleared, so input refused up to here leaves
    // the old contents. An error raised from here on leaves whatever was inserted so far.
    m_document->clear();
    m_cursor = QTextCursor(m_document);
    // Outside an edit block the cursor lays its block out again after every insertion, which
    // makes long paragraphs quadratic; the reading needs no undo steps either.
    m_document->setUndoRedoEnabled(false);
    m_cursor.beginEditBlock();
    // Ends the edit block and turns undo back on, whether run() returns or throws.
    const auto endEdit = qScopeGuard([this] {
        m_cursor.endEditBlock();
        m_document->setUndoRedoEnabled(true);
    });

    // m_pos rests on the '{' of "{\rtf", so the stack is empty only before that brace and after
    // its match. For "{\rtf1 x}", the '{' pushes one state and the '}' pops it, which sets
    // `closed`.
    bool closed = false;
    while (!atEnd() && !closed) {
        const char c = m_data[m_pos++];
        switch (c) {
        case '{':
            openGroup();
            break;
        case '}':
            closeGroup();
            closed = m_stack.empty();
            break;
        case '\\':
            readControl();
            break;
        default:
            // Every other byte, line breaks and NUL included, goes to textByte, which decides by
            // destination.
            textByte(static_cast<unsigned char>(c));
        }
    }
    if (!closed)
        throw ERtfError("документ оборван: не хватает закрывающих скобок");
    // After the outermost group only white space and NUL bytes may follow; a further '}' or any
    // other byte refuses the document.
    for (; !atEnd(); ++m_pos) {
        const char c = m_data[m_pos];
        if (c == '}')
            throw ERtfError("лишняя закрывающая скобка");
        if (!isSpace(c) && c != '\0')
            throw ERtfError("данные после конца документа");
    }
    finishDocument();
}

void Parser::openGroup() {
    m_starPending = false;
    m_unicodeFallbackLeft = 0;
    flushText();
    if (m_stack.size() >= MaxGroupDepth)
        throw ERtfError("слишком глубокая вложенность групп");
    // The first group starts from a default GroupState; each inner one starts as a copy of the
    // group around it.
    m_stack.push_back(m_stack.empty() ? GroupState{} : m_stack.back());
}

void Parser::closeGroup() {
    m_starPending = false;
    m_unicodeFallbackLeft = 0;
    flushText();
    // endParagraph sets the block format only for paragraphs ended by \par, so the last paragraph
    // gets its format here, when the outermost group closes.
    if (m_stack.size() == 1) // the last paragraph takes the properties in force at the end
        m_cursor.setBlockFormat(blockFormat(state().paragraph));
    // The closing destination is read before the pop and the outer one after it. A picture group
    // nested in another picture's group is therefore finished once, when the outermost one closes.
    const Destination closing = state().destination;
    m_stack.pop_back();
    const Destination outer = m_stack.empty() ? Destination::Text : state().destination;
    if (closing == Destination::FontTable)
        commitFont();
    if (closing == Destination::PropertyValue && m_propertyName == u"wzDescription")
        m_picture.description = std::exchange(m_propertyValue, QString());
    if (closing == Destination::Picture && outer != Destination::Picture)
        finishPicture();
}

void Parser::readControl() {
    if (atEnd())
        throw ERtfError("документ оборван на управляющем слове");
    const char first = m_data[m_pos];
    if (!isLetter(first)) {
        ++m_pos;
        controlSymbol(first);
        return;
    }
    // A control word is a run of letters, at most MaxWordLength of them.
    const qsizetype start = m_pos;
    while (!atEnd() && isLetter(m_data[m_pos]))
        ++m_pos;
    if (m_pos - start > MaxWordLength)
        throw ERtfError("слишком длинное управляющее слово");
    const std::string_view name(m_data.constData() + start,
                                static_cast<std::size_t>(m_pos - start));

    bool hasParameter = false;
    bool negative = false;
    // A '-' counts as a sign only when a digit follows; otherwise it stays in place as the next
    // byte.
    if (m_pos + 1 < m_data.size() && m_data[m_pos] == '-' && isDigit(m_data[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    qint64 value = 0;
    int digits = 0;
    while (!atEnd() && isDigit(m_data[m_pos])) {
        if (++digits > MaxParameterDigits)
            throw ERtfError("слишком длинный параметр управляющего слова");
        value = value * 10 + (m_data[m_pos] - '0');
        ++m_pos;
        hasParameter = true;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        throw ERtfError("параметр управляющего слова вне допустимого диапазона");
    // One space after a control word only delimits it and is dropped; any other byte is read as
    // usual.
    if (!atEnd() && m_data[m_pos] == ' ')
        ++m_pos;
    controlWord(name, hasParameter, static_cast<int>(value));
}

void Parser::controlSymbol(char symbol) {
    if (symbol == '\'') {
        // \'xx needs two more bytes, for example \'e9 gives 14 * 16 + 9 = 233.
        if (m_pos + 2 > m_data.size())
            throw ERtfError("документ оборван на коде символа");
        const int high = hexValue(m_data[m_pos]);
        const int low = hexValue(m_data[m_pos + 1]);
        if (high < 0 || low < 0)
            throw ERtfError("неверный шестнадцатеричный код символа");
        m_pos += 2;
        m_starPending = false;
        if (consumeUnicodeFallback())
            return;
        codedByte(static_cast<unsigned char>(high * 16 + low));
        return;
    }
    if (symbol == '*') {
        // \* only marks the next control word; controlWord reads and clears the flag.
        m_starPending = true;
        return;
    }
    m_starPending = false;
    if (consumeUnicodeFallback())
        return;
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        character(static_cast<char16_t>(symbol));
        break;
    case '~':
        character(0x00A0);
        break;
    case '_':
        character(0x2011);
        break;
    // A backslash before a line break ends a paragraph, as \par does.
    case '\r':
    case '\n':
        if (state().destination == Destination::Text)
            endParagraph();
        break;
    default: // \- (optional hyphen), \| and \: show nothing
        break;
    }
}

bool Parser::consumeUnicodeFallback() {
    if (m_unicodeFallbackLeft <= 0)
        return false;
    --m_unicodeFallbackLeft;
    return true;
}

void Parser::textByte(unsigned char byte) {
    m_starPending = false;
    switch (state().destination) {
    case Destination::Text:
        // Line breaks and NUL are dropped before the fallback count, so they never use up a
        // fallback character.
        if (byte == '\r' || byte == '\n' || byte == '\0')
            return;
        if (consumeUnicodeFallback())
            return;
        if (byte == '\t')
            character(u'\t');
        else if (byte >= 0x20)
            codedByte(byte);
        return;
    case Destination::FontTable:
        if (byte == '\r' || byte == '\n' || consumeUnicodeFallback())
            return;
        if (byte == ';')
            commitFont();
        else if (byte >= 0x20)
            codedByte(byte);
        return;
    case Destination::ColourTable:
        // Only ';' matters here: it ends a colour entry, whose parts come from \red, \green and
        // \blue.
        if (byte == ';')
            m_colours.commit();
        return;
    case Destination::Picture:
        // Every byte goes to the hexadecimal data, which skips white space and refuses any other
        // non-hex byte.
        m_picture.addHexDigit(static_cast<char>(byte));
        return;
    case Destination::PropertyName:
    case Destination::PropertyValue:
        if (byte == '\r' || byte == '\n' || byte == '\0' || consumeUnicodeFallback())
            return;
        if (byte >= 0x20)
            codedByte(byte);
        return;
    case Destination::PictureProperties:
    case Destination::Object:
    case Destination::Skip:
        return;
    }
}

// A byte of text in the code page in force, from the text itself or from \'xx.
void Parser::codedByte(unsigned char byte) {
    // Hidden text and destinations with no target drop their bytes here.
    if (QString *text = textTarget())
        m_bytes.add(byte, codePage(), text);
}

void Parser::character(char16_t c) {
    if (QString *text = textTarget()) {
        // Pending coded bytes go in first, so they stay before this character.
        m_bytes.flush();
        text->append(QChar(c));
    }
}

// Where the group's characters go: a font's name, the run of shown text, a picture
// property's name or description, or nowhere.
QString *Parser::textTarget() {
    const GroupState &s = state();
    if (s.destination == Destination::FontTable)
        return m_fonts.entryName();
    // Hidden text has no target, so it never reaches the document.
    if (s.destination == Destination::Text && !s.character.hidden)
        return &m_run;
    if (s.destination == Destination::PropertyName)
        return &m_propertyName;
    // Only the description is kept: other values (a picture's own data among them) are not.
    if (s.destination == Destination::PropertyValue && m_propertyName == u"wzDescription")
        return &m_propertyValue;
    return nullptr;
}

int Parser::codePage() const {
    const GroupState &s = m_stack.back();
    // A code page of 0 means none was set. Inside the font table the entry's own charset applies,
    // otherwise the document's. Elsewhere the current font, or the default font when no \f was
    // given, supplies it.
    if (s.destination == Destination::FontTable)
        return m_fonts.entryCodePage() != 0 ? m_fonts.entryCodePage() : m_codePage;
    const FontTable::Font *font =
        m_fonts.find(s.character.font >= 0 ? s.character.font : m_defaultFont);
    if (font && font->codePage != 0)
        return font->codePage;
    return m_codePage;
}

void Parser::commitFont() {
    // The entry's last name bytes must be decoded before the entry is committed.
    m_bytes.flush();
    m_fonts.commit();
}

void Parser::finishPicture() {
    // The exchange resets m_picture, so the next picture starts from its defaults.
    m_pictures.insert(std::exchange(m_picture, Picture{}), m_cursor);
}

void Parser::flushText() {
    m_bytes.flush();
    // state() needs a group, and before the first '{' there is none.
    if (m_run.isEmpty() || m_stack.empty())
        return;
    m_cursor.insertText(m_run, charFormat(state().character, m_fonts, m_defaultFont, m_colours));
    m_run.clear();
}

void Parser::endParagraph() {
    flushText();
    // The block format is set before the new block is inserted, so the properties in force at \par
    // belong to the paragraph that \par ends.
    if (++m_paragraphs > MaxParagraphs)
        throw ERtfError("слишком много абзацев");
    m_cursor.setBlockFormat(blockFormat(state().paragraph));
    m_cursor.insertBlock();
}

void Parser::finishDocument() {
    // A document ends with \par more often than not: that leaves no empty last line.
    if (m_document->blockCount() > 1 && m_document->lastBlock().length() <= 1) {
        m_cursor.movePosition(QTextCursor::End);
        m_cursor.deletePreviousChar();
    }
}

} // namespace rtf
