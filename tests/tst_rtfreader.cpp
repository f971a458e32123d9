/*
 * Tests for readRtf and loadRtfFile, which read RTF bytes into a QTextDocument and report a
 * refused document by throwing ERtfError. Table-driven rows read a short document and check one
 * character, paragraph or text feature at the first place a marker text stands. Further rows check
 * pictures and their descriptions, each kind of damaged input against a fragment of its message,
 * and the code-page tables against Qt's own decoder. The shared Sample document is then cut,
 * randomly mangled and loaded from files, to show that a bad document is refused or read and never
 * leaves a half-changed document behind.
 */
#include "rtf/RtfReader.h"
#include "support/Skip.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// Draws a solid red image of the given size, encodes it in the given format and returns the bytes
// as hex text for a \pict group. The red is what pictures() later checks at the middle pixel.
QByteArray hexPicture(const char *format, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toHex();
}

// An 8 by 6 PNG, which is why the picture rows expect 8x6 when no size word is given.
QByteArray tinyPng() {
    return hexPicture("png", {8, 6});
}

// What a row of the feature table checks, read from the document around the first place
// where `text` stands.
QVariant featureOf(const QTextDocument &document, const QString &text, const QString &feature) {
    // The "text" and "blocks" features look at the whole document, so these rows pass an empty
    // marker.
    if (feature == u"text")
        return document.toRawText();
    if (feature == u"blocks")
        return document.blockCount();
    // When the marker is not found, a descriptive string is returned instead, so QCOMPARE fails
    // and prints what was missing.
    QTextCursor at = document.find(text);
    if (at.isNull())
        return QStringLiteral("<no '%1'>").arg(text);
    // A cursor's charFormat() is the format of the character just before its position. Stepping
    // one past the match's start therefore reads the first character of the marker, and not the
    // one before it.
    at.setPosition(at.selectionStart() + 1);
    const QTextCharFormat c = at.charFormat();
    const QTextBlockFormat b = at.blockFormat();
    if (feature == u"bold")
        return c.fontWeight() == QFont::Bold;
    if (feature == u"italic")
        return c.fontItalic();
    if (feature == u"underline")
        return c.fontUnderline();
    if (feature == u"pointSize")
        return c.fontPointSize();
    if (feature == u"family")
        return c.fontFamilies().toStringList().value(0);
    // With no brush set this returns an invalid QColor, which is what the "automatic colour" row
    // expects.
    if (feature == u"foreground")
        return c.hasProperty(QTextFormat::ForegroundBrush) ? c.foreground().color() : QColor();
    if (feature == u"background")
        return c.hasProperty(QTextFormat::BackgroundBrush) ? c.background().color() : QColor();
    if (feature == u"script")
        return int(c.verticalAlignment());
    // Only the horizontal flags are compared, so any vertical alignment bits cannot upset the
    // comparison.
    if (feature == u"alignment")
        return int(b.alignment() & Qt::AlignHorizontal_Mask);
    if (feature == u"leftMargin")
        return b.leftMargin();
    if (feature == u"rightMargin")
        return b.rightMargin();
    if (feature == u"textIndent")
        return b.textIndent();
    // Reads the first tab stop; a block with no tab stops yields the position of a default
    // QTextOption::Tab.
    if (feature == u"firstTab")
        return b.tabPositions().value(0).position;
    if (feature == u"headingLevel")
        return b.headingLevel();
    // A misspelt feature name in a row turns into a failing comparison rather than a silent pass.
    return QStringLiteral("<unknown feature %1>").arg(feature);
}

// Walks every fragment of every block in document order. The result holds one entry per image
// fragment, so two pictures give two entries even when they share a format.
QList<QTextImageFormat> imagesOf(const QTextDocument &document) {
    QList<QTextImageFormat> images;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                images.append(it.fragment().charFormat().toImageFormat());
    return images;
}

