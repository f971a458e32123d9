// The RTF reader: one pass over the bytes with a stack of group states, writing through a
// text cursor. Text is gathered into runs and inserted when a control word or a group
// boundary may change the formatting.

#include "ui/RtfReader.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <QUrl>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

// Every failure of the reader is thrown as this type, its message the fixed prefix followed by the
// short reason given where it is thrown.
ERtfError::ERtfError(const std::string &reason) : EMireloError("Документ повреждён: " + reason) {}

namespace {

// Bounds that no real document comes near; past them the input is taken as damaged, so that
// no input can make the reader take unbounded time or memory.
constexpr qsizetype MaxDocumentBytes = 16 * 1024 * 1024;
// Checked in openGroup before each push, so the stack never holds more than this many group
// states.
constexpr std::size_t MaxGroupDepth = 200;
// Checked after the whole run of letters is scanned, so a longer word throws rather than being
// split.
constexpr qsizetype MaxWordLength = 32;
// Ten digits still fit a qint64, so the int range check in readControl sees the true value before
// it is narrowed.
constexpr int MaxParameterDigits = 10;
constexpr qsizetype MaxFonts = 1024;
constexpr qsizetype MaxColours = 1024;
// Counted in endParagraph, one for each paragraph break in text.
constexpr int MaxParagraphs = 100000;
// Checked against each \fs parameter, which must also be above zero.
constexpr int MaxHalfPoints = 2000; // 1000 pt
constexpr int MaxTwips = 100000;    // about 1,7 m: indents, tab stops, picture sizes
// Stops past this count are dropped without an error.
constexpr qsizetype MaxTabStops = 64;
constexpr int MaxUnicodeSkip = 64;
constexpr qsizetype MaxPictureBytes = 8 * 1024 * 1024;
constexpr qint64 MaxPicturePixels = 4096LL * 4096;
// A budget over all pictures of one document: each adds the larger of its natural and shown pixel
// counts.
constexpr qint64 MaxDocumentPixels = 2 * MaxPicturePixels;
constexpr double TwipsPerPixel = 15.0; // 1440 twips and 96 pixels an inch

// Bytes 0x80..0xFF of the two code pages; the bytes a code page leaves undefined keep their
// own value, as the web's decoders do.
constexpr std::array<char16_t, 128> Cp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
constexpr std::array<char16_t, 32> Cp1252Low = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// ASCII bytes pass through; 1251 reads the whole upper half from its table; any other page is
// treated as 1252, whose bytes 0xA0..0xFF equal their Latin-1 code points, so 0xE9 comes back as
// U+00E9.
char16_t decodeByte(unsigned char byte, int codePage) {
    if (byte < 0x80)
        return byte;
    if (codePage == 1251)
        return Cp1251High[byte - 0x80];
    if (byte < 0xA0)
        return Cp1252Low[byte - 0x80];
    return byte;
}

// The code page of a font's \fcharset; 0 means the document's.
int codePageOfCharset(int charset) {
    // Only charsets 0 and 204 are known; any other returns 0, which makes codePage() fall back to
    // the document's page.
    switch (charset) {
    case 0:
        return 1252;
    case 204:
        return 1251;
    default:
        return 0;
    }
}

// ASCII-only tests: bytes of the document are classified as plain chars, never through the locale.
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// -1 marks a byte that is not a hex digit; every caller turns that into an ERtfError.
int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
// Only these four bytes count as white space here; any other control byte is handled as text.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the bytes of the current group go: Text builds the document, the two tables build lookups,
// Picture gathers hex data, and Object and Skip drop everything.
enum class Destination { Text, FontTable, ColourTable, Picture, Object, Skip };

// Several control words share one entry, such as every underline style and the section, page,
// column and row breaks, which are read as plain paragraph ends.
enum class Word {
    // document
    AnsiCodePage,
    Ansi,
    DefaultFont,
    UnicodeSkip,
    Unicode,
    Binary,
    // destinations
    FontTable,
    ColourTable,
    Pict,
    Object,
    Result,
    ShapePicture,
    SkippedDestination,
    // font and colour tables
    Font,
    Charset,
    Red,
    Green,
    Blue,
    // characters
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Superscript,
    Subscript,
    NoScript,
    FontSize,
    Foreground,
    Background,
    Hidden,
    // paragraphs
    ParagraphDefaults,
    AlignLeft,
    AlignCentre,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    TabStop,
    TabRight,
    TabCentre,
    TabDecimal,
    Paragraph,
    LineBreak,
    Tab,
    Cell,
    // pictures
    PngPicture,
    JpegPicture,
    OtherPicture,
    PictureWidthGoal,
    PictureHeightGoal,
    PictureScaleX,
    PictureScaleY,
    // one character
    Character,
};

// The character is read only for Word::Character entries and stays 0 for the rest.
struct WordInfo {
    Word word;
    char16_t character = 0;
};

// Built on the first call and kept for the program's run; the keys are views of string literals,
// so a view into the document's bytes can be looked up without a copy, and a name missing from the
// table is an unknown word.
const std::unordered_map<std::string_view, WordInfo> &words() {
    static const std::unordered_map<std::string_view, WordInfo> table = [] {
        std::unordered_map<std::string_view, WordInfo> t = {
            {"ansicpg", {Word::AnsiCodePage}},
            {"ansi", {Word::Ansi}},
            {"mac", {Word::Ansi}},
            {"pc", {Word::Ansi}},
            {"pca", {Word::Ansi}},
            {"deff", {Word::DefaultFont}},
            {"uc", {Word::UnicodeSkip}},
            {"u", {Word::Unicode}},
            {"bin", {Word::Binary}},
            {"fonttbl", {Word::FontTable}},
            {"colortbl", {Word::ColourTable}},
            {"pict", {Word::Pict}},
            {"object", {Word::Object}},
            {"result", {Word::Result}},
            {"shppict", {Word::ShapePicture}},
            {"f", {Word::Font}},
            {"fcharset", {Word::Charset}},
            {"red", {Word::Red}},
            {"green", {Word::Green}},
            {"blue", {Word::Blue}},
            {"plain", {Word::Plain}},
            {"b", {Word::Bold}},
            {"i", {Word::Italic}},
            {"ul", {Word::Underline}},
            {"uld", {Word::Underline}},
            {"uldb", {Word::Underline}},
            {"uldash", {Word::Underline}},
            {"ulth", {Word::Underline}},
            {"ulw", {Word::Underline}},
            {"ulwave", {Word::Underline}},
            {"ulnone", {Word::UnderlineNone}},
            {"strike", {Word::Strike}},
            {"super", {Word::Superscript}},
            {"sub", {Word::Subscript}},
            {"nosupersub", {Word::NoScript}},
            {"fs", {Word::FontSize}},
            {"cf", {Word::Foreground}},
            {"cb", {Word::Background}},
            {"highlight", {Word::Background}},
            {"v", {Word::Hidden}},
            {"pard", {Word::ParagraphDefaults}},
            {"ql", {Word::AlignLeft}},
            {"qc", {Word::AlignCentre}},
            {"qr", {Word::AlignRight}},
            {"qj", {Word::AlignJustify}},
            {"li", {Word::LeftIndent}},
            {"ri", {Word::RightIndent}},
            {"fi", {Word::FirstIndent}},
            {"sb", {Word::SpaceBefore}},
            {"sa", {Word::SpaceAfter}},
            {"tx", {Word::TabStop}},
            {"tqr", {Word::TabRight}},
            {"tqc", {Word::TabCentre}},
            {"tqdec", {Word::TabDecimal}},
            {"par", {Word::Paragraph}},
            {"sect", {Word::Paragraph}},
            {"page", {Word::Paragraph}},
            {"column", {Word::Paragraph}},
            {"row", {Word::Paragraph}},
            {"line", {Word::LineBreak}},
            {"tab", {Word::Tab}},
            {"cell", {Word::Cell}},
            {"pngblip", {Word::PngPicture}},
            {"jpegblip", {Word::JpegPicture}},
            {"wmetafile", {Word::OtherPicture}},
            {"emfblip", {Word::OtherPicture}},
            {"pmmetafile", {Word::OtherPicture}},
            {"macpict", {Word::OtherPicture}},
            {"dibitmap", {Word::OtherPicture}},
            {"wbitmap", {Word::OtherPicture}},
            {"picwgoal", {Word::PictureWidthGoal}},
            {"pichgoal", {Word::PictureHeightGoal}},
            {"picscalex", {Word::PictureScaleX}},
            {"picscaley", {Word::PictureScaleY}},
            {"emdash", {Word::Character, 0x2014}},
            {"endash", {Word::Character, 0x2013}},
            {"emspace", {Word::Character, 0x2003}},
            {"enspace", {Word::Character, 0x2002}},
            {"qmspace", {Word::Character, 0x2005}},
            {"bullet", {Word::Character, 0x2022}},
            {"lquote", {Word::Character, 0x2018}},
            {"rquote", {Word::Character, 0x2019}},
            {"ldblquote", {Word::Character, 0x201C}},
            {"rdblquote", {Word::Character, 0x201D}},
            {"zwj", {Word::Character, 0x200D}},
            {"zwnj", {Word::Character, 0x200C}},
        };
        // Destinations that show nothing here, with or without \*.
        for (std::string_view name : {"info",      "stylesheet",
                                      "header",    "headerl",
                                      "headerr",   "headerf",
                                      "footer",    "footerl",
                                      "footerr",   "footerf",
                                      "footnote",  "annotation",
                                      "atnid",     "atnauthor",
                                      "pn",        "nonshppict",
                                      "fldinst",   "xe",
                                      "tc",        "txe",
                                      "rxe",       "template",
                                      "revtbl",    "filetbl",
                                      "listtable", "listoverridetable",
                                      "rsidtbl",   "generator",
                                      "themedata", "colorschememapping",
                                      "datastore", "latentstyles",
                                      "pgdsctbl",  "objdata",
                                      "objclass",  "objalias",
                                      "objsect",   "bkmkstart",
                                      "bkmkend",   "private",
                                      "userprops", "docvar",
                                      "xmlnstbl",  "mmathPr",
                                      "picprop",   "blipuid",
                                      "comment",   "fontemb",
                                      "fontfile",  "falt",
                                      "panose"})
            t.emplace(name, WordInfo{Word::SkippedDestination});
        return t;
    }();
    return table;
}

// Defaults for a group opened with no outer group and what \plain restores; 24 half-points is 12
// pt.
struct CharacterState {
    int font = -1; // -1: the document's default font
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int foreground = -1;
    int background = -1;
    QTextCharFormat::VerticalAlignment script = QTextCharFormat::AlignNormal;
};

// \pard restores these defaults, tab stops included.
struct ParagraphState {
    Qt::Alignment alignment = Qt::AlignLeft;
    int left = 0; // twips, as all lengths here
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    QList<QTextOption::Tab> tabs;
    // Set by \tqr, \tqc or \tqdec, used by the next \tx only, then back to a left stop.
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
};

struct GroupState {
    Destination destination = Destination::Text;
    CharacterState character;
    ParagraphState paragraph;
    int unicodeSkip = 1;
};

struct FontEntry {
    QString family;
    int codePage = 0; // 0: the document's
};

// pendingNibble holds a high hex digit waiting for its low one, -1 when none; the scales are
// percentages.
struct Picture {
    enum Kind { None, Png, Jpeg } kind = None;
    QByteArray bytes;
    int pendingNibble = -1;
    int goalWidth = 0;
    int goalHeight = 0;
    int scaleX = 100;
    int scaleY = 100;
};

// Reads one document in one call to run(); it keeps a reference to the input bytes, so they must
// outlive the reader.
class Reader {
public:
    // A device pixel ratio of zero or below is taken as 1.
    Reader(const QByteArray &rtf, QTextDocument *document, double devicePixelRatio)
        : m_data(rtf), m_document(document), m_cursor(document),
          m_devicePixelRatio(devicePixelRatio > 0 ? devicePixelRatio : 1.0) {}

