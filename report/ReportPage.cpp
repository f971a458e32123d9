#include "report/ReportPage.h"

#include "chart/DeviationChart.h"
#include "report/ResultFormats.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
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
const QColor Quiet(110, 110, 110);

QFont pageFont(int pixelSize, bool bold = false) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// A grid of texts; the first row a header when `header`. Column widths fit the widest text.
struct Table {
    QList<QStringList> rows;
    bool header = false;
    QList<Qt::Alignment> alignment;
    qreal minColumn = 0;
    // The last column takes what is left up to this width.
    qreal stretchTo = 0;

    QList<qreal> widths(const QFontMetricsF &plain, const QFontMetricsF &bold) const {
        QList<qreal> result;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QFontMetricsF &metrics = header && r == 0 ? bold : plain;
            for (qsizetype c = 0; c < rows[r].size(); ++c) {
                if (result.size() <= c)
                    result.append(0);
                result[c] = std::max(
                    {result[c], minColumn, metrics.horizontalAdvance(rows[r][c]) + 2 * CellPadX});
            }
        }
        const qreal total = std::accumulate(result.begin(), result.end(), 0.0);
        if (!result.isEmpty() && total < stretchTo)
            result.last() += stretchTo - total;
        return result;
    }
    qreal width(const QFontMetricsF &plain, const QFontMetricsF &bold) const {
        const QList<qreal> w = widths(plain, bold);
        return std::accumulate(w.begin(), w.end(), 0.0);
    }
    qreal height() const { return RowHeight * static_cast<qreal>(rows.size()); }

    void paint(QPainter &painter, QPointF topLeft, const QFont &plain, const QFont &bold) const {
        const QList<qreal> w = widths(QFontMetricsF(plain), QFontMetricsF(bold));
        const qreal total = std::accumulate(w.begin(), w.end(), 0.0);
        if (header)
            painter.fillRect(QRectF(topLeft, QSizeF(total, RowHeight)), HeaderFill);
        for (qsizetype r = 0; r < rows.size(); ++r) {
            painter.setFont(header && r == 0 ? bold : plain);
            qreal x = topLeft.x();
            const qreal y = topLeft.y() + RowHeight * static_cast<qreal>(r);
            for (qsizetype c = 0; c < rows[r].size(); ++c) {
                const QRectF box(x + CellPadX, y, w[c] - 2 * CellPadX, RowHeight);
                const Qt::Alignment align = header && r == 0       ? Qt::AlignHCenter
                                            : c < alignment.size() ? alignment[c]
                                                                   : Qt::AlignLeft;
                painter.drawText(box, static_cast<int>(align | Qt::AlignVCenter), rows[r][c]);
                x += w[c];
            }
        }
        painter.save();
        painter.setPen(QPen(Rule, 0.75));
        const qreal bottom = topLeft.y() + height();
        for (qsizetype r = 0; r <= rows.size(); ++r) {
            const qreal y = topLeft.y() + RowHeight * static_cast<qreal>(r);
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

qreal heading(QPainter &painter, const QString &text, qreal x, qreal y) {
    painter.setFont(pageFont(15, true));
    painter.setPen(Accent);
    const QFontMetricsF metrics(painter.font());
    painter.drawText(QPointF(x, y + metrics.ascent()), text);
    painter.setPen(Ink);
    return metrics.height() + 6;
}

} // namespace

QImage ChartImage(const DeviationChart &chart, QSize size, qreal ratio) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    chart.paintChart(&painter, QRectF(QPointF(0, 0), size));
    painter.end();
    return image;
}