// Reads `rtf`; returns the error's message, or an empty string when it was read.
QString readError(const QByteArray &rtf) {
    QTextDocument document;
    try {
        readRtf(rtf, &document);
    } catch (const ERtfError &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// A small document that uses most of what the reader knows.
const QByteArray Sample = QByteArray(R"({\rtf1\ansi\ansicpg1251\deff0)"
                                     R"({\fonttbl{\f0\froman\fcharset204 Times New Roman;}})"
                                     R"({\colortbl;\red0\green0\blue128;}{\*\generator x;})"
                                     R"(\pard\qc\b\ul\cf1 \'cf\'f0\'ff\'ec\'ee\'e5\ulnone\b0\par)"
                                     R"(\pard\li426\fi-284\tx426 1.\tab \u1072?\line x{\pict)"
                                     R"(\pngblip\picwgoal120\pichgoal90 )") +
                          tinyPng() + R"(}\par})";

} // namespace

class RtfReaderTest : public QObject {
    Q_OBJECT
private slots:
    // The damaged pictures below would fill the log with the decoder's complaints.
    void initTestCase() {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio=false"));
    }
    void features_data();
    void features();
    void pictures_data();
    void pictures();
    void pictureDescriptions_data();
    void pictureDescriptions();
    void brokenInput_data();
    void brokenInput();
    void codePagesMatchTheSystemDecoder_data();
    void codePagesMatchTheSystemDecoder();
    void everyPrefixOfADocumentIsRefused();
    void mangledDocumentsAreReadOrRefused();
    void failedLoadKeepsTheDocument();
};

// Each row holds the RTF source, the marker text to look for, the feature to read at the marker
// and the value expected. The row lambda only converts the plain C strings into these column
// types.
void RtfReaderTest::features_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("feature");
    QTest::addColumn<QVariant>("expected");

    const auto row = [](const char *name, const char *rtf, const QString &text, const char *feature,
                        const QVariant &expected) {
        QTest::newRow(name) << QByteArray(rtf) << text << QString::fromLatin1(feature) << expected;
    };
    // characters
    row("bold in a group", R"({\rtf1 a{\b B}c})", "B", "bold", true);
    row("bold ends with the group", R"({\rtf1 a{\b B}c})", "c", "bold", false);
    row("bold switched off by \\b0", R"({\rtf1\b a\b0 N})", "N", "bold", false);
    row("italic", R"({\rtf1 a\i I})", "I", "italic", true);
    row("underline", R"({\rtf1 a\ul U})", "U", "underline", true);
    row("underline ended by \\ulnone", R"({\rtf1\ul a\ulnone N})", "N", "underline", false);
    // \fs counts half-points, so 36 becomes 18 points; with no \fs the size is 12 points.
    row("size in half-points", R"({\rtf1\fs36 S})", "S", "pointSize", 18.0);
    row("size 12 pt by default", R"({\rtf1 S})", "S", "pointSize", 12.0);
    row("\\plain resets the size", R"({\rtf1\fs40 a\plain P})", "P", "pointSize", 12.0);
    row("superscript", R"({\rtf1 a{\super 2}})", "2", "script",
        int(QTextCharFormat::AlignSuperScript));
    row("font from the table",
        R"({\rtf1{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss Arial;}}\f1 A})", "A", "family",
        QStringLiteral("Arial"));
    row("font table entries without groups",
        R"({\rtf1{\fonttbl\f0\froman Times New Roman;\f1\fswiss Arial;}\f0 A})", "A", "family",
        QStringLiteral("Times New Roman"));
    row("default font from \\deff", R"({\rtf1\deff1{\fonttbl{\f0 Arial;}{\f1 Courier New;}}A})",
        "A", "family", QStringLiteral("Courier New"));
    row("colour from the table", R"({\rtf1{\colortbl;\red255\green128\blue0;}\cf1 C})", "C",
        "foreground", QColor(255, 128, 0));
    row("automatic colour leaves the view's", R"({\rtf1{\colortbl;\red255\green0\blue0;}\cf0 C})",
        "C", "foreground", QColor());
    row("highlight", R"({\rtf1{\colortbl;\red255\green255\blue0;}\highlight1 H})", "H",
        "background", QColor(Qt::yellow));
    // paragraphs
    row("centred", R"({\rtf1\qc C})", "C", "alignment", int(Qt::AlignHCenter));
    row("right", R"({\rtf1\qr R})", "R", "alignment", int(Qt::AlignRight));
    row("justified", R"({\rtf1\qj J})", "J", "alignment", int(Qt::AlignJustify));
    row("\\pard resets the alignment", R"({\rtf1\qc a\par\pard L})", "L", "alignment",
        int(Qt::AlignLeft));
    row("alignment in force at \\par", R"({\rtf1 C\qc\par\pard L})", "C", "alignment",
        int(Qt::AlignHCenter));
    row("last paragraph keeps its format", R"({\rtf1\qc C\par})", "C", "alignment",
        int(Qt::AlignHCenter));
    row("trailing \\par leaves no empty line", R"({\rtf1\qc C\par})", "", "blocks", 1);
    // The indent, tab and picture-goal rows expect the twips divided by 15: 300 becomes 20, 450
    // becomes 30, -150 becomes -10 and 900 becomes 60.
    row("left indent in twips", R"({\rtf1\li300 L})", "L", "leftMargin", 20.0);
    row("right indent", R"({\rtf1\ri450 R})", "R", "rightMargin", 30.0);
    row("first-line indent", R"({\rtf1\li600\fi-150 F})", "F", "textIndent", -10.0);
    row("tab stop in twips", R"({\rtf1\tx900 a\tab x})", "x", "firstTab", 60.0);
    // The tab is measured from where the first line starts. With \li600\fi-300 that is 300 twips,
    // so a stop at 450 lies 150 twips further on and is expected as 10.
    row("tab stop from the first line's start", R"({\rtf1\li600\fi-300\tx450 1.\tab x})", "x",
        "firstTab", 10.0);
    // A stop at 900 lies past the left indent of 600, so the hanging first line's tab stops at 600
    // instead. That is 300 twips from the line's start, expected as 20.
    row("hanging line stops at the left indent", R"({\rtf1\li600\fi-300\tx900 1.\tab x})", "x",
        "firstTab", 20.0);
    // text
    row("paragraphs and line breaks", R"({\rtf1 a\par b\line c\tab d})", "", "text",
        QStringLiteral("a\u2029b\u2028c\td"));
    row("escaped braces and backslash", R"({\rtf1 \{\}\\})", "", "text", QStringLiteral("{}\\"));
    row("line ends in the source are no text", "{\\rtf1 a\r\nb}", "", "text", QStringLiteral("ab"));
    row("special characters", R"({\rtf1\emdash\~\bullet\ldblquote})", "", "text",
        QStringLiteral("\u2014\u00a0\u2022\u201c"));
    row("\\'e0 in 1251 is a", R"({\rtf1\ansi\ansicpg1251 \'e0\'c0})", "", "text",
        QStringLiteral("аА"));
    row("\\'e9 in 1252 is e acute", R"({\rtf1\ansi\ansicpg1252 caf\'e9})", "", "text",
        QStringLiteral("café"));
    row("Cyrillic font charset over 1252",
        R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset204 Arial;}}\f0\'e0})", "", "text",
        QStringLiteral("а"));
    row("\\'b9 in 1251 is the numero sign", R"({\rtf1\ansi\ansicpg1251 \'b9 5})", "", "text",
        QStringLiteral("\u2116 5"));
    row("\\'80 in 1252 is the euro sign", R"({\rtf1\ansi\ansicpg1252 \'80})", "", "text",
        QStringLiteral("\u20ac"));
    row("a byte 1251 leaves undefined keeps its value", R"({\rtf1\ansi\ansicpg1251 \'98})", "",
        "text", QString(QChar(0x98)));
    row("code page follows the font within a word",
        R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset204 A;}{\f1\fcharset0 B;}})"
        R"(\f0\'e0{\f1\'e0}\'e0\f1\'e0})",
        "", "text", QStringLiteral("\u0430\u00e0\u0430\u00e0"));
    row("font name in the code page of its charset",
        R"({\rtf1\ansi{\fonttbl{\f0\fcharset204 \'c0\'f0\'e8\'e0\'eb;}}\f0 A})", "A", "family",
        QStringLiteral("Ариал"));
    row("hidden bytes between shown ones", R"({\rtf1\ansicpg1251 \'e0{\v\'e1}\'e2})", "", "text",
        QStringLiteral("ав"));
    row("symbols and \\u between coded bytes keep their place",
        R"({\rtf1\ansicpg1251 \'e0\{\'e1\~\'e2\u1075?\'e4 \'e5})", "", "text",
        QStringLiteral("а{б\u00a0вгд е"));
    // A single run of 5000 code-page bytes must decode to 5000 characters, none lost or split.
    QTest::newRow("five thousand coded bytes in one run")
        << "{\\rtf1\\ansicpg1251 " + QByteArray("\\'e0").repeated(5000) + "}" << QString()
        << QStringLiteral("text") << QVariant(QString(5000, QChar(0x0430)));
    row("\\u1072 and its ? fallback", R"({\rtf1 \u1072?b})", "", "text", QStringLiteral("аb"));
    row("negative \\u", R"({\rtf1 \u-4064?})", "", "text", QString(QChar(0xF020)));
    row("\\uc2 skips two fallback characters", R"({\rtf1\uc2\u1072\'3f\'3fb})", "", "text",
        QStringLiteral("аb"));
    row("\\uc0 has no fallback", R"({\rtf1\uc0\u1072 b})", "", "text", QStringLiteral("аb"));
    row("fallback ends with the group", R"({\rtf1{\uc3\u1072}b})", "", "text",
        QStringLiteral("аb"));
    row("hidden text", R"({\rtf1 a{\v hidden}b})", "", "text", QStringLiteral("ab"));
    // skipped destinations
    row("unknown \\* destination", R"({\rtf1 a{\*\unknownthing x{y}z}b})", "", "text",
        QStringLiteral("ab"));
    row("\\info", R"({\rtf1{\info{\title T}{\author A}}x})", "", "text", QStringLiteral("x"));
    row("\\stylesheet", R"({\rtf1{\stylesheet{\s0 Normal;}}x})", "", "text", QStringLiteral("x"));
    row("header and footnote", R"({\rtf1{\header H}a{\footnote N}b})", "", "text",
        QStringLiteral("ab"));
    row("object shows its result", R"({\rtf1{\object{\*\objdata 0102}{\result R}}})", "", "text",
        QStringLiteral("R"));
    row("binary data in a skipped group", "{\\rtf1{\\*\\x\\bin3 }}}}a}", "", "text",
        QStringLiteral("a"));
    row("unknown control words", R"({\rtf1\viewkind4\lang1049 x})", "", "text",
        QStringLiteral("x"));

    // \outlinelevel n becomes heading level n + 1, so 0 gives 1 and 2 gives 3. Level 9, like no
    // level at all, gives 0, which is body text.
    row("outline level 0 is a first-level heading", R"({\rtf1\pard\outlinelevel0 H\par\pard b})",
        "H", "headingLevel", 1);
    row("outline level 2 is a third-level heading", R"({\rtf1\pard\outlinelevel2 H\par b})", "H",
        "headingLevel", 3);
    row("\\pard ends the heading", R"({\rtf1\pard\outlinelevel0 H\par\pard b})", "b",
        "headingLevel", 0);
    row("outline level 9 is body text", R"({\rtf1\pard\outlinelevel9 b})", "b", "headingLevel", 0);
    row("shape properties outside a picture show nothing",
        R"({\rtf1 a{\sp{\sn wzDescription}{\sv X}}b})", "", "text", QStringLiteral("ab"));
}