    void run();

private:
    // The stack is non-empty whenever a token other than the first '{' is handled, since run()
    // demands that the document start with a brace and stops at the brace that empties it.
    GroupState &state() { return m_stack.back(); }
    bool atEnd() const { return m_pos >= m_data.size(); }

    void openGroup();
    void closeGroup();
    void readControl();
    void controlWord(std::string_view name, bool hasParameter, int parameter);
    void controlSymbol(char symbol);
    void textByte(unsigned char byte);
    void character(char16_t c);
    bool consumeUnicodeFallback();

    void startDestination(Destination destination);
    void commitFont();
    void commitColour();
    void pictureByte(char c);
    void finishPicture();

    void flushText();
    void endParagraph();
    void finishDocument();
    QTextCharFormat charFormat() const;
    QTextBlockFormat blockFormat() const;
    int codePage() const;

    static int twips(std::string_view name, int value, bool allowNegative);

    // A reference to the caller's bytes, not a copy.
    const QByteArray &m_data;
    qsizetype m_pos = 0;
    QTextDocument *m_document;
    QTextCursor m_cursor;
    double m_devicePixelRatio;

    std::vector<GroupState> m_stack;
    // Set by \* and cleared by every other token, so only a control word coming right after it
    // sees the star.
    bool m_starPending = false;
    int m_unicodeFallbackLeft = 0;