void PaintReport(const ResultSheet &sheet, QPainter &painter, const QRectF &page) {
    const QPaintDevice *device = painter.device();
    const qreal scale = device ? device->logicalDpiX() / UnitsPerInch : 1.0;
    painter.save();
    painter.translate(page.topLeft());
    painter.scale(scale, scale);
    const qreal width = page.width() / scale;
    const qreal height = page.height() / scale;
    painter.setPen(Ink);
    qreal y = 0;

    const QFont titleFont = pageFont(24, true);
    painter.setFont(titleFont);
    painter.setPen(Accent);
    const QFontMetricsF titleMetrics(titleFont);
    painter.drawText(QPointF(0, titleMetrics.ascent()), ReportTitle);
    y += titleMetrics.height() + 6;
    painter.fillRect(QRectF(0, y, width, 1.5), Accent);
    y += 14;

    const QFont text = pageFont(14);
    const QFont textBold = pageFont(14, true);
    painter.setPen(Ink);
    const QFontMetricsF textMetrics(text);
    const QList<std::pair<QString, QString>> facts{
        {QStringLiteral("Дата и время:"), ReportDateText(sheet.created)},
        {ProbabilityKey + u':', sheet.probability},
        {QStringLiteral("Число опытов:"), QString::number(sheet.readings.size())}};
    qreal factWidth = 0;
    for (const auto &fact : facts)
        factWidth = std::max(factWidth, textMetrics.horizontalAdvance(fact.first));
    for (const auto &[name, value] : facts) {
        painter.setFont(text);
        painter.drawText(QPointF(0, y + textMetrics.ascent()), name);
        painter.setFont(textBold);
        painter.drawText(QPointF(factWidth + 10, y + textMetrics.ascent()), value);
        y += textMetrics.height() + 4;
    }
    y += 14;

    const QFont cellFont = pageFont(13);
    const QFont cellBold = pageFont(13, true);
    const QFontMetricsF cellMetrics(cellFont);
    const QFontMetricsF boldMetrics(cellBold);
    Table readings;
    readings.header = true;
    readings.rows.append(sheet.headers);
    readings.alignment = {Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight};
    readings.minColumn = 76;
    for (const ResultSheet::Reading &r : sheet.readings)
        readings.rows.append({r.number, r.value, r.deviation});
    Table results;
    for (const auto &[key, value] : sheet.shownResults())
        results.rows.append({key, value});

    // Side by side when both fit across the page, else one under the other.
    const qreal readingsWidth = readings.width(cellMetrics, boldMetrics);
    const qreal resultsWidth = results.width(cellMetrics, boldMetrics);
    const bool sideBySide = readingsWidth + TableGap + resultsWidth <= width;
    const qreal resultsX = sideBySide ? readingsWidth + TableGap : 0;
    results.stretchTo = width - resultsX;
    const qreal readingsTop = y + heading(painter, QStringLiteral("Измерения"), 0, y);
    readings.paint(painter, QPointF(0, readingsTop), cellFont, cellBold);
    qreal resultsTop = readingsTop;
    if (!sideBySide)
        resultsTop = readingsTop + readings.height() + TableGap;
    if (!results.rows.isEmpty()) {
        const qreal headingTop = resultsTop - (readingsTop - y);
        heading(painter, QStringLiteral("Результаты расчёта"), resultsX, headingTop);
        results.paint(painter, QPointF(resultsX, resultsTop), cellFont, cellBold);
    }
    y = std::max(readingsTop + readings.height(), resultsTop + results.height()) + 20;

    if (!sheet.caption.isEmpty()) {
        const QFont captionFont = pageFont(19, true);
        const QFontMetricsF captionMetrics(captionFont);
        painter.setFont(captionFont);
        painter.setPen(Accent);
        painter.drawText(QPointF(0, y + captionMetrics.ascent()), sheet.caption);
        painter.setPen(Ink);
        y += captionMetrics.height() + 18;
    }

    if (sheet.hasChart()) {
        y += heading(painter, sheet.chartCaption, 0, y);
        const qreal chartHeight = std::clamp(height - FooterHeight - 12 - y, 0.0, width * 0.62);
        if (chartHeight > 60) {
            const QRectF target(0, y, width, chartHeight);
            sheet.chart->paintChart(&painter, target);
            painter.setPen(QPen(Rule, 0.75));
            painter.drawRect(target);
        }
    }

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