// Each row reads its own document and compares one feature; featureOf returns a marker string for
// anything it cannot check, so a bad row fails rather than passes.
void RtfReaderTest::features() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(QString, feature);
    QFETCH(QVariant, expected);
    QTextDocument document;
    readRtf(rtf, &document);
    QCOMPARE(featureOf(document, text, feature), expected);
}

// The columns are the document, the device pixel ratio to read with, the raw text expected (U+FFFC
// stands for each picture), the shown size of each picture and the pixel size of the first
// picture's stored image.
void RtfReaderTest::pictures_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<double>("devicePixelRatio");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QSize>>("shown");
    QTest::addColumn<QSize>("pixels");

    const QByteArray png = tinyPng();
    const auto pict = [](const QByteArray &words, const QByteArray &data) {
        return "{\\rtf1 a{\\pict" + words + " " + data + "}b}";
    };
    QTest::newRow("png at its own size")
        << pict("\\pngblip", png) << 1.0 << "a\ufffcb" << QList<QSize>{{8, 6}} << QSize(8, 6);
    // The goal size is in twips, 300 by 150, and becomes 20 by 10. The scale is in percent, so
    // 200% of 8 gives 16 and 50% of 6 gives 3.
    QTest::newRow("goal size in twips") << pict("\\pngblip\\picwgoal300\\pichgoal150", png) << 1.0
                                        << "a\ufffcb" << QList<QSize>{{20, 10}} << QSize(20, 10);
    QTest::newRow("scaled in percent") << pict("\\pngblip\\picscalex200\\picscaley50", png) << 1.0
                                       << "a\ufffcb" << QList<QSize>{{16, 3}} << QSize(16, 3);
    // At a ratio of 2 the picture keeps its 8x6 shown size, but its stored image has twice the
    // pixels, 16x12.
    QTest::newRow("pixels for a 2x screen")
        << pict("\\pngblip", png) << 2.0 << "a\ufffcb" << QList<QSize>{{8, 6}} << QSize(16, 12);
    if (QImageReader::supportedImageFormats().contains("jpeg"))
        QTest::newRow("jpeg") << pict("\\jpegblip", hexPicture("jpeg", {8, 6})) << 1.0 << "a\ufffcb"
                              << QList<QSize>{{8, 6}} << QSize(8, 6);
    else // a Qt without a JPEG decoder skips the picture and keeps the text
        QTest::newRow("jpeg without a decoder") << pict("\\jpegblip", "ffd8ffe000104a464946") << 1.0
                                                << "ab" << QList<QSize>{} << QSize();
    // With \bin the data is raw bytes and not hex, so the count is half the hex length.
    QTest::newRow("binary picture data")
        << pict("\\pngblip\\bin" + QByteArray::number(png.size() / 2), QByteArray::fromHex(png))
        << 1.0 << "a\ufffcb" << QList<QSize>{{8, 6}} << QSize(8, 6);
    QTest::newRow("metafile skipped") << pict("\\wmetafile8\\picw10\\pich10", "0100090000") << 1.0
                                      << "ab" << QList<QSize>{} << QSize();
    // Inside \shppict the PNG is shown, and the \nonshppict alternative is skipped, so only one
    // picture character is left.
    QTest::newRow("shape picture shown, its fallback skipped")
        << QByteArray("{\\rtf1{\\*\\shppict{\\pict\\pngblip " + png +
                      "}}{\\nonshppict{\\pict\\wmetafile8 0100}}}")
        << 1.0 << "\ufffc" << QList<QSize>{{8, 6}} << QSize(8, 6);
}

