/*
 * Without SVG support, SVG is never offered and painting always reports failure.
 */
#include "report/ChartSvg.h"

bool ChartSvgAvailable() {
    return false;
}

bool PaintChartSvg(const DeviationChart &, QIODevice *) {
    return false;
}
