// docgen: writes one of the program's RTF documents from its readable source.
//
//   docgen SOURCE.txt OUTPUT.rtf [PICTURE-DIRECTORY]
//
// The source is UTF-8 text. A line "[style] text" starts a paragraph of that style; the
// lines after it, up to a blank line or the next "[style]", continue it; lines starting
// with "%" are comments. Styles:
//   heading, text, indent     section heading; body text; body text at the steps' indent
//   step                      "N. text": a numbered step with a hanging indent
//   formula                   a formula (Formula.h), placed as a centred picture
//   tablehead, table          a row of the Student table, cells separated by "|"
//   title, lead, authors      the about document's lines
// In text: *italic*, **bold**, _{subscript}, ^{superscript}.
//
// The document is RTF in code page 1251; characters outside it become \uN with a "?"
// fallback. Formulas are drawn at twice their display size and shown at half, so that they
// stay sharp on screens of both kinds. With PICTURE-DIRECTORY the pictures are also saved
// there as formula-NN.png, for looking at them.
//
// For readers that cannot see the page (a screen reader through the help panel), headings
// carry outline level 0 and each formula's picture its linear text (Formula.h) as the
// picture's description, where word processors keep a picture's alternative text.

#include "Formula.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QStringDecoder>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

// The pixel size of a formula's main font as shown; the body text is 11 pt (about 15 px).
constexpr double FormulaPixels = 16;
constexpr int TwipsPerPixel = 15;

struct Style {
    const char *paragraph;
    const char *characters;
};

// Colour table: 1 black, 2 navy, 3 maroon, 4 orange, 5 blue. Fonts: 0 Times New Roman,
// 1 Arial.
const std::map<QString, Style> &styles() {
    static const std::map<QString, Style> table = {
        {"heading", {R"(\pard\qc\sb240\sa120\outlinelevel0)", R"(\plain\f0\fs28\b\ul\cf2)"}},
        {"text", {R"(\pard\ql\fi284\sa80)", R"(\plain\f0\fs22\cf1)"}},
        {"indent", {R"(\pard\ql\li425\sa80)", R"(\plain\f0\fs22\cf1)"}},
        {"step", {R"(\pard\ql\li425\fi-283\tx425\sa80)", R"(\plain\f0\fs22\cf1)"}},
        {"formula", {R"(\pard\qc\sb40\sa80)", R"(\plain\f0\fs22\cf1)"}},
        {"tablehead",
         {R"(\pard\tqc\tx1100\tqc\tx2400\tqc\tx3700\tqc\tx5000\sb40\sa40)",
          R"(\plain\f0\fs22\b\cf2)"}},
        {"table",
         {R"(\pard\tqc\tx1100\tqdec\tx2400\tqdec\tx3700\tqdec\tx5000)", R"(\plain\f0\fs22\cf1)"}},
        {"title", {R"(\pard\qc\sb480\sa240)", R"(\plain\f1\fs36\b\cf4)"}},
        {"lead", {R"(\pard\qc\sa120)", R"(\plain\f1\fs24\b\cf5)"}},
        {"authors", {R"(\pard\qc\sb360)", R"(\plain\f1\fs20\cf1)"}},
    };
    return table;
}

const char *const Header = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\n"
                           "{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}"
                           "{\\f1\\fswiss\\fcharset204 Arial;}}\n"
                           "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue128;"
                           "\\red128\\green0\\blue0;\\red255\\green165\\blue0;"
                           "\\red0\\green0\\blue255;}\n"
                           "{\\*\\generator Mirelo docgen;}\n"
                           "\\viewkind4\\uc1\n";

[[noreturn]] void fail(const QString &message) {
    throw std::runtime_error(message.toStdString());
}

struct Paragraph {
    QString style;
    QString text;
    int line = 0;
};

