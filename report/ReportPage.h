#pragma once
// The one-page report drawn with a painter: the same page goes to a PDF file and to a printer.

#include "chart/DeviationChart.h"
#include "report/ResultSheet.h"
#include "report/WorkSheet.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>

class QPagedPaintDevice;
class QPainter;

// Draws the report into `page`, given in the painter's device coordinates; the page's units
// are taken from the device's resolution, so that it reads the same on any device. The chart
// is drawn in its print colours; text too wide for the page wraps, and a page too long for
// its height is drawn smaller, so nothing is cut off.
void PaintReport(const ResultSheet &sheet, QPainter &painter, const QRectF &page);

// Where a work's quantity stands: its index in the sheet's parts, its top in the page's units
// and the scale it is drawn at (1 unless it is taller than a page).
struct ReportPlace {
    qsizetype part = 0;
    qreal top = 0;
    qreal shrink = 1;
};

// The work's report on as many pages as it takes, each `page` in the device's coordinates:
// the header on the first, then the quantities in order, one that does not fit in what is
// left of a page moved whole to the next; one taller than a page alone on its page, drawn
// smaller. Every page has the footer with its number. False when the device refuses a page.
bool PaintWorkReport(const WorkSheet &sheet, QPainter &painter, QPagedPaintDevice &device,
                     const QRectF &page);
// The pages PaintWorkReport draws, each a list of the quantities on it.
QList<QList<ReportPlace>> WorkReportPages(const WorkSheet &sheet, QPainter &painter,
                                          const QSizeF &page);

// The chart laid out for `size` and drawn at `ratio` device pixels per unit.
QImage ChartImage(const DeviationChart &chart, QSize size, qreal ratio, ChartPalette palette);
