#include "report/ReportPage.h"

#include "chart/DeviationChart.h"
#include "report/ResultFormats.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace {

// The page is laid out in units of 1/96 inch, the pixels the chart's fonts are sized in.
constexpr qreal UnitsPerInch = 96;
constexpr qreal CellPadX = 6;
constexpr qreal RowHeight = 21;
constexpr qreal TableGap = 24;
constexpr qreal FooterHeight = 22;

const QColor Ink(0, 0, 0);
const QColor Accent(0, 0, 128);
const QColor Rule(96, 96, 96);
const QColor HeaderFill(228, 228, 236);
// Every text has a contrast of at least 4.5 : 1 on white and on the header fill.
const QColor Quiet(110, 110, 110);

QFont pageFont(int pixelSize, bool bold = false) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// `text` broken into lines no wider than `width`, so that nothing runs past the page's edge:
// words at spaces (a word alone too wide anywhere), a number such as a long reading anywhere,
// each line filled.
QStringList wrapped(const QString &text, const QFont &font, qreal width) {
    if (text.isEmpty() || QFontMetricsF(font).horizontalAdvance(text) <= width)
        return {text};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(text.contains(u' ') ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                           : QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(width, 1));
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// The widths that share out `room` among columns of the given natural widths: the narrow
// ones keep theirs, the widest are cut to one equal width.
QList<qreal> fitted(QList<qreal> natural, qreal room) {
    const qreal total = std::accumulate(natural.begin(), natural.end(), 0.0);
    if (total <= room || natural.isEmpty())
        return natural;
    QList<qreal> sorted = natural;
    std::sort(sorted.begin(), sorted.end());
    qreal left = room;
    qreal cap = 0;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const qreal share = left / static_cast<qreal>(sorted.size() - i);
        if (sorted[i] > share) {
            cap = share;
            break;
        }
        left -= sorted[i];
    }
    for (qreal &width : natural)
        width = std::min(width, cap);
    return natural;
}

// A grid of texts; the first row a header when `header`. Column widths fit the widest text,
// up to the room there is; a text wider than its column wraps and its row grows.
struct Table {
    QList<QStringList> rows;
    bool header = false;
    QList<Qt::Alignment> alignment;
    qreal minColumn = 0;
    // The last column takes what is left up to this width.
    qreal stretchTo = 0;
    // The widest the table may be.
    qreal room = 1e9;