    // The document's page: 1252 until \ansicpg1251 chooses 1251.
    int m_codePage = 1252;
    int m_defaultFont = -1;
    QHash<int, FontEntry> m_fonts;
    // The font table entry being read: its number, code page and name, committed by ';', by the
    // next \f or by the table's closing brace.
    int m_fontNumber = -1;
    int m_fontCodePage = 0;
    QString m_fontName;
    QList<QColor> m_colours;
    int m_red = 0, m_green = 0, m_blue = 0;
    // False until a \red, \green or \blue arrives, so an entry given no component becomes an
    // invalid colour, read later as automatic.
    bool m_colourGiven = false;

    Picture m_picture;
    // Running pixel total of all pictures, checked against MaxDocumentPixels.
    qint64 m_pixels = 0;
    int m_pictures = 0;
    int m_paragraphs = 0;
    // Text gathered under one format and not yet inserted.
    QString m_run;
};

void Reader::run() {
    // Checked before any byte is looked at.
    if (m_data.size() > MaxDocumentBytes)
        throw ERtfError("документ слишком велик");
    // Leading white space is allowed before the signature.
    while (!atEnd() && isSpace(m_data[m_pos]))
        ++m_pos;
    if (!QByteArrayView(m_data).sliced(m_pos).startsWith("{\\rtf"))
        throw ERtfError("это не документ RTF");
    // The document is cleared only once the signature is found, so input that is not RTF leaves it
    // untouched.
    m_document->clear();
    // A new cursor for the cleared document, at its start.
    m_cursor = QTextCursor(m_document);
    // Outside an edit block the cursor lays its block out again after every insertion, which
    // makes long paragraphs quadratic; the reading needs no undo steps either.
    m_document->setUndoRedoEnabled(false);
    m_cursor.beginEditBlock();
    // The guard also runs when an ERtfError leaves run(), so the edit block is closed and undo is
    // enabled again on every exit.
    const auto endEdit = qScopeGuard([this] {
        m_cursor.endEditBlock();
        m_document->setUndoRedoEnabled(true);
    });

    // Becomes true when the brace that closes the outermost group empties the stack.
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
            textByte(static_cast<unsigned char>(c));
        }
    }
    // The bytes ran out while a group was still open.
    if (!closed)
        throw ERtfError("документ оборван: не хватает закрывающих скобок");
    // After the last brace only white space and NUL bytes may follow; a stray '}' gets its own
    // reason.
    for (; !atEnd(); ++m_pos) {
        const char c = m_data[m_pos];
        if (c == '}')
            throw ERtfError("лишняя закрывающая скобка");
        if (!isSpace(c) && c != '\0')
            throw ERtfError("данные после конца документа");
    }
    finishDocument();
}