std::vector<Paragraph> readSource(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(path));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    std::vector<Paragraph> paragraphs;
    bool open = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        if (line.startsWith(u'%'))
            continue;
        if (line.trimmed().isEmpty()) {
            open = false;
            continue;
        }
        if (line.startsWith(u'[')) {
            const qsizetype end = line.indexOf(u']');
            if (end < 0)
                fail(QStringLiteral("%1:%2: no ']'").arg(path).arg(i + 1));
            const QString style = line.mid(1, end - 1);
            if (!styles().count(style))
                fail(QStringLiteral("%1:%2: unknown style '%3'").arg(path).arg(i + 1).arg(style));
            paragraphs.push_back({style, line.mid(end + 1).trimmed(), i + 1});
            open = true;
            continue;
        }
        if (!open)
            fail(QStringLiteral("%1:%2: text outside a paragraph").arg(path).arg(i + 1));
        paragraphs.back().text += u' ' + line.trimmed();
    }
    return paragraphs;
}

// One character of text as RTF: itself, \'xx in code page 1251, or \uN?.
QByteArray escaped(QChar c) {
    static const QHash<char16_t, unsigned char> cp1251 = [] {
        QHash<char16_t, unsigned char> table;
        QStringDecoder decoder("windows-1251");
        if (!decoder.isValid())
            fail(QStringLiteral("this Qt cannot encode windows-1251"));
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const char raw = char(byte);
            const QString decoded = decoder.decode(QByteArrayView(&raw, 1));
            if (decoded.size() == 1 && decoded[0] != QChar::ReplacementCharacter)
                table.insert(decoded[0].unicode(), static_cast<unsigned char>(byte));
        }
        return table;
    }();
    const char16_t u = c.unicode();
    if (u == u'\\' || u == u'{' || u == u'}')
        return QByteArray("\\") + char(u);
    if (u >= 0x20 && u < 0x80)
        return QByteArray(1, char(u));
    if (const auto byte = cp1251.constFind(u); byte != cp1251.cend())
        return "\\'" + QByteArray::number(*byte, 16).rightJustified(2, '0');
    return "\\u" + QByteArray::number(u > 0x7FFF ? int(u) - 0x10000 : int(u)) + "?";
}

// Text with the inline marks turned into RTF groups.
QByteArray inlineText(const QString &text) {
    QByteArray out;
    bool italic = false;
    bool bold = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.mid(i, 2) == u"**") {
            out += bold ? "}" : "{\\b ";
            bold = !bold;
            ++i;
        } else if (text[i] == u'*') {
            out += italic ? "}" : "{\\i ";
            italic = !italic;
        } else if ((text[i] == u'_' || text[i] == u'^') && text.mid(i + 1, 1) == u"{") {
            const qsizetype end = text.indexOf(u'}', i + 2);
            if (end < 0)
                fail(QStringLiteral("no '}' in '%1'").arg(text));
            out += text[i] == u'_' ? "{\\sub " : "{\\super ";
            out += inlineText(text.mid(i + 2, end - i - 2));
            out += "}";
            i = end;
        } else {
            out += escaped(text[i]);
        }
    }
    if (italic || bold)
        fail(QStringLiteral("unclosed '*' in '%1'").arg(text));
    return out;
}

// Lines of at most about 100 characters, broken after spaces, which RTF readers ignore as
// line ends but keep as spaces.
QByteArray wrapped(const QByteArray &rtf) {
    QByteArray out;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        out += rtf[i];
        if (rtf[i] == ' ' && out.size() - lineStart > 100) {
            out += '\n';
            lineStart = out.size();
        }
    }
    return out;
}

// An image of black ink in a palette of 256 transparencies: a quarter of the bytes of
// a full-colour picture.
QByteArray inkPng(const QImage &rendered) {
    QImage ink(rendered.size(), QImage::Format_Indexed8);
    QList<QRgb> palette;
    for (int alpha = 0; alpha < 256; ++alpha)
        palette.append(qRgba(0, 0, 0, alpha));
    ink.setColorTable(palette);
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x)
            ink.setPixel(x, y, uint(qAlpha(rendered.pixel(x, y))));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ink.save(&buffer, "PNG", 9);
    return png;
}