    QList<qreal> widths(const QFont &plain, const QFont &bold) const {
        const QFontMetricsF plainMetrics(plain);
        const QFontMetricsF boldMetrics(bold);
        QList<qreal> result;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QFontMetricsF &metrics = header && r == 0 ? boldMetrics : plainMetrics;
            for (qsizetype c = 0; c < rows[r].size(); ++c) {
                if (result.size() <= c)
                    result.append(0);
                result[c] = std::max(
                    {result[c], minColumn, metrics.horizontalAdvance(rows[r][c]) + 2 * CellPadX});
            }
        }
        result = fitted(result, room);
        const qreal total = std::accumulate(result.begin(), result.end(), 0.0);
        const qreal stretched = std::min(stretchTo, room);
        if (!result.isEmpty() && total < stretched)
            result.last() += stretched - total;
        return result;
    }
    qreal width(const QFont &plain, const QFont &bold) const {
        const QList<qreal> w = widths(plain, bold);
        return std::accumulate(w.begin(), w.end(), 0.0);
    }
    // Each cell's lines, row by row.
    QList<QList<QStringList>> lines(const QFont &plain, const QFont &bold) const {
        const QList<qreal> w = widths(plain, bold);
        QList<QList<QStringList>> result;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            QList<QStringList> cells;
            for (qsizetype c = 0; c < rows[r].size(); ++c)
                cells << wrapped(rows[r][c], header && r == 0 ? bold : plain, w[c] - 2 * CellPadX);
            result << cells;
        }
        return result;
    }
    QList<qreal> heights(const QFont &plain, const QFont &bold) const {
        const qreal line = QFontMetricsF(plain).lineSpacing();
        QList<qreal> result;
        for (const QList<QStringList> &cells : lines(plain, bold)) {
            qsizetype most = 1;
            for (const QStringList &cell : cells)
                most = std::max(most, cell.size());
            result << RowHeight + line * static_cast<qreal>(most - 1);
        }
        return result;
    }
    qreal height(const QFont &plain, const QFont &bold) const {
        const QList<qreal> h = heights(plain, bold);
        return std::accumulate(h.begin(), h.end(), 0.0);
    }

    void paint(QPainter &painter, QPointF topLeft, const QFont &plain, const QFont &bold) const {
        const QList<qreal> w = widths(plain, bold);
        const QList<qreal> h = heights(plain, bold);
        const QList<QList<QStringList>> text = lines(plain, bold);
        const qreal total = std::accumulate(w.begin(), w.end(), 0.0);
        if (header && !h.isEmpty())
            painter.fillRect(QRectF(topLeft, QSizeF(total, h[0])), HeaderFill);
        qreal y = topLeft.y();
        for (qsizetype r = 0; r < rows.size(); ++r) {
            painter.setFont(header && r == 0 ? bold : plain);
            qreal x = topLeft.x();
            for (qsizetype c = 0; c < rows[r].size(); ++c) {
                const QRectF box(x + CellPadX, y, w[c] - 2 * CellPadX, h[r]);
                const Qt::Alignment align = header && r == 0       ? Qt::AlignHCenter
                                            : c < alignment.size() ? alignment[c]
                                                                   : Qt::AlignLeft;
                painter.drawText(box, static_cast<int>(align | Qt::AlignVCenter),
                                 text[r][c].join(u'\n'));
                x += w[c];
            }
            y += h[r];
        }
        painter.save();
        painter.setPen(QPen(Rule, 0.75));
        const qreal bottom = y;
        y = topLeft.y();
        painter.drawLine(QLineF(topLeft.x(), y, topLeft.x() + total, y));
        for (const qreal rowHeight : h) {
            y += rowHeight;
            painter.drawLine(QLineF(topLeft.x(), y, topLeft.x() + total, y));
        }
        qreal x = topLeft.x();
        painter.drawLine(QLineF(x, topLeft.y(), x, bottom));
        for (const qreal width : w) {
            x += width;
            painter.drawLine(QLineF(x, topLeft.y(), x, bottom));
        }
        painter.restore();
    }
};

// A text in lines no wider than `width`, from `y` down; returns its height.
qreal paragraph(QPainter *painter, const QString &text, const QFont &font, qreal width, qreal y) {
    const QFontMetricsF metrics(font);
    const QStringList lines = wrapped(text, font, width);
    if (painter) {
        painter->setFont(font);
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter->drawText(
                QPointF(0, y + metrics.ascent() + metrics.lineSpacing() * static_cast<qreal>(i)),
                lines[i]);
    }
    return metrics.height() + metrics.lineSpacing() * static_cast<qreal>(lines.size() - 1);
}

qreal heading(QPainter *painter, const QString &text, qreal x, qreal y) {
    const QFont font = pageFont(15, true);
    const QFontMetricsF metrics(font);
    if (painter) {
        painter->setFont(font);
        painter->setPen(Accent);
        painter->drawText(QPointF(x, y + metrics.ascent()), text);
        painter->setPen(Ink);
    }
    return metrics.height() + 6;
}

// The report's title and its header facts from the top of the page; returns the height.
qreal layOutTitle(const QString &title, const QList<std::pair<QString, QString>> &header,
                  QPainter *painter, qreal width) {
    qreal y = 0;
    const QFont titleFont = pageFont(24, true);
    if (painter)
        painter->setPen(Accent);
    y += paragraph(painter, title, titleFont, width, y) + 6;
    if (painter)
        painter->fillRect(QRectF(0, y, width, 1.5), Accent);
    y += 14;

    const QFont text = pageFont(14);
    const QFont textBold = pageFont(14, true);
    if (painter)
        painter->setPen(Ink);
    const QFontMetricsF textMetrics(text);
    QList<std::pair<QString, QString>> facts;
    for (const auto &[key, value] : header)
        facts.append({key + u':', value});
    qreal factWidth = 0;
    for (const auto &fact : facts)
        factWidth = std::max(factWidth, textMetrics.horizontalAdvance(fact.first));
    // A long name or group wraps beside its key.
    for (const auto &[name, value] : facts) {
        const QStringList lines = wrapped(value, textBold, width - factWidth - 10);
        if (painter) {
            painter->setFont(text);
            painter->drawText(QPointF(0, y + textMetrics.ascent()), name);
            painter->setFont(textBold);
            for (qsizetype i = 0; i < lines.size(); ++i)
                painter->drawText(
                    QPointF(factWidth + 10, y + textMetrics.ascent() +
                                                textMetrics.lineSpacing() * static_cast<qreal>(i)),
                    lines[i]);
        }
        y += textMetrics.height() + 4 +
             textMetrics.lineSpacing() * static_cast<qreal>(lines.size() - 1);
    }
    return y + 14;
}