void RtfReaderTest::pictures() {
    QFETCH(QByteArray, rtf);
    QFETCH(double, devicePixelRatio);
    QFETCH(QString, text);
    QFETCH(QList<QSize>, shown);
    QFETCH(QSize, pixels);

    QTextDocument document;
    readRtf(rtf, &document, devicePixelRatio);
    QCOMPARE(document.toRawText(), text);
    const QList<QTextImageFormat> images = imagesOf(document);
    QList<QSize> sizes;
    // The format's width and height are the shown size, rounded to whole units for the comparison.
    for (const QTextImageFormat &image : images)
        sizes.append(QSizeF(image.width(), image.height()).toSize());
    QCOMPARE(sizes, shown);
    if (images.isEmpty())
        return;
    const QImage image =
        document.resource(QTextDocument::ImageResource, QUrl(images[0].name())).value<QImage>();
    QCOMPARE(image.size(), pixels);
    QCOMPARE(image.devicePixelRatio(), devicePixelRatio);
    // The middle pixel must still be close to pure red. The bounds allow small deviations, such as
    // those of lossy JPEG.
    const QColor middle = image.pixelColor(pixels.width() / 2, pixels.height() / 2);
    QVERIFY2(middle.red() > 240 && middle.green() < 16, qPrintable(middle.name()));
}