// The picture of a formula, with its linear text as the picture's description (its
// alternative text, as word processors keep it) for readers that cannot see it.
QByteArray picture(const QImage &rendered, const QString &description) {
    const QByteArray png = inkPng(rendered);
    QByteArray text;
    for (QChar c : description)
        text += escaped(c);
    QByteArray out = "{\\pict{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv " + text +
                     "}}}\n\\pngblip\\picw" + QByteArray::number(rendered.width()) + "\\pich" +
                     QByteArray::number(rendered.height()) + "\\picwgoal" +
                     QByteArray::number(rendered.width() / 2 * TwipsPerPixel) + "\\pichgoal" +
                     QByteArray::number(rendered.height() / 2 * TwipsPerPixel) + "\n";
    const QByteArray hex = png.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128)
        out += hex.mid(i, 128) + "\n";
    return out + "}";
}

QByteArray paragraphContent(const Paragraph &p) {
    if (p.style == u"step") {
        const qsizetype dot = p.text.indexOf(u". ");
        if (dot < 1)
            fail(QStringLiteral("line %1: a step starts with its number").arg(p.line));
        return "{\\b " + inlineText(p.text.left(dot + 1)) + "}\\tab " +
               inlineText(p.text.mid(dot + 2));
    }
    if (p.style == u"table" || p.style == u"tablehead") {
        QByteArray out;
        for (const QString &cell : p.text.split(u'|'))
            out += "\\tab " + inlineText(cell.trimmed());
        return out;
    }
    return inlineText(p.text);
}

int run(const QStringList &arguments) {
    if (arguments.size() < 3 || arguments.size() > 4) {
        std::fprintf(stderr, "usage: docgen SOURCE.txt OUTPUT.rtf [PICTURE-DIRECTORY]\n");
        return 2;
    }
    const QString pictureDirectory = arguments.value(3);
    if (!pictureDirectory.isEmpty())
        QDir().mkpath(pictureDirectory);

    QByteArray rtf = Header;
    int formulas = 0;
    const std::vector<Paragraph> paragraphs = readSource(arguments[1]);
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        const Paragraph &p = paragraphs[i];
        const Style &style = styles().at(p.style);
        rtf += style.paragraph;
        // The table's last row keeps the text after it at a distance.
        const bool tableEnds =
            p.style.startsWith(u"table") &&
            (i + 1 == paragraphs.size() || !paragraphs[i + 1].style.startsWith(u"table"));
        if (tableEnds)
            rtf += "\\sa120";
        rtf += QByteArray(style.characters) + " ";
        if (p.style == u"formula") {
            QImage image;
            QString description;
            try {
                image = renderFormula(p.text, 2 * FormulaPixels);
                description = formulaText(p.text);
            } catch (const std::exception &e) {
                fail(QStringLiteral("line %1: %2").arg(p.line).arg(QString::fromUtf8(e.what())));
            }
            ++formulas;
            if (!pictureDirectory.isEmpty())
                image.save(
                    QDir(pictureDirectory)
                        .filePath(
                            QStringLiteral("formula-%1.png").arg(formulas, 2, 10, QChar(u'0'))));
            rtf += picture(image, description);
        } else {
            rtf += wrapped(paragraphContent(p));
        }
        rtf += "\\par\n";
    }
    rtf += "}\n";

    QFile output(arguments[2]);
    if (!output.open(QIODevice::WriteOnly) || output.write(rtf) != rtf.size())
        fail(QStringLiteral("cannot write %1").arg(arguments[2]));
    std::printf("%s: %d formulas, %lld bytes\n", qPrintable(arguments[2]), formulas,
                static_cast<long long>(rtf.size()));
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    try {
        return run(QGuiApplication::arguments());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "docgen: %s\n", e.what());
        return 1;
    }
}