// Text gathered so far is inserted under the outer group's format before the new group can change
// it; a pending star or Unicode fallback does not cross a brace.
void Reader::openGroup() {
    m_starPending = false;
    m_unicodeFallbackLeft = 0;
    flushText();
    if (m_stack.size() >= MaxGroupDepth)
        throw ERtfError("слишком глубокая вложенность групп");
    // The first group gets the defaults, every later one a copy of the group around it.
    m_stack.push_back(m_stack.empty() ? GroupState{} : m_stack.back());
}

void Reader::closeGroup() {
    m_starPending = false;
    m_unicodeFallbackLeft = 0;
    // Text gathered inside the group is inserted with the group's own format before the state is
    // popped.
    flushText();
    if (m_stack.size() == 1) // the last paragraph takes the properties in force at the end
        m_cursor.setBlockFormat(blockFormat());
    const Destination closing = state().destination;
    m_stack.pop_back();
    const Destination outer = m_stack.empty() ? Destination::Text : state().destination;
    // The last font entry may lack its ';', so the closing brace commits it.
    if (closing == Destination::FontTable)
        commitFont();
    // Groups nested inside \pict share the one Picture; only the brace that leaves the outermost
    // picture group decodes and inserts it.
    if (closing == Destination::Picture && outer != Destination::Picture)
        finishPicture();
}

void Reader::readControl() {
    // A backslash as the very last byte.
    if (atEnd())
        throw ERtfError("документ оборван на управляющем слове");
    const char first = m_data[m_pos];
    // A backslash followed by anything but a letter is a control symbol of exactly one character.
    if (!isLetter(first)) {
        ++m_pos;
        controlSymbol(first);
        return;
    }
    const qsizetype start = m_pos;
    while (!atEnd() && isLetter(m_data[m_pos]))
        ++m_pos;
    if (m_pos - start > MaxWordLength)
        throw ERtfError("слишком длинное управляющее слово");
    const std::string_view name(m_data.constData() + start,
                                static_cast<std::size_t>(m_pos - start));

    bool hasParameter = false;
    bool negative = false;
    // A '-' is a sign only when a digit follows; otherwise it is left to be read as the next
    // token.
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
    // One space ends the word and is consumed with it; any other delimiter stays for the next
    // token.
    if (!atEnd() && m_data[m_pos] == ' ')
        ++m_pos;
    // Without digits the parameter is passed as 0, with hasParameter telling the two apart.
    controlWord(name, hasParameter, static_cast<int>(value));
}

void Reader::controlSymbol(char symbol) {
    if (symbol == '\'') {
        // \' needs two more bytes, both hex digits.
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
        const auto byte = static_cast<unsigned char>(high * 16 + low);
        const Destination destination = state().destination;
        // Only text and font names take the decoded character; in a colour table, picture or
        // skipped group it is ignored.
        if (destination == Destination::Text || destination == Destination::FontTable)
            character(decodeByte(byte, codePage()));
        return;
    }
    // The star is not a fallback character and clears nothing; it marks the next control word.
    if (symbol == '*') {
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
    // A backslash before a line break ends a paragraph, but only in text.
    case '\r':
    case '\n':
        if (state().destination == Destination::Text)
            endParagraph();
        break;
    default: // \- (optional hyphen), \| and \: show nothing
        break;
    }
}

bool Reader::consumeUnicodeFallback() {
    if (m_unicodeFallbackLeft <= 0)
        return false;
    --m_unicodeFallbackLeft;
    return true;
}

// Plain bytes go where the current group's destination sends them.
void Reader::textByte(unsigned char byte) {
    m_starPending = false;
    switch (state().destination) {
    case Destination::Text:
        // Line breaks and NUL in text show nothing and are not counted as fallback characters.
        if (byte == '\r' || byte == '\n' || byte == '\0')
            return;
        if (consumeUnicodeFallback())
            return;
        // Tab is the only control byte below 0x20 that reaches the text; the rest are dropped.
        if (byte == '\t')
            character(u'\t');
        else if (byte >= 0x20)
            character(decodeByte(byte, codePage()));
        return;
    case Destination::FontTable:
        if (byte == '\r' || byte == '\n' || consumeUnicodeFallback())
            return;
        // Each ';' ends one font entry.
        if (byte == ';')
            commitFont();
        else if (byte >= 0x20)
            m_fontName += QChar(decodeByte(byte, codePage()));
        return;
    case Destination::ColourTable:
        // Component values arrive as \red, \green and \blue; of the plain bytes only ';' matters,
        // closing one entry.
        if (byte == ';')
            commitColour();
        return;
    case Destination::Picture:
        pictureByte(static_cast<char>(byte));
        return;
    case Destination::Object:
    case Destination::Skip:
        return;
    }
}

