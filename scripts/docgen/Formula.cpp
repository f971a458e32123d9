// The formula typesetter: a recursive-descent parser that builds boxes (width, height above
// and depth below the baseline, and a painter), much as TeX does in miniature.

#include "Formula.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Every glyph is set in this one family; boxes differ only in pixel size and italic.
const QString SerifFamily = QStringLiteral("Liberation Serif");

// How an item spaces itself from its neighbours.
enum class Kind { Ordinary, Binary, Relation, Punctuation, Operator, Open, Close };

// Lengths are pixels: ascent is measured up from the baseline, descent down, both normally
// positive.
struct Box {
    double width = 0;
    double ascent = 0;
    double descent = 0;
    // How far an italic glyph's ink passes its advance; a superscript or a following neighbour is
    // moved right by it.
    double italicCorrection = 0;
    Kind kind = Kind::Ordinary;
    // Set for an item that is one digit; the decimal-comma test in expression reads it.
    bool digit = false;
    // The formula as linear text: what a screen reader reads in place of the picture.
    QString text;
    // An empty function stands for an absent box, which is how missing scripts and limits are told
    // apart.
    std::function<void(QPainter &, QPointF)> paint; // at the left end of the baseline
};

QFont serif(double pixelSize, bool italic) {
    QFont font(SerifFamily);
    // Rounded to whole pixels and at least 1, so very small script sizes still give a usable font.
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

Box textBox(const QString &text, double size, bool italic, Kind kind) {
    const QFont font = serif(size, italic);
    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.tightBoundingRect(text);
    Box box;
    box.width = metrics.horizontalAdvance(text);
    // Heights from the letters' ink, but never below the x-height: the boxes of a row then
    // line up as set type does.
    box.ascent = std::max(-ink.top(), metrics.xHeight());
    box.descent = std::max(ink.bottom(), 0.0);
    if (italic && !text.isEmpty())
        box.italicCorrection = std::max(0.0, -metrics.rightBearing(text.back()));
    box.kind = kind;
    box.text = text;
    // The font and text are captured by value, so the box can be painted long after textBox
    // returns.
    box.paint = [font, text](QPainter &painter, QPointF at) {
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(at, text);
    };
    return box;
}

// A space; `text` is what it leaves in the linear text.
Box space(double width, const QString &text = QString()) {
    Box box;
    box.width = width;
    box.text = text;
    box.paint = [](QPainter &, QPointF) {};
    return box;
}

// Items side by side on one baseline.
Box row(std::vector<Box> items) {
    Box box;
    std::vector<double> offsets;
    for (const Box &item : items) {
        box.text += item.text;
        // Each item's offset is the width of all before it: widths 5, 3 and 7 give offsets 0, 5
        // and 8, and a width of 15.
        offsets.push_back(box.width);
        box.width += item.width;
        box.ascent = std::max(box.ascent, item.ascent);
        box.descent = std::max(box.descent, item.descent);
    }
    if (!items.empty()) {
        box.italicCorrection = items.back().italicCorrection;
        // A one-item row keeps its item's kind, so a braced single symbol is spaced like the
        // symbol; a longer row is ordinary.
        box.kind = items.size() == 1 ? items.front().kind : Kind::Ordinary;
    }
    // Copies of the box share one vector of children instead of copying every child with the
    // std::function.
    auto shared = std::make_shared<std::vector<Box>>(std::move(items));
    box.paint = [shared, offsets](QPainter &painter, QPointF at) {
        for (std::size_t i = 0; i < shared->size(); ++i)
            (*shared)[i].paint(painter, at + QPointF(offsets[i], 0));
    };
    return box;
}

// A part of a fraction or a script in linear text: in parentheses unless it is one word.
QString linearPart(const QString &text) {
    const bool word =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    // An empty text fails the word test and becomes "()"; "n" stays as it is, "n+1" becomes
    // "(n+1)".
    return word && !text.isEmpty() ? text : u'(' + text + u')';
}

// A fraction's numerator or denominator: juxtaposed letters need no parentheses.
QString linearOperand(const QString &text) {
    // Only text with a space is wrapped: "ab" stays, "a + b" becomes "(a + b)".
    return text.contains(u' ') ? u'(' + text + u')' : text;
}

QString linearScripts(const Box &sub, const Box &super) {
    QString text;
    // An absent script adds nothing; the subscript always comes first, as in "x_i^2".
    if (sub.paint)
        text += u'_' + linearPart(sub.text);
    if (super.paint)
        text += u'^' + linearPart(super.text);
    return text;
}

double ruleThickness(double size) {
    // At least one pixel, so bars and strokes stay visible at small sizes.
    return std::max(1.0, size * 0.055);
}

// The height of the fraction bars and of the middle of the minus sign.
double axisHeight(double size) {
    return size * 0.26;
}

Box fraction(Box numerator, Box denominator, double size) {
    const double rule = ruleThickness(size);
    const double gap = size * 0.14;
    const double axis = axisHeight(size);
    const double pad = size * 0.1;
    Box box;
    box.width = std::max(numerator.width, denominator.width) + 2 * pad;
    // Baselines here are heights above the row's baseline: the numerator's lowest ink sits `gap`
    // above the bar's top edge.
    const double numeratorBaseline = axis + rule / 2 + gap + numerator.descent;
    // Usually negative: the denominator's top ink sits `gap` below the bar's lower edge.
    const double denominatorBaseline = axis - rule / 2 - gap - denominator.ascent;
    box.ascent = numeratorBaseline + numerator.ascent;
    // The negation turns the denominator's baseline height into a depth below the row's baseline.
    box.descent = -denominatorBaseline + denominator.descent;
    box.text = linearOperand(numerator.text) + u'/' + linearOperand(denominator.text);
    const double width = box.width;
    box.paint = [=](QPainter &painter, QPointF at) {
        // Each part is centred in the box; y is negated because painter y grows downward.
        numerator.paint(painter, at + QPointF((width - numerator.width) / 2, -numeratorBaseline));
        denominator.paint(painter,
                          at + QPointF((width - denominator.width) / 2, -denominatorBaseline));
        // The bar is inset by pad/2 at each end, so it overhangs the wider part by pad/2 on each
        // side.
        painter.fillRect(QRectF(at.x() + pad / 2, at.y() - axis - rule / 2, width - pad, rule),
                         Qt::black);
    };
    return box;
}

Box squareRoot(Box content, double size) {
    const double rule = ruleThickness(size);
    const double gap = size * 0.12;
    // The sign widens with the content's total height by 8 percent of it, so tall contents get a
    // broader radical.
    const double sign = size * 0.55 + (content.ascent + content.descent) * 0.08;
    Box box;
    box.width = sign + content.width + size * 0.08;
    // The overline sits `gap` above the content's ink, and the rule's own thickness is added on
    // top.
    box.ascent = content.ascent + gap + rule;
    box.descent = content.descent + size * 0.04;
    box.text = QStringLiteral("\u221A(") + content.text + u')';
    const double width = box.width;
    const double ascent = box.ascent;
    const double descent = box.descent;
    box.paint = [=](QPainter &painter, QPointF at) {
        const double top = at.y() - ascent + rule / 2;
        const double bottom = at.y() + descent;
        // The tick's height is capped at 0.42 of the size or 45 percent of the sign's height,
        // whichever is less.
        const double tickY = bottom - std::min(size * 0.42, (bottom - top) * 0.45);
        QPen thin(Qt::black, rule, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(thin);
        // The sign is three strokes: a short thin upstroke, a thick downstroke to the bottom, then
        // a thin stroke rising to the top that goes on as the overline across the full width.
        painter.drawLine(QPointF(at.x() + sign * 0.05, tickY + size * 0.06),
                         QPointF(at.x() + sign * 0.25, tickY));
        painter.setPen(QPen(Qt::black, rule * 1.9, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        painter.drawLine(QPointF(at.x() + sign * 0.27, tickY),
                         QPointF(at.x() + sign * 0.55, bottom));
        painter.setPen(thin);
        QPainterPath stroke;
        stroke.moveTo(at.x() + sign * 0.55, bottom);
        stroke.lineTo(at.x() + sign * 0.97, top);
        stroke.lineTo(at.x() + width, top);
        painter.drawPath(stroke);
        painter.setPen(Qt::NoPen);
        content.paint(painter, at + QPointF(sign, 0));
    };
    return box;
}

// A delimiter as tall as `content`, drawn as a path: ( ) | < >.
Box delimiter(QChar which, double ascent, double descent, double size) {
    const double rule = ruleThickness(size);
    // Never smaller than a parenthesis of the font: |α| and |β| match.
    const double top = std::max(ascent + size * 0.08, size * 0.74);
    const double bottom = std::max(descent + size * 0.08, size * 0.24);
    const double height = top + bottom;
    Box box;
    box.ascent = top;
    box.descent = bottom;
    // Both '(' and '<' open and the others close; '|' is reset to ordinary just below.
    box.kind = which == u'(' || which == u'<' ? Kind::Open : Kind::Close;
    box.text = which;
    if (which == u'|') {
        box.kind = Kind::Ordinary;
        box.width = size * 0.28;
        box.paint = [=](QPainter &painter, QPointF at) {
            painter.fillRect(QRectF(at.x() + size * 0.14 - rule / 2, at.y() - top, rule, height),
                             Qt::black);
        };
        return box;
    }
    if (which == u'<' || which == u'>') {
        // Angle brackets and parentheses grow wider as they grow taller.
        box.width = size * 0.2 + height * 0.12;
        const double w = box.width;
        // The vertex is at the middle of the span from -top to +bottom; top 12 and bottom 4 put it
        // 4 pixels above the baseline.
        const double middle = (top - bottom) / 2;
        box.paint = [=](QPainter &painter, QPointF at) {
            // `near` is the x of the vertex and `far` the x of both ends, mirrored between '<' and
            // '>'.
            const double near = which == u'<' ? w * 0.22 : w * 0.78;
            const double far = which == u'<' ? w * 0.85 : w * 0.15;
            painter.setPen(QPen(Qt::black, rule, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath path;
            path.moveTo(at.x() + far, at.y() - top);
            path.lineTo(at.x() + near, at.y() - middle);
            path.lineTo(at.x() + far, at.y() + bottom);
            painter.drawPath(path);
            painter.setPen(Qt::NoPen);
        };
        return box;
    }
    // Parentheses: a crescent, thick in the middle and thin at the ends.
    box.width = size * 0.22 + height * 0.1;
    const double w = box.width;
    box.paint = [=](QPainter &painter, QPointF at) {
        const bool left = which == u'(';
        // Distances are measured from the side facing the content, so one path serves both '(' and
        // ')'.
        const auto x = [&](double fromInside) {
            return left ? at.x() + w - fromInside : at.x() + fromInside;
        };
        const double yTop = at.y() - top;
        const double yBottom = at.y() + bottom;
        const double end = w * 0.18;
        const double bulge = w * 0.95;
        const double thick = rule * 1.9;
        QPainterPath path;
        // The outer curve runs from top to bottom, and the inner one returns, `thick` nearer at
        // the bulge and slightly offset at the ends; the closed shape is filled.
        path.moveTo(x(end), yTop);
        path.cubicTo(x(bulge), yTop + height * 0.22, x(bulge), yBottom - height * 0.22, x(end),
                     yBottom);
        path.lineTo(x(end + rule * 0.45), yBottom);
        path.cubicTo(x(bulge - thick), yBottom - height * 0.24, x(bulge - thick),
                     yTop + height * 0.24, x(end + rule * 0.45), yTop);
        path.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPath(path);
        painter.setBrush(Qt::NoBrush);
    };
    return box;
}

Box enclosed(QChar open, Box content, QChar close, double size) {
    // Both delimiters take the content's height, so a pair always matches.
    return row({delimiter(open, content.ascent, content.descent, size), content,
                delimiter(close, content.ascent, content.descent, size)});
}

// Big operator with limits centred below and above.
Box bigOperator(const QString &symbol, Box lower, Box upper, double size) {
    // The operator sign is set at 1.45 times the size, upright.
    Box sign = textBox(symbol, size * 1.45, false, Kind::Operator);
    const double gap = size * 0.1;
    Box box;
    box.kind = Kind::Operator;
    box.width = std::max({sign.width, lower.width, upper.width});
    // Each limit is stacked `gap` beyond the sign with its full height; an absent limit adds
    // nothing.
    box.ascent = sign.ascent + (upper.paint ? gap + upper.ascent + upper.descent : 0);
    box.descent = sign.descent + (lower.paint ? gap + lower.ascent + lower.descent : 0);
    box.text = symbol + linearScripts(lower, upper);
    const double width = box.width;
    box.paint = [=](QPainter &painter, QPointF at) {
        sign.paint(painter, at + QPointF((width - sign.width) / 2, 0));
        if (upper.paint)
            upper.paint(painter, at + QPointF((width - upper.width) / 2,
                                              -sign.ascent - gap - upper.descent));
        if (lower.paint)
            lower.paint(painter,
                        at + QPointF((width - lower.width) / 2, sign.descent + gap + lower.ascent));
    };
    return box;
}

Box withScripts(Box base, Box sub, Box super, double size) {
    // With no scripts the base is returned unchanged, its italic correction included.
    if (!sub.paint && !super.paint)
        return base;
    // Never less than 0.16 of the size, or 0.24 with a superscript too; a deep base pushes it
    // further: size 16, base descent 4 and sub ascent 8 give max(2.56, 4.8) = 4.8.
    const double subShift =
        std::max(size * (super.paint ? 0.24 : 0.16), base.descent + sub.ascent * 0.3 - size * 0.1);
    // Never less than 0.36 of the size; a tall base lifts the superscript further.
    const double superShift =
        std::max(size * 0.36, base.ascent - super.ascent * 0.45 - size * 0.05);
    Box box = base;
    // The superscript clears the italic overhang; the subscript is tucked under it at the plain
    // width.
    const double superX = base.width + base.italicCorrection;
    const double subX = base.width;
    box.width = std::max(sub.paint ? subX + sub.width : 0, super.paint ? superX + super.width : 0);
    box.width += size * 0.04;
    if (sub.paint)
        box.descent = std::max(base.descent, subShift + sub.descent);
    if (super.paint)
        box.ascent = std::max(base.ascent, superShift + super.ascent);
    // The overhang is spent on the superscript's placement, so it is cleared and the row adds no
    // second space for it.
    box.italicCorrection = 0;
    box.text = base.text + linearScripts(sub, super);
    box.paint = [=](QPainter &painter, QPointF at) {
        base.paint(painter, at);
        if (sub.paint)
            sub.paint(painter, at + QPointF(subX, subShift));
        if (super.paint)
            super.paint(painter, at + QPointF(superX, -superShift));
    };
    return box;
}

bool isItalicLetter(QChar c) {
    const char16_t u = c.unicode();
    // Latin letters and lowercase Greek are set in italic; digits, capital Greek and all else stay
    // upright.
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= 0x03B1 && u <= 0x03C9);
}

// '<' and '>' as plain characters are relations; the delimiters of \mean are built apart from this
// table.
Kind kindOf(QChar c) {
    switch (c.unicode()) {
    case u'+':
    case u'-':
    case u'±':
    case u'·':
    case u'×':
        return Kind::Binary;
    case u'=':
    case u'≈':
    case u'→':
    case u'≥':
    case u'≤':
    case u'<':
    case u'>':
    case u'≠':
        return Kind::Relation;
    case u',':
    case u';':
        return Kind::Punctuation;
    case u'(':
    case u'[':
        return Kind::Open;
    case u')':
    case u']':
        return Kind::Close;
    default:
        return Kind::Ordinary;
    }
}

class Parser {
public:
    // m_source is kept by reference, so the string must outlive the parser.
    Parser(const QString &source, double size) : m_source(source), m_size(size) {}

    Box formula() {
        Box box = expression(m_size, 0);
        // expression stops at the end or at '}', so anything left over is a '}' with no '{'.
        if (m_pos < m_source.size())
            fail("unexpected '}'");
        return box;
    }

private:
    [[noreturn]] void fail(const char *what) const {
        // The message names the formula and the position reached, for the caller to report.
        throw std::runtime_error(QStringLiteral("formula '%1', at %2: %3")
                                     .arg(m_source)
                                     .arg(m_pos)
                                     .arg(QLatin1StringView(what))
                                     .toStdString());
    }
    bool atEnd() const { return m_pos >= m_source.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_source[m_pos]; }
    void skipSpaces() {
        while (!atEnd() && peek().isSpace())
            ++m_pos;
    }

    QString command() {
        // Called only with m_pos on a backslash.
        ++m_pos; // the backslash
        if (atEnd())
            fail("backslash at the end");
        // A non-letter makes a one-character command such as "\," or "\{"; otherwise letters run
        // to the first non-letter, so "\frac1" gives "frac".
        if (!peek().isLetter())
            return QString(m_source[m_pos++]);
        const qsizetype start = m_pos;
        while (!atEnd() && peek().isLetter())
            ++m_pos;
        return m_source.mid(start, m_pos - start);
    }

    // A braced group, or a single item.
    Box argument(double size, int level) {
        skipSpaces();
        // A braced group keeps the caller's size and level.
        if (peek() == u'{') {
            ++m_pos;
            Box box = expression(size, level);
            if (peek() != u'}')
                fail("missing '}'");
            ++m_pos;
            return box;
        }
        // An argument is required: the end of the source or a '}' here is an error.
        if (atEnd() || peek() == u'}')
            fail("missing argument");
        return item(size, level);
    }

    Box item(double size, int level) {
        const QChar c = peek();
        if (c == u'{')
            return argument(size, level);
        if (c != u'\\') {
            ++m_pos;
            const bool italic = isItalicLetter(c);
            const QString glyph = c == u'-' ? QStringLiteral("\u2212") : QString(c);
            Box box = textBox(glyph, size, italic, kindOf(c));
            box.digit = c.isDigit();
            return box;
        }
        const QString name = command();
        // Fraction parts shrink only when nested: at size 16 a top-level fraction's parts stay 16,
        // while one inside a fraction's part is set at 12.8.
        const double fractionSize = level == 0 ? size : size * 0.8;
        if (name == u"frac") {
            Box numerator = argument(fractionSize, level + 1);
            Box denominator = argument(fractionSize, level + 1);
            return fraction(std::move(numerator), std::move(denominator), fractionSize);
        }
        if (name == u"sqrt")
            return squareRoot(argument(size, level), size);
        if (name == u"p")
            return enclosed(u'(', argument(size, level), u')', size);
        if (name == u"abs")
            return enclosed(u'|', argument(size, level), u'|', size);
        if (name == u"mean")
            return enclosed(u'<', argument(size, level), u'>', size);
        if (name == u"sum") {
            Box lower, upper;
            // Takes at most one lower and one upper limit, in either order; anything else ends the
            // search.
            for (int i = 0; i < 2; ++i) {
                const qsizetype mark = m_pos;
                skipSpaces();
                if (peek() == u'_' && !lower.paint) {
                    ++m_pos;
                    lower = argument(size * 0.7, level + 1);
                } else if (peek() == u'^' && !upper.paint) {
                    ++m_pos;
                    upper = argument(size * 0.7, level + 1);
                } else {
                    // Spaces skipped while looking for a limit are given back, so the caller still
                    // sees them before the next item.
                    m_pos = mark; // the space belongs to what follows
                    break;
                }
            }
            return bigOperator(QStringLiteral("\u2211"), lower, upper, size);
        }
        // Named functions are set upright as one box and spaced as operators.
        if (name == u"ln" || name == u"max" || name == u"min")
            return textBox(name, size, false, Kind::Operator);
        if (name == u",")
            return space(size * 0.17, QStringLiteral(" "));
        if (name == u";")
            return space(size * 0.28, QStringLiteral(" "));
        if (name == u"quad")
            return space(size, QStringLiteral(" "));
        if (name == u"qquad")
            return space(size * 2, QStringLiteral(" "));
        // Escaped braces and backslash are printed as the character itself.
        if (name == u"{" || name == u"}" || name == u"\\")
            return textBox(name, size, false, Kind::Ordinary);
        // fail never returns, so no box is needed after it.
        fail("unknown command");
    }

    // The space TeX would put between two neighbours, in ems; scripts are set tight.
    static double spacing(const Box *previous, const Box &next, bool decimalComma, bool script) {
        // Order matters: relations win over binaries, so "=" after "+" gets 0.28; in scripts only
        // operators keep their spaces.
        if (!previous || (script && next.kind != Kind::Operator))
            return 0;
        if (next.kind == Kind::Relation || previous->kind == Kind::Relation)
            return 0.28;
        if (next.kind == Kind::Binary || previous->kind == Kind::Binary)
            return 0.22;
        // After a comma a thin space follows, except between digits, as in "3,5".
        if (previous->kind == Kind::Punctuation)
            return decimalComma ? 0 : 0.17;
        if (next.kind == Kind::Operator && previous->kind == Kind::Ordinary)
            return 0.17;
        if (previous->kind == Kind::Operator && next.kind != Kind::Open)
            return 0.17;
        return 0;
    }

    Box expression(double size, int level) {
        std::vector<Box> items;
        // Whether the source has a space before each item: kept in the linear text.
        std::vector<bool> spaceBefore;
        for (;;) {
            const qsizetype before = m_pos;
            skipSpaces();
            if (atEnd() || peek() == u'}')
                break;
            // Pushed before the '~' test, so spaceBefore always has one entry per item in `items`.
            spaceBefore.push_back(m_pos > before);
            // '~' is a fixed 0.3 em space and one space in the linear text.
            if (peek() == u'~') {
                ++m_pos;
                items.push_back(space(size * 0.3, QStringLiteral(" ")));
                continue;
            }
            Box box = item(size, level);
            Box sub, super;
            for (int i = 0; i < 2; ++i) {
                const qsizetype mark = m_pos;
                skipSpaces();
                if (peek() == u'_' && !sub.paint) {
                    ++m_pos;
                    sub = argument(size * 0.7, level + 1);
                } else if (peek() == u'^' && !super.paint) {
                    ++m_pos;
                    super = argument(size * 0.7, level + 1);
                } else {
                    m_pos = mark; // the space belongs to what follows
                    break;
                }
            }
            if (box.paint && (sub.paint || super.paint))
                box = withScripts(std::move(box), std::move(sub), std::move(super), size);
            items.push_back(std::move(box));
        }
        // A sign with nothing to its left is unary; a comma between digits is decimal.
        std::vector<Box> spaced;
        const Box *previous = nullptr;
        // Script sizes are 0.7 of the base and below; fraction parts at 0.8 stay above the 75
        // percent line and are spaced as normal text.
        const bool script = size < m_size * 0.75;
        QString linear;
        for (std::size_t i = 0; i < items.size(); ++i) {
            Box &box = items[i];
            // A sign at the start or after a sign, an opening, a relation or a comma is unary: in
            // "a=-b" the minus becomes ordinary. The change is made in `items`, so later items see
            // it.
            if (box.kind == Kind::Binary &&
                (!previous || previous->kind == Kind::Binary || previous->kind == Kind::Open ||
                 previous->kind == Kind::Relation || previous->kind == Kind::Punctuation))
                box.kind = Kind::Ordinary;
            // The comma is the previous item and both its neighbours are digits: "3,5" gets no
            // gap, "a,b" does.
            const bool decimalComma = previous && previous->kind == Kind::Punctuation && i >= 2 &&
                                      items[i - 2].digit && box.digit;
            const double gap = spacing(previous, box, decimalComma, script);
            // Linear text: signs and relations stand between spaces, a comma before one,
            // except in scripts and in decimal numbers.
            const bool apart =
                !script && previous &&
                (box.kind == Kind::Binary || box.kind == Kind::Relation ||
                 previous->kind == Kind::Binary || previous->kind == Kind::Relation ||
                 (previous->kind == Kind::Punctuation && !decimalComma) ||
                 (previous->kind == Kind::Operator && box.kind != Kind::Open));
            if (apart || spaceBefore[i])
                linear += u' ';
            linear += box.text;
            if (gap > 0)
                spaced.push_back(space(gap * size));
            // A previous italic overhang becomes a space unless punctuation follows; withScripts
            // has already cleared it for scripted boxes.
            if (previous && previous->italicCorrection > 0 && box.kind != Kind::Punctuation)
                spaced.push_back(space(previous->italicCorrection));
            spaced.push_back(box);
            // `items` is not resized in this loop, so the pointer into it stays valid.
            previous = &box;
        }
        Box result = row(std::move(spaced));
        // simplified() collapses the doubled spaces that `apart` and spaceBefore can add and trims
        // the ends.
        result.text = linear.simplified();
        return result;
    }

    const QString &m_source;
    qsizetype m_pos = 0;
    double m_size;
};

} // namespace

QString formulaText(const QString &source) {
    // Only the linear text is returned; the size affects nothing but the layout discarded here.
    return Parser(source, 16).formula().text;
}

QImage renderFormula(const QString &source, double pixelSize) {
    const Box box = Parser(source, pixelSize).formula();
    const double pad = pixelSize * 0.12;
    // Even sizes: the document shows the picture at exactly half its pixels.
    const auto even = [](double value) { return 2 * int(std::ceil(value / 2)); };
    QImage image(even(box.width + 2 * pad), even(box.ascent + box.descent + 2 * pad),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    // The formula is centred in the image, so the padding is shared equally on all sides.
    const double left = (image.width() - box.width) / 2;
    const double baseline = (image.height() - box.ascent - box.descent) / 2 + box.ascent;
    box.paint(painter, QPointF(left, baseline));
    return image;
}