void RtfReaderTest::pictureDescriptions_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("descriptions");

    const QByteArray png = tinyPng();
    // Wraps the shape properties in a \*\picprop group inside the picture, read with code page
    // 1251 so \' bytes in a value decode.
    const auto pict = [&png](const QByteArray &properties) {
        return "{\\rtf1\\ansi\\ansicpg1251 a{\\pict{\\*\\picprop" + properties + "}\\pngblip " +
               png + "}b}";
    };
    QTest::newRow("description in the code page and in \\u")
        << pict(R"({\sp{\sn wzDescription}{\sv \u916?x = \'e0 \u8722? 1}})")
        << QStringList{QStringLiteral("Δx = а − 1")};
    QTest::newRow("only the description of the properties")
        << pict(R"({\sp{\sn wzName}{\sv title}}{\sp{\sn wzDescription}{\sv alt}})"
                R"({\sp{\sn fLayoutInCell}{\sv 1}})")
        << QStringList{QStringLiteral("alt")};
    QTest::newRow("as a word processor writes it")
        << QByteArray("{\\rtf1{\\*\\shppict{\\pict{\\*\\picprop\\shplid1025{\\sp{\\sn shapeType}"
                      "{\\sv 75}}{\\sp{\\sn wzDescription}{\\sv S = \\u8730?(x)}}}\\pngblip " +
                      png + "}}{\\nonshppict{\\pict\\wmetafile8 0100}}}")
        << QStringList{QStringLiteral("S = √(x)")};
    // With no description the picture still appears in the list, as an empty string, so the list
    // matches the pictures one to one.
    QTest::newRow("no description")
        << pict(R"({\sp{\sn shapeType}{\sv 75}})") << QStringList{QString()};
    QTest::newRow("each picture its own")
        << QByteArray("{\\rtf1{\\pict{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv one}}}\\pngblip " +
                      png + "}{\\pict\\pngblip " + png + "}}")
        << QStringList{QStringLiteral("one"), QString()};
}