// Font names and visible text are the only places a character goes; hidden text and other
// destinations drop it.
void Reader::character(char16_t c) {
    const GroupState &s = state();
    if (s.destination == Destination::FontTable)
        m_fontName += QChar(c);
    else if (s.destination == Destination::Text && !s.character.hidden)
        m_run += QChar(c);
}

void Reader::controlWord(std::string_view name, bool hasParameter, int parameter) {
    const bool starred = m_starPending;
    m_starPending = false;
    // Text gathered so far is inserted before the word can change the format it was gathered
    // under.
    flushText();

    const auto found = words().find(name);
    GroupState &s = state();
    // An unknown word after \* makes the rest of its group skipped; an unknown word without a star
    // does nothing but count as one fallback character.
    if (found == words().end()) {
        if (starred)
            startDestination(Destination::Skip);
        else
            consumeUnicodeFallback();
        return;
    }
    const Word word = found->second.word;
    // Inside a skipped group every word is ignored except \binN, whose N raw bytes are jumped over
    // so they are never read as braces or text.
    if (s.destination == Destination::Skip) {
        if (word == Word::Binary && parameter > 0) {
            if (parameter > m_data.size() - m_pos)
                throw ERtfError("документ оборван в двоичных данных");
            m_pos += parameter;
        }
        return;
    }
    if (word != Word::Unicode && consumeUnicodeFallback())
        return;

    // No parameter or a non-zero one turns a switch on: \b and \b1 set bold, \b0 clears it.
    const bool on = !hasParameter || parameter != 0;
    CharacterState &ch = s.character;
    ParagraphState &para = s.paragraph;
    switch (word) {
    case Word::AnsiCodePage:
        // Any code page other than 1251 is read as 1252.
        m_codePage = parameter == 1251 ? 1251 : 1252;
        break;
    case Word::Ansi:
        m_codePage = 1252;
        break;
    case Word::DefaultFont:
        m_defaultFont = parameter;
        break;
    case Word::UnicodeSkip:
        s.unicodeSkip = std::clamp(parameter, 0, MaxUnicodeSkip);
        break;
    case Word::Unicode: {
        if (!hasParameter)
            break;
        const int code = parameter < 0 ? parameter + 0x10000 : parameter;
        character(code >= 0 && code <= 0xFFFF ? static_cast<char16_t>(code) : char16_t(0xFFFD));
        m_unicodeFallbackLeft = s.unicodeSkip;
        break;
    }
    case Word::Binary:
        // The byte count must fit in what is left of the document.
        if (parameter < 0 || parameter > m_data.size() - m_pos)
            throw ERtfError("документ оборван в двоичных данных");
        // Raw bytes join the picture only inside \pict; anywhere else they are jumped over.
        if (s.destination == Destination::Picture) {
            if (m_picture.bytes.size() + parameter > MaxPictureBytes)
                throw ERtfError("рисунок слишком велик");
            m_picture.bytes.append(m_data.constData() + m_pos, parameter);
        }
        m_pos += parameter;
        break;

    case Word::FontTable:
    case Word::ColourTable:
    case Word::Pict:
    case Word::Object:
        // A table, picture or object starts only from text; one met inside another destination
        // makes its group skipped instead.
        if (s.destination != Destination::Text) {
            startDestination(Destination::Skip);
            break;
        }
        if (word == Word::Pict) {
            // A fresh Picture, so goal sizes and scales of an earlier picture do not carry over.
            m_picture = Picture{};
            startDestination(Destination::Picture);
        } else {
            startDestination(word == Word::FontTable     ? Destination::FontTable
                             : word == Word::ColourTable ? Destination::ColourTable
                                                         : Destination::Object);
        }
        break;
    case Word::Result:
        // Inside an object, \result turns its group back into text, so the object's shown result
        // enters the document while the rest of the object is dropped.
        if (s.destination == Destination::Object)
            startDestination(Destination::Text);
        break;
    case Word::ShapePicture: // the picture inside is the one to show
        break;
    case Word::SkippedDestination:
        startDestination(Destination::Skip);
        break;

    case Word::Font:
        // In the font table \f ends the previous entry and starts a new numbered one; in text it
        // selects the font for the characters that follow.
        if (s.destination == Destination::FontTable) {
            commitFont();
            m_fontNumber = parameter;
            m_fontCodePage = 0;
        } else {
            ch.font = parameter;
        }
        break;
    case Word::Charset:
        if (s.destination == Destination::FontTable)
            m_fontCodePage = codePageOfCharset(parameter);
        break;
    case Word::Red:
    case Word::Green:
    case Word::Blue:
        // Components are clamped into 0..255 and only read inside the colour table.
        if (s.destination == Destination::ColourTable) {
            const int component = std::clamp(parameter, 0, 255);
            (word == Word::Red ? m_red : word == Word::Green ? m_green : m_blue) = component;
            m_colourGiven = true;
        }
        break;

    case Word::Plain:
        // Resets every character property, font and size included, to the CharacterState defaults.
        ch = CharacterState{};
        break;
    case Word::Bold:
        ch.bold = on;
        break;
    case Word::Italic:
        ch.italic = on;
        break;
    case Word::Underline:
        ch.underline = on;
        break;
    case Word::UnderlineNone:
        ch.underline = false;
        break;
    case Word::Strike:
        ch.strike = on;
        break;
    case Word::Superscript:
        ch.script = QTextCharFormat::AlignSuperScript;
        break;
    case Word::Subscript:
        ch.script = QTextCharFormat::AlignSubScript;
        break;
    case Word::NoScript:
        ch.script = QTextCharFormat::AlignNormal;
        break;
    case Word::FontSize:
        // \fs without a parameter leaves the size as it was; a size out of range is damage.
        if (!hasParameter)
            break;
        if (parameter <= 0 || parameter > MaxHalfPoints)
            throw ERtfError("недопустимый размер шрифта");
        ch.halfPoints = parameter;
        break;
    case Word::Foreground:
        // Colour indexes are only stored here; charFormat checks them against the table.
        ch.foreground = parameter;
        break;
    case Word::Background:
        ch.background = parameter;
        break;
    case Word::Hidden:
        ch.hidden = on;
        break;

    case Word::ParagraphDefaults:
        para = ParagraphState{};
        break;
    case Word::AlignLeft:
        para.alignment = Qt::AlignLeft;
        break;
    case Word::AlignCentre:
        para.alignment = Qt::AlignHCenter;
        break;
    case Word::AlignRight:
        para.alignment = Qt::AlignRight;
        break;
    case Word::AlignJustify:
        para.alignment = Qt::AlignJustify;
        break;
    case Word::LeftIndent:
        para.left = twips(name, parameter, true);
        break;
    case Word::RightIndent:
        para.right = twips(name, parameter, true);
        break;
    case Word::FirstIndent:
        para.first = twips(name, parameter, true);
        break;
    case Word::SpaceBefore:
        para.before = twips(name, parameter, false);
        break;
    case Word::SpaceAfter:
        para.after = twips(name, parameter, false);
        break;
    case Word::TabStop:
        // Stops past the limit are dropped, but the pending tab type is still reset below.
        if (para.tabs.size() < MaxTabStops) {
            QTextOption::Tab tab(twips(name, parameter, false), para.nextTabType);
            // A decimal stop aligns on the comma, the decimal sign of the numbers in these
            // documents.
            if (tab.type == QTextOption::DelimiterTab)
                tab.delimiter = u',';
            para.tabs.append(tab);
        }
        para.nextTabType = QTextOption::LeftTab;
        break;
    case Word::TabRight:
        para.nextTabType = QTextOption::RightTab;
        break;
    case Word::TabCentre:
        para.nextTabType = QTextOption::CenterTab;
        break;
    case Word::TabDecimal:
        para.nextTabType = QTextOption::DelimiterTab;
        break;
    case Word::Paragraph:
        // Paragraph breaks count only in text; in tables or skipped groups they do nothing.
        if (s.destination == Destination::Text)
            endParagraph();
        break;
    case Word::LineBreak:
        // A line break stays inside the same block, so it does not count against MaxParagraphs.
        character(QChar::LineSeparator);
        break;
    case Word::Tab:
    // Table cells become tab-separated text, each \row ending a paragraph.
    case Word::Cell:
        character(u'\t');
        break;

    case Word::PngPicture:
    case Word::JpegPicture:
    case Word::OtherPicture:
        // Metafile and bitmap kinds set None, so finishPicture drops them without an error.
        if (s.destination == Destination::Picture)
            m_picture.kind = word == Word::PngPicture    ? Picture::Png
                             : word == Word::JpegPicture ? Picture::Jpeg
                                                         : Picture::None;
        break;
    case Word::PictureWidthGoal:
        m_picture.goalWidth = twips(name, parameter, false);
        break;
    case Word::PictureHeightGoal:
        m_picture.goalHeight = twips(name, parameter, false);
        break;
    case Word::PictureScaleX:
    case Word::PictureScaleY:
        // Scales are percentages from 1 to 10000.
        if (parameter <= 0 || parameter > 10000)
            throw ERtfError("недопустимый масштаб рисунка");
        (word == Word::PictureScaleX ? m_picture.scaleX : m_picture.scaleY) = parameter;
        break;

    case Word::Character:
        character(found->second.character);
        break;
    }
}

