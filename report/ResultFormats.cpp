#include "report/ResultFormats.h"

#include "calc/Calculation.h"
#include "chart/DeviationChart.h"
#include "report/ReportPage.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>

namespace {

// Escaped for HTML; a run of spaces stays as wide as in the window: every space after the
// first of a run is a no-break space, which neither a browser nor a spreadsheet folds.
QString html(const QString &text) {
    const QString escaped = text.toHtmlEscaped();
    QString out;
    out.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == u' ' && i > 0 && escaped[i - 1] == u' ')
            out += QStringLiteral("&nbsp;");
        else
            out += escaped[i];
    }
    return out;
}

QString cell(const char *tag, const QString &text) {
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), html(text));
}

QString document(const QString &title, const QString &body, const QString &style = QString()) {
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<title>%1</title>\n%3</head>\n<body>\n%2</body>\n</html>\n")
        .arg(html(title), body, style);
}

// The saved report on screen and on paper: long readings wrap instead of running past the
// edge, the chart shrinks to the page, and a table or the chart is not split across pages.
const QString ReportStyle = QStringLiteral(
    "<style>\n"
    "body { font-family: \"Liberation Sans\", Arial, sans-serif; color: #000; background: #fff; }\n"
    "h1 { color: #000080; }\n"
    "table { border-collapse: collapse; max-width: 100%; }\n"
    "td, th { overflow-wrap: anywhere; word-break: break-word; }\n"
    "img { max-width: 100%; height: auto; }\n"
    "@page { size: A4; margin: 15mm 15mm 15mm 18mm; }\n"
    "@media print {\n"
    "  body { margin: 0; font-size: 11pt; }\n"
    "  h1 { font-size: 16pt; }\n"
    "  h2 { font-size: 13pt; }\n"
    "  h3 { font-size: 12pt; }\n"
    "  table, img, h2 { page-break-inside: avoid; break-inside: avoid; }\n"
    "  h3 { page-break-after: avoid; break-after: avoid; }\n"
    "}\n"
    "</style>\n");

// The report's tables: the readings, then the results; the result row is left to the caption
// when that is the headline above them, so that the report states the result once.
QString reportTables(const ResultSheet &sheet) {
    const QString open =
        QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n");
    QString out = open + QStringLiteral("<tr>");
    for (const QString &header : sheet.headers)
        out += cell("th", header);
    out += QStringLiteral("</tr>\n");
    for (const ResultSheet::Reading &r : sheet.readings) {
        out += QStringLiteral("<tr>") + cell("td", r.number) + cell("td", r.value) +
               cell("td", r.deviation) + QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n");
    QList<std::pair<QString, QString>> results = sheet.shownResults();
    if (!sheet.lab && !sheet.caption.isEmpty())
        results.removeIf([](const auto &row) { return row.first == ResultKey::Result; });
    if (!results.isEmpty()) {
        out += QStringLiteral("<p></p>\n") + open;
        for (const auto &[key, value] : results)
            out += QStringLiteral("<tr>") + cell("td", key) + cell("td", value) +
                   QStringLiteral("</tr>\n");
        out += QStringLiteral("</table>\n");
    }
    return out;
}

} // namespace

QString ResultRowsText(const ResultSheet &sheet) {
    QString out;
    for (const auto &[key, value] : sheet.shownResults())
        out += key + u'\t' + value + u'\n';
    return out;
}

namespace {

// The lab result's fields after the calculation's, in the outputs without a header.
QList<ResultField> labFields(const ResultSheet &sheet) {
    return sheet.lab ? LabFields(*sheet.lab) : QList<ResultField>();
}

} // namespace

QString ResultText(const ResultSheet &sheet) {
    return ResultTableText(sheet.record, labFields(sheet));
}

QString ResultHtml(const ResultSheet &sheet) {
    // The solution is prose: paragraphs of their own after the table, which a word processor
    // keeps out of the table's cells and a spreadsheet pastes a line a row as before.
    QList<ResultField> cells;
    QList<ResultField> prose;
    for (const ResultField &field : labFields(sheet))
        (field.lines.isEmpty() ? cells : prose).append(field);
    const QList<QStringList> rows = ResultTable(sheet.record, cells);
    qsizetype columns = 0;
    for (const QStringList &row : rows)
        columns = std::max(columns, row.size());
    QString table = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
                                   "style=\"border-collapse:collapse\">\n");
    for (const QStringList &row : rows) {
        // The titles as header cells; every row as wide as the widest, so that the table is a
        // rectangle.
        const bool titles = row == ReadingTitles || row == ResultTitles;
        table += QStringLiteral("<tr>");
        for (qsizetype c = 0; c < columns; ++c)
            table += cell(titles && c < row.size() ? "th" : "td", row.value(c));
        table += QStringLiteral("</tr>\n");
    }
    table += QStringLiteral("</table>\n");
    for (const ResultField &field : prose) {
        table += QStringLiteral("<p><b>") + html(field.label) + QStringLiteral("</b></p>\n");
        for (const QString &line : field.lines)
            table += QStringLiteral("<p>") + html(line) + QStringLiteral("</p>\n");
    }
    return document(ReportTitle, table);
}

QString ReportHtml(const ResultSheet &sheet) {
    QString body = QStringLiteral("<h1>") + html(ReportTitle) + QStringLiteral("</h1>\n<p>");
    QStringList facts;
    for (const auto &[key, value] : sheet.headerFacts())
        facts << html(key + QStringLiteral(": ") + value);
    body += facts.join(QStringLiteral("<br>\n")) + QStringLiteral("</p>\n");
    if (const QString headline = sheet.headline(); !headline.isEmpty())
        body += QStringLiteral("<h2>") + html(headline) + QStringLiteral("</h2>\n");
    body += reportTables(sheet);
    if (sheet.lab) {
        body += QStringLiteral("<p>");
        for (const auto &[key, value] : sheet.labDetails())
            body += html(key + QStringLiteral(": ") + value) + QStringLiteral("<br>\n");
        body += QStringLiteral("</p>\n<h2>") + html(SolutionTitle) + QStringLiteral("</h2>\n");
        for (const QString &line : sheet.lab->solution)
            body += QStringLiteral("<p>") + html(line) + QStringLiteral("</p>\n");
    }
    if (sheet.hasChart()) {
        const QImage picture =
            ChartImage(*sheet.chart, sheet.chart->size(), 2, ChartPalette::Print);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        picture.save(&png, "PNG");
        body += QStringLiteral("<h3>") + html(sheet.chartCaption) + QStringLiteral("</h3>\n");
        body += QStringLiteral("<p><img width=\"%1\" height=\"%2\" alt=\"%3\" "
                               "src=\"data:image/png;base64,%4\"></p>\n")
                    .arg(sheet.chart->width())
                    .arg(sheet.chart->height())
                    .arg(html(sheet.chartCaption), QString::fromLatin1(png.data().toBase64()));
    }
    return document(ReportTitle, body, ReportStyle);
}

QString ResultCsv(const ResultSheet &sheet) {
    // The lab result's facts stand in the header.
    return ResultsCsv(ReportHeader(sheet.record, sheet.created, sheet.lab), sheet.record,
                      sheet.lab ? LabResults(*sheet.lab) : QList<ResultField>());
}