// The description goes with the picture's format; the text keeps the picture's character.
void RtfReaderTest::pictureDescriptions() {
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, descriptions);
    QTextDocument document;
    readRtf(rtf, &document);
    QStringList read;
    for (const QTextImageFormat &image : imagesOf(document))
        read.append(image.property(PictureDescriptionProperty).toString());
    QCOMPARE(read, descriptions);
    // Each picture leaves exactly one object replacement character in the text.
    QCOMPARE(document.toRawText().count(QChar::ObjectReplacementCharacter), descriptions.size());
    // Property values such as the shape type 75 must not leak into the text.
    QVERIFY(!document.toRawText().contains(u"75"));
}

void RtfReaderTest::brokenInput_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("reason");

    const QByteArray png = tinyPng();
    // Both tables hold 1100 entries; the rows expect the reader to refuse a table this long.
    QByteArray colours = "{\\rtf1{\\colortbl";
    for (int i = 0; i < 1100; ++i)
        colours += "\\red1;";
    colours += "}}";
    QByteArray fonts = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < 1100; ++i)
        fonts += "{\\f" + QByteArray::number(i) + " F;}";
    fonts += "}}";

    // The reason column is a fragment that the error message must contain.
    QTest::newRow("empty") << QByteArray() << "это не документ RTF";
    QTest::newRow("plain text") << QByteArray("hello") << "это не документ RTF";
    QTest::newRow("a group that is not RTF") << QByteArray("{\\rtx1 a}") << "это не документ RTF";
    QTest::newRow("truncated in text") << QByteArray("{\\rtf1 abc") << "оборван";
    QTest::newRow("truncated after a backslash") << QByteArray("{\\rtf1 abc\\") << "оборван";
    QTest::newRow("truncated in \\'") << QByteArray("{\\rtf1 \\'e") << "оборван";
    QTest::newRow("truncated in \\bin") << QByteArray("{\\rtf1 \\bin100 ab}") << "оборван";
    QTest::newRow("a group left open") << QByteArray("{\\rtf1 {\\b a}") << "оборван";
    QTest::newRow("an extra closing brace") << QByteArray("{\\rtf1 a}}") << "лишняя";
    QTest::newRow("text after the end") << QByteArray("{\\rtf1 a} b") << "после конца";
    QTest::newRow("bad hex after \\'") << QByteArray("{\\rtf1 \\'zz}") << "шестнадцатеричный";
    QTest::newRow("bad hex in a picture")
        << QByteArray("{\\rtf1{\\pict\\pngblip 89504eXY}}") << "шестнадцатеричный";
    QTest::newRow("half a byte in a picture")
        << QByteArray("{\\rtf1{\\pict\\pngblip 89504}}") << "половине байта";
    QTest::newRow("picture that is no png")
        << QByteArray("{\\rtf1{\\pict\\pngblip 0011223344}}") << "не читается";
    QTest::newRow("picture shown absurdly large")
        << QByteArray("{\\rtf1{\\pict\\pngblip\\picwgoal90000\\pichgoal90000 " + png + "}}")
        << "размер рисунка";
    QTest::newRow("picture scale absurd")
        << QByteArray("{\\rtf1{\\pict\\pngblip\\picscalex2000000 " + png + "}}") << "масштаб";
    // Three hundred nested groups inside the document.
    QTest::newRow("nesting too deep")
        << QByteArray("{\\rtf1" + QByteArray(300, '{') + QByteArray(300, '}') + "}")
        << "вложенность";
    QTest::newRow("font size absurd") << QByteArray("{\\rtf1\\fs100000 a}") << "размер шрифта";
    QTest::newRow("font size zero") << QByteArray("{\\rtf1\\fs0 a}") << "размер шрифта";
    QTest::newRow("indent absurd") << QByteArray("{\\rtf1\\li9999999 a}") << "\\li";
    QTest::newRow("too many colours") << colours << "цветов";
    QTest::newRow("too many fonts") << fonts << "шрифтов";
    // 2147483648 is one more than the largest 32-bit signed value.
    QTest::newRow("parameter beyond 32 bits")
        << QByteArray("{\\rtf1\\fs2147483648 a}") << "вне допустимого диапазона";
    // The value is only 24, but its twelve digits make it refused for length alone.
    QTest::newRow("parameter too long")
        << QByteArray("{\\rtf1\\fs000000000024 a}") << "слишком длинный параметр";
    QTest::newRow("control word too long")
        << QByteArray("{\\rtf1\\" + QByteArray(40, 'a') + " x}") << "слишком длинное";
}