// Rejects lengths past MaxTwips, and negative ones unless allowed; the word's name goes into the
// message.
int Reader::twips(std::string_view name, int value, bool allowNegative) {
    if (value > MaxTwips || value < (allowNegative ? -MaxTwips : 0))
        throw ERtfError("недопустимое значение \\" + std::string(name));
    return value;
}

// Changes only the current group, so the closing brace brings back the outer destination.
void Reader::startDestination(Destination destination) {
    state().destination = destination;
}

// Entries without a number or with an empty name are dropped; a number defined again replaces its
// entry without counting against MaxFonts.
void Reader::commitFont() {
    const QString family = m_fontName.trimmed();
    if (m_fontNumber >= 0 && !family.isEmpty()) {
        if (!m_fonts.contains(m_fontNumber) && m_fonts.size() >= MaxFonts)
            throw ERtfError("слишком много шрифтов");
        m_fonts.insert(m_fontNumber, FontEntry{family, m_fontCodePage});
    }
    m_fontName.clear();
    m_fontNumber = -1;
    m_fontCodePage = 0;
}

// Each ';' yields one entry, so a table written "\colortbl;\red255..." begins with an invalid
// colour, read as automatic.
void Reader::commitColour() {
    if (m_colours.size() >= MaxColours)
        throw ERtfError("слишком много цветов");
    m_colours.append(m_colourGiven ? QColor(m_red, m_green, m_blue) : QColor());
    m_red = m_green = m_blue = 0;
    m_colourGiven = false;
}

