/*
 * Renders the chart as SVG into the caller's device. Size and view box both equal the chart's
 * size, so one SVG unit is one screen pixel.
 */
#include "report/ChartSvg.h"

#include "chart/DeviationChart.h"

#include <QPainter>
#include <QSvgGenerator>

bool ChartSvgAvailable() {
    return true;
}

bool PaintChartSvg(const DeviationChart &chart, QIODevice *device) {
    QSvgGenerator svg;
    svg.setOutputDevice(device);
    svg.setSize(chart.size());
    svg.setViewBox(QRect(QPoint(0, 0), chart.size()));
    svg.setResolution(96);
    // Written into the file as they are: "<x>" would end the element.
    svg.setTitle(chart.accessibleName().toHtmlEscaped());
    svg.setDescription(chart.accessibleDescription().toHtmlEscaped());
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    chart.paintChart(&painter, QRectF(QPointF(0, 0), chart.size()));
    // Success is decided by end(), after the whole chart has been painted.
    return painter.end();
}