// The answer in large type, from `y`; returns the height.
qreal headline(QPainter *painter, const QString &text, qreal width, qreal y) {
    if (text.isEmpty())
        return 0;
    if (painter)
        painter->setPen(Accent);
    const qreal height = paragraph(painter, text, pageFont(19, true), width, y) + 18;
    if (painter)
        painter->setPen(Ink);
    return height;
}

// One calculation from `y` down: its headline, the readings and results tables, and the lab
// result with its worked solution. Returns where it ends.
qreal layOutResults(const ResultSheet &sheet, QPainter *painter, qreal width, qreal y) {
    const QFont text = pageFont(14);
    // The answer first, in large type: the lab's final line when there is one, the
    // calculation's result line otherwise, which stays in the results table either way.
    y += headline(painter, sheet.headline(), width, y);

    const QFont cellFont = pageFont(13);
    const QFont cellBold = pageFont(13, true);
    Table readings;
    readings.header = true;
    readings.rows.append(sheet.headers);
    readings.alignment = {Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight};
    readings.minColumn = 76;
    readings.room = width;
    for (const ResultSheet::Reading &r : sheet.readings)
        readings.rows.append({r.number, r.value, r.deviation});
    Table results;
    results.room = width;
    for (const auto &[key, value] : sheet.shownResults())
        results.rows.append({key, value});

    // Side by side when both fit across the page, else one under the other.
    const qreal readingsWidth = readings.width(cellFont, cellBold);
    const qreal resultsWidth = results.width(cellFont, cellBold);
    const bool sideBySide = readingsWidth + TableGap + resultsWidth <= width;
    const qreal resultsX = sideBySide ? readingsWidth + TableGap : 0;
    results.room = width - resultsX;
    results.stretchTo = width - resultsX;
    const qreal readingsTop = y + heading(painter, QStringLiteral("Измерения"), 0, y);
    const qreal readingsHeight = readings.height(cellFont, cellBold);
    if (painter)
        readings.paint(*painter, QPointF(0, readingsTop), cellFont, cellBold);
    qreal resultsTop = readingsTop;
    if (!sideBySide)
        resultsTop = readingsTop + readingsHeight + TableGap;
    qreal resultsHeight = 0;
    if (!results.rows.isEmpty()) {
        const qreal headingTop = resultsTop - (readingsTop - y);
        heading(painter, QStringLiteral("Результаты расчёта"), resultsX, headingTop);
        resultsHeight = results.height(cellFont, cellBold);
        if (painter)
            results.paint(*painter, QPointF(resultsX, resultsTop), cellFont, cellBold);
    }
    y = std::max(readingsTop + readingsHeight, resultsTop + resultsHeight) + 20;

    // The lab result and its worked solution; a page too short for them is drawn smaller as a
    // whole, like any other.
    if (sheet.lab) {
        for (const auto &[key, value] : sheet.labDetails())
            y += paragraph(painter, key + QStringLiteral(": ") + value, text, width, y) + 4;
        y += 10 + heading(painter, SolutionTitle, 0, y);
        for (const QString &line : sheet.lab->solution)
            y += paragraph(painter, line, text, width, y) + 2;
        y += 18;
    }
    return y;
}

// The chart needs this much height to be read; below it the page is drawn smaller.
constexpr qreal MinChartHeight = 160;