// White space between hex digits is ignored; two digits make a byte, the first the high half.
void Reader::pictureByte(char c) {
    if (isSpace(c))
        return;
    const int nibble = hexValue(c);
    if (nibble < 0)
        throw ERtfError("в данных рисунка не шестнадцатеричный знак");
    if (m_picture.pendingNibble < 0) {
        m_picture.pendingNibble = nibble;
        return;
    }
    if (m_picture.bytes.size() >= MaxPictureBytes)
        throw ERtfError("рисунок слишком велик");
    m_picture.bytes.append(static_cast<char>(m_picture.pendingNibble * 16 + nibble));
    m_picture.pendingNibble = -1;
}

void Reader::finishPicture() {
    // The Picture is taken and reset before any check, so the next picture starts fresh whatever
    // happens here.
    Picture picture = std::move(m_picture);
    m_picture = Picture{};
    // An odd count of hex digits leaves a half byte.
    if (picture.pendingNibble >= 0)
        throw ERtfError("данные рисунка оборваны на половине байта");
    if (picture.kind == Picture::None)
        return; // a metafile or bitmap kind this view cannot show

    QBuffer buffer(&picture.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, picture.kind == Picture::Png ? "png" : "jpeg");
    // Only the header is read here, so the size limits are checked before any pixels are decoded.
    const QSize natural = reader.size();
    if (!natural.isValid() || natural.isEmpty())
        throw ERtfError("рисунок не читается");
    const qint64 naturalPixels = qint64(natural.width()) * natural.height();
    if (naturalPixels > MaxPicturePixels)
        throw ERtfError("рисунок слишком велик");

    // Goal sizes in twips become pixels at 15 twips each: \picwgoal1440 is 96 pixels, and
    // \picscalex50 then makes 48; without a goal the natural size is used.
    double width = picture.goalWidth > 0 ? picture.goalWidth / TwipsPerPixel : natural.width();
    double height = picture.goalHeight > 0 ? picture.goalHeight / TwipsPerPixel : natural.height();
    width *= picture.scaleX / 100.0;
    height *= picture.scaleY / 100.0;
    // The stored image is sized in device pixels and is at least 1 by 1: 48 logical pixels at
    // ratio 2 are 96.
    const QSize shown(std::max(1, qRound(width * m_devicePixelRatio)),
                      std::max(1, qRound(height * m_devicePixelRatio)));
    const qint64 shownPixels = qint64(shown.width()) * shown.height();
    if (width > MaxTwips / TwipsPerPixel || height > MaxTwips / TwipsPerPixel ||
        shownPixels > MaxPicturePixels)
        throw ERtfError("недопустимый размер рисунка");
    // Both the decoded and the scaled image are held, so the larger of the two counts against the
    // budget.
    m_pixels += std::max(naturalPixels, shownPixels);
    if (m_pixels > MaxDocumentPixels)
        throw ERtfError("рисунки документа слишком велики");

    QImage image = reader.read();
    if (image.isNull())
        throw ERtfError("рисунок не читается");
    // The view draws pictures without smoothing: scale once here, for the screen's pixels.
    if (image.size() != shown)
        image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // With the ratio set, the view draws the image at its logical size.
    image.setDevicePixelRatio(m_devicePixelRatio);

    // Numbered in document order, so each picture gets a resource name of its own.
    const QUrl name(QStringLiteral("rtf-picture:%1").arg(++m_pictures));
    m_document->addResource(QTextDocument::ImageResource, name, image);
    QTextImageFormat format;
    format.setName(name.toString());
    // The format takes the logical size, not the device pixel size.
    format.setWidth(width);
    format.setHeight(height);
    m_cursor.insertImage(format);
}

// In the font table the entry's own \fcharset decides, or else the document's page; in text the
// current font's page decides, or the default font's when none is chosen, and then the document's.
int Reader::codePage() const {
    const GroupState &s = m_stack.back();
    if (s.destination == Destination::FontTable)
        return m_fontCodePage != 0 ? m_fontCodePage : m_codePage;
    const auto font = m_fonts.constFind(s.character.font >= 0 ? s.character.font : m_defaultFont);
    if (font != m_fonts.cend() && font->codePage != 0)
        return font->codePage;
    return m_codePage;
}

