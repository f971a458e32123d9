#pragma once
// The one-page report drawn with a painter: the same page goes to a PDF file and to a printer.

#include "chart/DeviationChart.h"
#include "report/ResultSheet.h"

#include <QImage>
#include <QRectF>
#include <QSize>

class QPainter;

// Draws the report into `page`, given in the painter's device coordinates; the page's units
// are taken from the device's resolution, so that it reads the same on any device. The chart
// is drawn in its print colours; text too wide for the page wraps, and a page too long for
// its height is drawn smaller, so nothing is cut off.
void PaintReport(const ResultSheet &sheet, QPainter &painter, const QRectF &page);

// The chart laid out for `size` and drawn at `ratio` device pixels per unit.
QImage ChartImage(const DeviationChart &chart, QSize size, qreal ratio, ChartPalette palette);