// Lays the page out in a `width` × `height` area and draws it when `painter` is given.
// Returns the height the page needs, the chart at its least.
qreal layOut(const ResultSheet &sheet, QPainter *painter, qreal width, qreal height) {
    qreal y = layOutTitle(ReportTitle, sheet.headerFacts(), painter, width);
    y = layOutResults(sheet, painter, width, y);

    qreal needed = y;
    if (sheet.hasChart()) {
        y += heading(painter, sheet.chartCaption, 0, y);
        needed = y + MinChartHeight;
        const qreal chartHeight = std::clamp(height - FooterHeight - 12 - y, 0.0, width * 0.62);
        if (painter && chartHeight > 0) {
            const QRectF target(0, y, width, chartHeight);
            sheet.chart->paintChart(painter, target, ChartPalette::Print);
            painter->setPen(QPen(Rule, 0.75));
            painter->drawRect(target);
        }
    }
    return needed + FooterHeight + 12;
}

} // namespace

QImage ChartImage(const DeviationChart &chart, QSize size, qreal ratio, ChartPalette palette) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    chart.paintChart(&painter, QRectF(QPointF(0, 0), size), palette);
    painter.end();
    return image;
}

namespace {

// The largest scale, at most 1, at which `fits` holds. Drawn smaller, the page is wider in its
// own units and long texts wrap into fewer lines, so the size is searched for: halved until
// it fits, then narrowed down between the last size too large and the first that fits.
qreal shrinkToFit(const std::function<bool(qreal)> &fits) {
    qreal shrink = 1;
    if (fits(shrink))
        return shrink;
    qreal tooLarge = 1;
    do {
        tooLarge = shrink;
        shrink /= 2;
    } while (shrink > 1.0 / 1024 && !fits(shrink));
    for (int step = 0; step < 8; ++step) {
        const qreal middle = std::sqrt(shrink * tooLarge);
        (fits(middle) ? shrink : tooLarge) = middle;
    }
    return shrink;
}

void paintFooter(QPainter &painter, qreal width, qreal height, const QDateTime &created,
                 const QString &pageText = QString()) {
    painter.setFont(pageFont(11));
    painter.setPen(Quiet);
    const QRectF foot(0, height - FooterHeight, width, FooterHeight);
    painter.drawText(foot, Qt::AlignLeft | Qt::AlignBottom,
                     QStringLiteral("Mirelo — расчёт погрешностей прямых измерений"));
    if (!pageText.isEmpty())
        painter.drawText(foot, Qt::AlignHCenter | Qt::AlignBottom, pageText);
    painter.drawText(foot, Qt::AlignRight | Qt::AlignBottom, ReportDateText(created));
}

qreal deviceScaleOf(const QPainter &painter) {
    const QPaintDevice *device = painter.device();
    return device ? device->logicalDpiX() / UnitsPerInch : 1.0;
}

// One quantity of a work from `y` down: its name and unit as a heading, then a measured one's
// calculation; a given or indirect one's final line, its fields (an indirect one's terms
// after its formula) and its solution; what stops a quantity in its place. Returns where it
// ends.
qreal layOutPart(const WorkSheet::Part &part, QPainter *painter, qreal width, qreal y) {
    const QuantitySection &section = part.section;
    const QFont titleFont = pageFont(18, true);
    if (painter)
        painter->setPen(Accent);
    y += paragraph(painter, section.title(), titleFont, width, y) + 4;
    if (painter)
        painter->fillRect(QRectF(0, y, width, 0.75), Rule);
    y += 12;
    if (painter)
        painter->setPen(Ink);
    if (part.sheet)
        return layOutResults(*part.sheet, painter, width, y);
    const QFont text = pageFont(14);
    if (section.reached())
        y += headline(painter, Field::Final.label + QStringLiteral(": ") + section.line.text, width,
                      y);
    for (const ResultField &field : section.fields) {
        if (field.name == Field::Final.key)
            continue;
        if (!field.lines.isEmpty()) {
            y += 10 + heading(painter, field.label, 0, y);
            for (const QString &line : field.lines)
                y += paragraph(painter, line, text, width, y) + 2;
            continue;
        }
        y +=
            paragraph(painter, field.label + QStringLiteral(": ") + field.text, text, width, y) + 4;
        if (field.name == Field::IndirectFormula.key && !section.terms.isEmpty()) {
            const QFont cellFont = pageFont(13);
            const QFont cellBold = pageFont(13, true);
            Table terms;
            terms.header = true;
            terms.rows = section.terms;
            terms.alignment = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight,
                               Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight};
            terms.room = width;
            y += 8;
            if (painter)
                terms.paint(*painter, QPointF(0, y), cellFont, cellBold);
            y += terms.height(cellFont, cellBold) + 14;
        }
    }
    if (!section.reached())
        y += paragraph(painter, section.line.text, text, width, y) + 4;
    return y + 18;
}

} // namespace

