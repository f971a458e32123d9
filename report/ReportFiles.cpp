/*
 * Turns result sheets, work sheets and charts into file contents and hands each one to
 * WriteChecked. HTML and CSV go as finished byte arrays. PDF, PNG and SVG go as callbacks that
 * write into the device WriteChecked supplies and return false on failure. Both PDF writers share
 * one A4 setup in writePdf, where a page painter draws into a rectangle sized in the writer's
 * device pixels.
 */
#include "report/ReportFiles.h"

#include "chart/DeviationChart.h"
#include "report/ChartSvg.h"
#include "report/ReportPage.h"
#include "report/ResultFormats.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <functional>

namespace {

QByteArray utf8(const QString &text, bool byteOrderMark) {
    QByteArray bytes = text.toUtf8();
    // Only the CSV writers pass true.
    if (byteOrderMark)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

// Encoded into the checked write's memory, where the encoder never meets a failed write
// (which libpng would report in English on standard error).
bool writePng(QIODevice &device, const QImage &image) {
    return image.save(&device, "PNG");
}

// An A4 PDF titled `title`, its pages drawn by `paint` into the page's rectangle.
void writePdf(const QString &path, const QString &title,
              const std::function<bool(QPainter &, QPdfWriter &, const QRectF &)> &paint) {
    WriteChecked(path, [&](QIODevice &file) {
        QPdfWriter pdf(&file);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Mirelo"));
        // The resolution is 1200 dots per inch. The paintRectPixels call below must use the same
        // resolution to get the page rectangle in the writer's device units.
        pdf.setResolution(1200);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(18, 15, 15, 15), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&pdf))
            return false;
        const bool painted = paint(
            painter, pdf, QRectF(QPointF(0, 0), pdf.pageLayout().paintRectPixels(1200).size()));
        // end() runs even when painting failed, and both must succeed for the write to count.
        return painter.end() && painted;
    });
}

} // namespace

void WritePdf(const ResultSheet &sheet, const QString &path) {
    writePdf(path, ReportTitle, [&](QPainter &painter, QPdfWriter &, const QRectF &page) {
        // The single-page painter reports no failure, so only the painter's begin and end can fail
        // this PDF.
        PaintReport(sheet, painter, page);
        return true;
    });
}

void WritePdf(const WorkSheet &sheet, const QString &path) {
    writePdf(path, WorkReportTitle, [&](QPainter &painter, QPdfWriter &pdf, const QRectF &page) {
        return PaintWorkReport(sheet, painter, pdf, page);
    });
}

void WriteHtml(const WorkSheet &sheet, const QString &path) {
    WriteChecked(path, utf8(WorkReportHtml(sheet), false));
}

void WriteCsv(const WorkSheet &sheet, const QString &path) {
    WriteChecked(path, utf8(WorkReportCsv(sheet), true));
}

void WriteHtml(const ResultSheet &sheet, const QString &path) {
    WriteChecked(path, utf8(ReportHtml(sheet), false));
}

void WriteCsv(const ResultSheet &sheet, const QString &path) {
    WriteChecked(path, utf8(ResultCsv(sheet), true));
}

void WriteChartPng(const DeviationChart &chart, const QString &path) {
    WriteChecked(path, [&](QIODevice &file) {
        // Rendered at device pixel ratio 2, so the PNG has twice the chart's width and height in
        // pixels.
        return writePng(file, ChartImage(chart, chart.size(), 2, ChartPalette::Screen));
    });
}

void WriteChartSvg(const DeviationChart &chart, const QString &path) {
    WriteChecked(path, [&](QIODevice &file) { return PaintChartSvg(chart, &file); });
}

void WritePng(const QImage &image, const QString &path) {
    WriteChecked(path, [&](QIODevice &file) { return writePng(file, image); });
}