// Every property is set on each run, so a run never takes over the format of the text before it;
// the family is left unset when the font number is not in the table.
QTextCharFormat Reader::charFormat() const {
    const CharacterState &c = m_stack.back().character;
    QTextCharFormat format;
    const auto font = m_fonts.constFind(c.font >= 0 ? c.font : m_defaultFont);
    if (font != m_fonts.cend())
        format.setFontFamilies({font->family});
    // Half-points to points: the default 24 gives 12 pt.
    format.setFontPointSize(c.halfPoints / 2.0);
    format.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(c.italic);
    format.setFontUnderline(c.underline);
    format.setFontStrikeOut(c.strike);
    format.setVerticalAlignment(c.script);
    // Colour 0 is usually the table's "automatic" entry: then the view's own colour shows.
    if (c.foreground >= 0 && c.foreground < m_colours.size() && m_colours[c.foreground].isValid())
        format.setForeground(m_colours[c.foreground]);
    if (c.background >= 0 && c.background < m_colours.size() && m_colours[c.background].isValid())
        format.setBackground(m_colours[c.background]);
    return format;
}

QTextBlockFormat Reader::blockFormat() const {
    const ParagraphState &p = m_stack.back().paragraph;
    QTextBlockFormat format;
    format.setAlignment(p.alignment);
    // Twips to pixels: \li720 is a 48-pixel margin.
    format.setLeftMargin(p.left / TwipsPerPixel);
    format.setRightMargin(p.right / TwipsPerPixel);
    format.setTextIndent(p.first / TwipsPerPixel);
    format.setTopMargin(p.before / TwipsPerPixel);
    format.setBottomMargin(p.after / TwipsPerPixel);
    // RTF measures tab stops from the margin, the view from where the first line starts. A
    // hanging first line also stops at the left indent unless a stop lies before it, as word
    // processors do.
    const int lineStart = p.left + p.first;
    QList<QTextOption::Tab> stops = p.tabs;
    const bool stopBeforeIndent =
        std::any_of(stops.cbegin(), stops.cend(), [&](const QTextOption::Tab &tab) {
            return tab.position > lineStart && tab.position <= p.left;
        });
    if (p.first < 0 && !stopBeforeIndent)
        stops.append(QTextOption::Tab(p.left, QTextOption::LeftTab));
    std::sort(stops.begin(), stops.end(), [](const QTextOption::Tab &a, const QTextOption::Tab &b) {
        return a.position < b.position;
    });
    QList<QTextOption::Tab> tabs;
    for (QTextOption::Tab tab : stops) {
        // Stops at or before the line start cannot be reached and are dropped.
        if (tab.position <= lineStart)
            continue;
        tab.position = (tab.position - lineStart) / TwipsPerPixel;
        tabs.append(tab);
    }
    // With no stops left the view's default tab positions stay.
    if (!tabs.isEmpty())
        format.setTabPositions(tabs);
    return format;
}

void Reader::flushText() {
    // Nothing to insert, or no group whose format could be used.
    if (m_run.isEmpty() || m_stack.empty())
        return;
    m_cursor.insertText(m_run, charFormat());
    m_run.clear();
}

void Reader::endParagraph() {
    // The run is inserted before the block ends, so it stays in this paragraph.
    flushText();
    if (++m_paragraphs > MaxParagraphs)
        throw ERtfError("слишком много абзацев");
    // The ending paragraph takes the paragraph properties in force at its \par.
    m_cursor.setBlockFormat(blockFormat());
    m_cursor.insertBlock();
}

void Reader::finishDocument() {
    // A document ends with \par more often than not: that leaves no empty last line.
    if (m_document->blockCount() > 1 && m_document->lastBlock().length() <= 1) {
        m_cursor.movePosition(QTextCursor::End);
        // Deleting the character before the end removes the separator that opened the empty block.
        m_cursor.deletePreviousChar();
    }
}

} // namespace

// Fills the document from the bytes or throws ERtfError; a failure after the signature check
// leaves the document holding what was read up to that point.
void readRtf(const QByteArray &rtf, QTextDocument *document, double devicePixelRatio) {
    Reader(rtf, document, devicePixelRatio).run();
}

// Returns false only when the file cannot be opened; a damaged or oversized document throws
// instead.
bool loadRtfFile(QTextEdit *edit, const QString &path) {
    QFile stream(path);
    if (!stream.open(QIODevice::ReadOnly))
        return false;
    // The size is checked before anything is read into memory.
    if (stream.size() > MaxDocumentBytes)
        throw ERtfError("документ слишком велик");
    const QByteArray rtf = stream.readAll();
    stream.close();

    // A new document is filled first, so a failure leaves the edit's current document as it was
    // and the unique_ptr frees the new one.
    auto document = std::make_unique<QTextDocument>();
    // Text in a font missing from the font table gets the edit's own font family.
    document->setDefaultFont(edit->font());
    readRtf(rtf, document.get(), edit->devicePixelRatioF());
    // The view deletes the document it made itself as it lets it go; the ones loaded here
    // belong to the edit and go when they are replaced.
    QTextDocument *previous = edit->document();
    // Tested before the new document is attached, since only a document parented to the edit was
    // loaded by this function.
    const bool loadedHere = previous->parent() == edit;
    document->setParent(edit);
    edit->setDocument(document.release());
    // Deleted only after setDocument, once the edit no longer shows it.
    if (loadedHere)
        delete previous;
    return true;
}