void RtfReaderTest::brokenInput() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, reason);
    const QString message = readError(rtf);
    // Every refusal begins with the same fixed prefix, followed by the specific reason.
    QVERIFY2(message.startsWith(u"Документ повреждён: "), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
}

void RtfReaderTest::codePagesMatchTheSystemDecoder_data() {
    QTest::addColumn<int>("codePage");
    QTest::newRow("1251") << 1251;
    QTest::newRow("1252") << 1252;
}

// The reader's own tables, through its runs of bytes: every byte must come out as Qt's decoder
// (ICU's tables) makes it on its own.
void RtfReaderTest::codePagesMatchTheSystemDecoder() {
    QFETCH(int, codePage);
    // Qt's decoder for the windows code page of that number. Without ICU it can be invalid, and
    // then the test is skipped and not failed.
    QStringDecoder system(QByteArray("windows-" + QByteArray::number(codePage)).constData());
    if (!system.isValid()) {
#ifdef Q_OS_WIN
        QSKIP("Qt for Windows is built without ICU: no decoder for the code page to compare with");
#else
        return Skip::missingTool(
            QStringLiteral("this Qt has no decoder for the code page to compare with (no ICU)"));
#endif
    }
    // Writes a \' escape for each byte 0x80 to 0xFF in order. Each of these bytes gives two
    // lowercase hex digits.
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(codePage) + " ";
    QByteArray bytes;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        rtf += "\\'" + QByteArray::number(byte, 16);
        bytes += char(byte);
    }
    rtf += "}";
    QTextDocument document;
    readRtf(rtf, &document);
    const QString ours = document.toRawText();
    const QString theirs = system.decode(bytes);
    // Each byte must give exactly one character on both sides, so index i stands for byte 0x80 +
    // i.
    QCOMPARE(ours.size(), 128);
    QCOMPARE(theirs.size(), 128);
    for (int i = 0; i < 128; ++i) {
        // Bytes the code page leaves undefined are skipped; the features row for 0x98 shows that
        // the reader keeps their value instead.
        if (theirs[i] == QChar::ReplacementCharacter) // left undefined by the code page
            continue;
        QVERIFY2(ours[i] == theirs[i], qPrintable(QStringLiteral("byte %1: %2 against %3")
                                                      .arg(0x80 + i, 0, 16)
                                                      .arg(ours[i].unicode(), 0, 16)
                                                      .arg(theirs[i].unicode(), 0, 16)));
    }
}