void PaintReport(const ResultSheet &sheet, QPainter &painter, const QRectF &page) {
    const qreal deviceScale = deviceScaleOf(painter);
    qreal width = page.width() / deviceScale;
    qreal height = page.height() / deviceScale;
    // A page that would run past its foot is drawn smaller as a whole, as large as still fits.
    const qreal shrink = shrinkToFit([&](qreal shrink) {
        return layOut(sheet, nullptr, width / shrink, height / shrink) <= height / shrink + 0.5;
    });
    const qreal scale = deviceScale * shrink;
    width = page.width() / scale;
    height = page.height() / scale;
    painter.save();
    painter.translate(page.topLeft());
    painter.scale(scale, scale);
    painter.setPen(Ink);
    layOut(sheet, &painter, width, height);
    paintFooter(painter, width, height, sheet.created);
    painter.restore();
}

QList<QList<ReportPlace>> WorkReportPages(const WorkSheet &sheet, QPainter &painter,
                                          const QSizeF &page) {
    const qreal deviceScale = deviceScaleOf(painter);
    const qreal width = page.width() / deviceScale;
    const qreal room = page.height() / deviceScale - FooterHeight - 12;
    QList<QList<ReportPlace>> pages{{}};
    qreal y = layOutTitle(WorkReportTitle, sheet.headerFacts(), nullptr, width);
    for (qsizetype i = 0; i < sheet.parts.size(); ++i) {
        const WorkSheet::Part &part = sheet.parts.at(i);
        const qreal height = layOutPart(part, nullptr, width, 0);
        // A quantity is moved whole to the next page when it does not fit in what is left;
        // one taller than a page has a page of its own, drawn smaller.
        if (y + height > room && y > 0) {
            pages.append(QList<ReportPlace>());
            y = 0;
        }
        qreal shrink = 1;
        if (height > room - y) {
            const qreal left = room - y;
            shrink = shrinkToFit([&](qreal shrink) {
                return layOutPart(part, nullptr, width / shrink, 0) <= left / shrink + 0.5;
            });
        }
        pages.last().append(ReportPlace{i, y, shrink});
        y += layOutPart(part, nullptr, width / shrink, 0) * shrink;
    }
    return pages;
}

bool PaintWorkReport(const WorkSheet &sheet, QPainter &painter, QPagedPaintDevice &device,
                     const QRectF &page) {
    const QList<QList<ReportPlace>> pages = WorkReportPages(sheet, painter, page.size());
    const qreal deviceScale = deviceScaleOf(painter);
    const qreal width = page.width() / deviceScale;
    const qreal height = page.height() / deviceScale;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0 && !device.newPage())
            return false;
        painter.save();
        painter.translate(page.topLeft());
        painter.scale(deviceScale, deviceScale);
        painter.setPen(Ink);
        if (p == 0)
            layOutTitle(WorkReportTitle, sheet.headerFacts(), &painter, width);
        for (const ReportPlace &place : pages.at(p)) {
            painter.save();
            painter.translate(0, place.top);
            painter.scale(place.shrink, place.shrink);
            layOutPart(sheet.parts.at(place.part), &painter, width / place.shrink, 0);
            painter.restore();
        }
        paintFooter(painter, width, height, sheet.created,
                    QStringLiteral("Страница %1 из %2").arg(p + 1).arg(pages.size()));
        painter.restore();
    }
    return true;
}
