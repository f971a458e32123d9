#pragma once
// The chart as SVG, where Qt Svg is built for the system (it is not in the Windows build):
// CMake compiles ChartSvg.cpp or, without Qt Svg, ChartSvgMissing.cpp.

class DeviationChart;
class QIODevice;

// Whether the chart can be saved as SVG at all; the save dialog offers SVG only then.
bool ChartSvgAvailable();
// Paints the chart at its size on screen into `device` as SVG, its name as the title and its
// description as the description; false when the painting could not be done.
bool PaintChartSvg(const DeviationChart &chart, QIODevice *device);