void RtfReaderTest::everyPrefixOfADocumentIsRefused() {
    QTextDocument whole;
    // First shows that the whole Sample reads, with its one picture and expected opening text.
    // Every refusal below is then due to the cut alone.
    readRtf(Sample, &whole);
    QCOMPARE(imagesOf(whole).size(), 1);
    QVERIFY(whole.toRawText().startsWith(u"Прямое\u2029"
                                         "1.\tа\u2028x"));
    // Every length from 0 up to one byte short of the whole is tried. Since Sample ends with the
    // closing brace, each prefix is an unfinished document and must be refused.
    for (qsizetype length = 0; length < Sample.size(); ++length) {
        const QString message = readError(Sample.first(length));
        QVERIFY2(message.startsWith(u"Документ повреждён: "),
                 qPrintable(QStringLiteral("prefix of %1 bytes: '%2'").arg(length).arg(message)));
    }
}

// Damaged copies of a real document: each is read or refused with the reader's own error,
// never anything else (the sanitizer build turns a fault here into a failure).
void RtfReaderTest::mangledDocumentsAreReadOrRefused() {
    // A fixed seed makes each run mangle the same way, so a failure can be reproduced.
    QRandomGenerator random(20240501);
    // Braces, backslash, quote, star, hex digits, minus, semicolon, spaces and two high bytes.
    // These are the characters most likely to change how RTF parses.
    const char noise[] = "{}\\'*0123456789abcdef-;  \x80\xff";
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray rtf = Sample;
        // Each round makes one to four changes to a fresh copy of Sample.
        const int changes = 1 + int(random.bounded(4));
        for (int change = 0; change < changes; ++change) {
            const auto at = qsizetype(random.bounded(int(rtf.size())));
            switch (random.bounded(3)) {
            case 0:
                // sizeof noise - 1 leaves out the string's terminating NUL byte.
                rtf[at] = noise[random.bounded(int(sizeof noise - 1))];
                break;
            case 1:
                rtf.insert(at, noise[random.bounded(int(sizeof noise - 1))]);
                break;
            default:
                // Removes one to eight bytes; QByteArray::remove stops at the end of the array.
                rtf.remove(at, 1 + random.bounded(8));
            }
        }
        QTextDocument document;
        try {
            readRtf(rtf, &document);
        } catch (const ERtfError &) {
            ++refused;
        }
    }
    // At least one round must be refused, which shows the mangling really damages documents.
    QVERIFY(refused > 0);
}

// A load replaces the document's contents, pictures included, only when the whole file reads.
void RtfReaderTest::failedLoadKeepsTheDocument() {
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString good = directory.filePath(QStringLiteral("good.rtf"));
    const QString broken = directory.filePath(QStringLiteral("broken.rtf"));
    // The broken file is Sample without its last closing brace.
    for (const auto &[path, bytes] :
         {std::pair{good, Sample}, std::pair{broken, Sample.chopped(1)}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTextDocument document;
    // Starts with other content, so a successful load shows in the text.
    document.setPlainText(QStringLiteral("before"));
    QVERIFY(loadRtfFile(good, &document));
    QVERIFY(document.toRawText().startsWith(u"Прямое\u2029"));
    // Snapshots the HTML and the picture's stored image, so later failed loads can be compared
    // against them.
    const QString shown = document.toHtml();
    const QList<QTextImageFormat> images = imagesOf(document);
    QCOMPARE(images.size(), 1);
    const auto picture = [&] {
        return document.resource(QTextDocument::ImageResource, QUrl(images[0].name()))
            .value<QImage>()
            .size();
    };
    QCOMPARE(picture(), QSize(8, 6));

    // A document that fails to read throws ERtfError and leaves both the HTML and the stored
    // picture as they were.
    QVERIFY_THROWS_EXCEPTION(ERtfError, loadRtfFile(broken, &document));
    QCOMPARE(document.toHtml(), shown);
    QCOMPARE(picture(), QSize(8, 6));

    // A missing file returns false without throwing, and the document stays the same.
    QVERIFY(!loadRtfFile(directory.filePath(QStringLiteral("missing.rtf")), &document));
    QCOMPARE(document.toHtml(), shown);

    // Loading the same good file again gives the same HTML, and the picture is still 8x6.
    QVERIFY(loadRtfFile(good, &document));
    QCOMPARE(document.toHtml(), shown);
    QCOMPARE(picture(), QSize(8, 6));
}

MIRELO_TEST_MAIN(RtfReaderTest)
#include "tst_rtfreader.moc"
