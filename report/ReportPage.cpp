#include "report/ReportPage.h"

#include "chart/DeviationChart.h"
#include "report/ResultFormats.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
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

// The chart needs this much height to be read; below it the page is drawn smaller.
constexpr qreal MinChartHeight = 160;

// Lays the page out in a `width` × `height` area and draws it when `painter` is given.
// Returns the height the page needs, the chart at its least.
qreal layOut(const ResultSheet &sheet, QPainter *painter, qreal width, qreal height) {
    qreal y = 0;
    const QFont titleFont = pageFont(24, true);
    if (painter)
        painter->setPen(Accent);
    y += paragraph(painter, ReportTitle, titleFont, width, y) + 6;
    if (painter)
        painter->fillRect(QRectF(0, y, width, 1.5), Accent);
    y += 14;

    const QFont text = pageFont(14);
    const QFont textBold = pageFont(14, true);
    if (painter)
        painter->setPen(Ink);
    const QFontMetricsF textMetrics(text);
    QList<std::pair<QString, QString>> facts;
    for (const auto &[key, value] : sheet.headerFacts())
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
    y += 14;

    // The answer first, in large type: the lab's final line when there is one, the
    // calculation's result line otherwise, which stays in the results table either way.
    if (const QString headline = sheet.headline(); !headline.isEmpty()) {
        if (painter)
            painter->setPen(Accent);
        y += paragraph(painter, headline, pageFont(19, true), width, y) + 18;
        if (painter)
            painter->setPen(Ink);
    }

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

void PaintReport(const ResultSheet &sheet, QPainter &painter, const QRectF &page) {
    const QPaintDevice *device = painter.device();
    const qreal deviceScale = device ? device->logicalDpiX() / UnitsPerInch : 1.0;
    qreal width = page.width() / deviceScale;
    qreal height = page.height() / deviceScale;
    // A page that would run past its foot is drawn smaller as a whole, as large as still
    // fits. Drawn smaller, the page is wider in its own units and long texts wrap into fewer
    // lines, so the size is searched for: halved until the page fits, then narrowed down
    // between the last size too large and the first that fits.
    const auto fits = [&](qreal shrink) {
        return layOut(sheet, nullptr, width / shrink, height / shrink) <= height / shrink + 0.5;
    };
    qreal shrink = 1;
    if (!fits(shrink)) {
        qreal tooLarge = 1;
        do {
            tooLarge = shrink;
            shrink /= 2;
        } while (shrink > 1.0 / 1024 && !fits(shrink));
        for (int step = 0; step < 8; ++step) {
            const qreal middle = std::sqrt(shrink * tooLarge);
            (fits(middle) ? shrink : tooLarge) = middle;
        }
    }
    const qreal scale = deviceScale * shrink;
    width = page.width() / scale;
    height = page.height() / scale;
    painter.save();
    painter.translate(page.topLeft());
    painter.scale(scale, scale);
    painter.setPen(Ink);
    layOut(sheet, &painter, width, height);

    const QFont footer = pageFont(11);
    painter.setFont(footer);
    painter.setPen(Quiet);
    painter.drawText(QRectF(0, height - FooterHeight, width, FooterHeight),
                     Qt::AlignLeft | Qt::AlignBottom,
                     QStringLiteral("Mirelo — расчёт погрешностей прямых измерений"));
    painter.drawText(QRectF(0, height - FooterHeight, width, FooterHeight),
                     Qt::AlignRight | Qt::AlignBottom, ReportDateText(sheet.created));
    painter.restore();
}
