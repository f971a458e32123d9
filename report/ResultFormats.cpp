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
    "  table, img, h2, section { page-break-inside: avoid; break-inside: avoid; }\n"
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

namespace {

const QString TableOpen = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
                                         "style=\"border-collapse:collapse\">\n");

// Rows as one rectangular table, every row as wide as the widest; the titles as header cells.
QString rectangle(const QList<QStringList> &rows) {
    qsizetype columns = 0;
    for (const QStringList &row : rows)
        columns = std::max(columns, row.size());
    QString table = TableOpen;
    for (const QStringList &row : rows) {
        const bool titles = row == ReadingTitles || row == ResultTitles;
        table += QStringLiteral("<tr>");
        for (qsizetype c = 0; c < columns; ++c)
            table += cell(titles && c < row.size() ? "th" : "td", row.value(c));
        table += QStringLiteral("</tr>\n");
    }
    return table + QStringLiteral("</table>\n");
}

// The record's table with the one-line fields of `extra` as cells, then the fields of several
// lines (the solution) as prose: paragraphs of their own after the table, which a word
// processor keeps out of the table's cells and a spreadsheet pastes a line a row as before.
QString tableAndProse(const CalculationRecord &record, const QList<ResultField> &extra) {
    QList<ResultField> cells;
    QList<ResultField> prose;
    for (const ResultField &field : extra)
        (field.lines.isEmpty() ? cells : prose).append(field);
    QString out = rectangle(ResultTable(record, cells));
    for (const ResultField &field : prose) {
        out += QStringLiteral("<p><b>") + html(field.label) + QStringLiteral("</b></p>\n");
        for (const QString &line : field.lines)
            out += QStringLiteral("<p>") + html(line) + QStringLiteral("</p>\n");
    }
    return out;
}

} // namespace

QString ResultHtml(const ResultSheet &sheet) {
    return document(ReportTitle, tableAndProse(sheet.record, labFields(sheet)));
}

QString WorkText(const WorkSheet &sheet) {
    return WorkTableText(sheet.work, sheet.created);
}

QString WorkHtml(const WorkSheet &sheet) {
    QList<QStringList> header;
    for (const auto &[key, value] : sheet.headerFacts())
        header.append({key, value});
    QString body = QStringLiteral("<p><b>") + html(WorkReportTitle) + QStringLiteral("</b></p>\n") +
                   rectangle(header);
    for (const WorkSheet::Part &part : sheet.parts) {
        const QuantitySection &section = part.section;
        body += QStringLiteral("<p><b>") + html(section.title()) + QStringLiteral("</b></p>\n");
        if (section.lab) {
            body += tableAndProse(section.record, LabResults(*section.lab));
            continue;
        }
        // The fields as cells, the terms after the formula; the solution as prose.
        QList<QStringList> rows;
        QString prose;
        for (const ResultField &field : section.fields) {
            if (!field.lines.isEmpty()) {
                prose +=
                    QStringLiteral("<p><b>") + html(field.label) + QStringLiteral("</b></p>\n");
                for (const QString &line : field.lines)
                    prose += QStringLiteral("<p>") + html(line) + QStringLiteral("</p>\n");
                continue;
            }
            rows.append({field.label, field.text});
            if (field.name == Field::IndirectFormula.key && !section.terms.isEmpty())
                rows += QList<QStringList>{{}} + section.terms + QList<QStringList>{{}};
        }
        if (!rows.isEmpty())
            body += rectangle(rows);
        if (!section.reached())
            body += QStringLiteral("<p>") + html(section.line.text) + QStringLiteral("</p>\n");
        body += prose;
    }
    return document(WorkReportTitle, body);
}

namespace {

// The header's facts, a line each.
QString factsHtml(const QList<std::pair<QString, QString>> &header) {
    QStringList facts;
    for (const auto &[key, value] : header)
        facts << html(key + QStringLiteral(": ") + value);
    return QStringLiteral("<p>") + facts.join(QStringLiteral("<br>\n")) + QStringLiteral("</p>\n");
}

// One calculation in the saved report: its headline, its tables, the lab result and the
// worked solution, their headings at `level`.
QString resultsHtml(const ResultSheet &sheet, int level) {
    const QString open = QStringLiteral("<h%1>").arg(level);
    const QString close = QStringLiteral("</h%1>\n").arg(level);
    QString body;
    if (const QString headline = sheet.headline(); !headline.isEmpty())
        body += open + html(headline) + close;
    body += reportTables(sheet);
    if (sheet.lab) {
        body += QStringLiteral("<p>");
        for (const auto &[key, value] : sheet.labDetails())
            body += html(key + QStringLiteral(": ") + value) + QStringLiteral("<br>\n");
        body += QStringLiteral("</p>\n") + open + html(SolutionTitle) + close;
        for (const QString &line : sheet.lab->solution)
            body += QStringLiteral("<p>") + html(line) + QStringLiteral("</p>\n");
    }
    return body;
}

} // namespace

QString ReportHtml(const ResultSheet &sheet) {
    QString body = QStringLiteral("<h1>") + html(ReportTitle) + QStringLiteral("</h1>\n") +
                   factsHtml(sheet.headerFacts()) + resultsHtml(sheet, 2);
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

QString WorkReportHtml(const WorkSheet &sheet) {
    QString body = QStringLiteral("<h1>") + html(WorkReportTitle) + QStringLiteral("</h1>\n") +
                   factsHtml(sheet.headerFacts());
    for (const WorkSheet::Part &part : sheet.parts) {
        const QuantitySection &section = part.section;
        body +=
            QStringLiteral("<section>\n<h2>") + html(section.title()) + QStringLiteral("</h2>\n");
        if (part.sheet) {
            body += resultsHtml(*part.sheet, 3) + QStringLiteral("</section>\n");
            continue;
        }
        if (section.reached())
            body += QStringLiteral("<h3>") +
                    html(Field::Final.label + QStringLiteral(": ") + section.line.text) +
                    QStringLiteral("</h3>\n");
        for (const ResultField &field : section.fields) {
            if (field.name == Field::Final.key)
                continue;
            if (!field.lines.isEmpty()) {
                body += QStringLiteral("<h3>") + html(field.label) + QStringLiteral("</h3>\n");
                for (const QString &line : field.lines)
                    body += QStringLiteral("<p>") + html(line) + QStringLiteral("</p>\n");
                continue;
            }
            body += QStringLiteral("<p>") + html(field.label + QStringLiteral(": ") + field.text) +
                    QStringLiteral("</p>\n");
            if (field.name == Field::IndirectFormula.key && !section.terms.isEmpty()) {
                body +=
                    QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n");
                for (qsizetype r = 0; r < section.terms.size(); ++r) {
                    body += QStringLiteral("<tr>");
                    for (const QString &text : section.terms.at(r))
                        body += cell(r == 0 ? "th" : "td", text);
                    body += QStringLiteral("</tr>\n");
                }
                body += QStringLiteral("</table>\n");
            }
        }
        if (!section.reached())
            body += QStringLiteral("<p>") + html(section.line.text) + QStringLiteral("</p>\n");
        body += QStringLiteral("</section>\n");
    }
    return document(WorkReportTitle, body, ReportStyle);
}

QString WorkReportCsv(const WorkSheet &sheet) {
    return WorkCsv(sheet.work, sheet.created);
}
