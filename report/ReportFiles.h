#pragma once
// The report and the chart written to files, each through the checked write
// (calc/CheckedWrite.h): the whole file or nothing, a pipe or a device never replaced. A
// failure throws EWriteError with the path and the reason in Russian.

#include "calc/CheckedWrite.h"
#include "report/ResultSheet.h"
#include "report/WorkSheet.h"

#include <QString>

class QImage;

// The one page, A4, with the chart drawn in vector strokes.
void WritePdf(const ResultSheet &sheet, const QString &path);
void WriteHtml(const ResultSheet &sheet, const QString &path);
// UTF-8 with a byte-order mark, by which spreadsheets recognise the encoding.
void WriteCsv(const ResultSheet &sheet, const QString &path);

// A whole work: the PDF on as many A4 pages as it takes (PaintWorkReport), the HTML and CSV
// of WorkReportHtml and WorkReportCsv.
void WritePdf(const WorkSheet &sheet, const QString &path);
void WriteHtml(const WorkSheet &sheet, const QString &path);
void WriteCsv(const WorkSheet &sheet, const QString &path);

// The chart at its size on screen: PNG at twice its pixels, SVG in vector strokes.
void WriteChartPng(const DeviationChart &chart, const QString &path);
void WriteChartSvg(const DeviationChart &chart, const QString &path);

// Any picture as PNG, such as the window's snapshot.
void WritePng(const QImage &image, const QString &path);
