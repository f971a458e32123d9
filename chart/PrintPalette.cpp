/*
 * Builds series pens: on screen solid in the given colour, on paper in the darkened opaque colour,
 * its dashes chosen by the index modulo 3.
 */
#include "chart/PrintPalette.h"

#include <cmath>

namespace {

// The contrast of a colour against white, as WCAG measures it.
qreal contrastOnWhite(const QColor &color) {
    const auto linear = [](qreal c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const qreal luminance = 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
                            0.0722 * linear(color.blueF());
    // Black gives 1.05 / 0.05 = 21 and white 1.05 / 1.05 = 1.
    return 1.05 / (luminance + 0.05);
}

} // namespace

QColor printColor(QColor color) {
    color.setAlpha(255);
    while (contrastOnWhite(color) < 4.5)
        color = color.darker(110);
    return color;
}

QPen seriesPen(const QColor &color, qsizetype index, ChartPalette palette, qreal width) {
    if (palette == ChartPalette::Screen)
        return QPen(color, width, Qt::SolidLine, Qt::SquareCap);
    QPen pen(printColor(color), width, Qt::SolidLine, Qt::FlatCap);
    // Indices 0, 3, 6 stay solid; 1, 4 get long dashes; 2, 5 get short dots.
    if (index % 3 == 1)
        pen.setDashPattern({4, 2});
    else if (index % 3 == 2)
        pen.setDashPattern({1, 2});
    return pen;
}
