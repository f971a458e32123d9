#include "report/ResultFormats.h"

#include "calc/Calculation.h"
#include "chart/DeviationChart.h"
#include "report/ReportPage.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>

namespace {

// Escaped for HTML; a run of spaces stays as wide as in the window.
QString html(const QString &text) {
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QStringLiteral("  "), QStringLiteral(" &nbsp;"));
    return escaped;
}

QString cell(const char *tag, const QString &text) {
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), html(text));
}

// The readings, the results (after the probability, when `probability`) and the result line.
QString tables(const ResultSheet &sheet, bool probability) {
    const QString open = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
                                        "style=\"border-collapse:collapse\">\n");
    QString out = open + QStringLiteral("<tr>");
    for (const QString &header : sheet.headers)
        out += cell("th", header);
    out += QStringLiteral("</tr>\n");
    for (const ResultSheet::Reading &r : sheet.readings) {
        out += QStringLiteral("<tr>") + cell("td", r.number) + cell("td", r.value) +
               cell("td", r.deviation) + QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n");
    const auto results = sheet.shownResults();
    if (!results.isEmpty()) {
        out += QStringLiteral("<p></p>\n") + open;
        if (probability)
            out += QStringLiteral("<tr>") + cell("td", ProbabilityKey) +
                   cell("td", sheet.probability) + QStringLiteral("</tr>\n");
        for (const auto &[key, value] : results)
            out += QStringLiteral("<tr>") + cell("td", key) + cell("td", value) +
                   QStringLiteral("</tr>\n");
        out += QStringLiteral("</table>\n");
    }
    if (!sheet.resultLine.isEmpty())
        out += QStringLiteral("<p><b>") + html(sheet.resultLine) + QStringLiteral("</b></p>\n");
    return out;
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
// below them when there is one, so that the report states the result once.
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
    if (!sheet.caption.isEmpty())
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

QString csvField(const QString &text) {
    static const QString special = QStringLiteral(";\"\r\n");
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return special.contains(c); }))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString csvLine(const QStringList &fields) {
    QStringList quoted;
    for (const QString &field : fields)
        quoted << csvField(field);
    return quoted.join(u';') + QStringLiteral("\r\n");
}

} // namespace

QString ReportDateText(const QDateTime &time) {
    return time.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString ResultRowsText(const ResultSheet &sheet) {
    QString out;
    for (const auto &[key, value] : sheet.shownResults())
        out += key + u'\t' + value + u'\n';
    return out;
}

QString ResultText(const ResultSheet &sheet) {
    QString out = sheet.headers.join(u'\t') + u'\n';
    for (const ResultSheet::Reading &r : sheet.readings)
        out += r.number + u'\t' + r.value + u'\t' + r.deviation + u'\n';
    if (!sheet.hasResults())
        return out;
    out += ProbabilityKey + u'\t' + sheet.probability + u'\n' + ResultRowsText(sheet);
    if (!sheet.resultLine.isEmpty())
        out += sheet.resultLine + u'\n';
    return out;
}

QString ResultHtml(const ResultSheet &sheet) {
    return document(ReportTitle, tables(sheet, true));
}

QString ReportHtml(const ResultSheet &sheet) {
    QString body = QStringLiteral("<h1>") + html(ReportTitle) + QStringLiteral("</h1>\n<p>");
    body += html(QStringLiteral("Дата и время: ") + ReportDateText(sheet.created)) +
            QStringLiteral("<br>\n");
    body +=
        html(ProbabilityKey + QStringLiteral(": ") + sheet.probability) + QStringLiteral("<br>\n");
    body += html(QStringLiteral("Число опытов: ") + QString::number(sheet.readings.size())) +
            QStringLiteral("</p>\n");
    body += reportTables(sheet);
    if (!sheet.caption.isEmpty())
        body += QStringLiteral("<h2>") + html(sheet.caption) + QStringLiteral("</h2>\n");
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
    QString out = csvLine({ReportTitle});
    out += csvLine({QStringLiteral("Дата и время"), ReportDateText(sheet.created)});
    out += csvLine({ProbabilityKey, sheet.probability});
    out += csvLine({QStringLiteral("Число опытов"), QString::number(sheet.readings.size())});
    out += QStringLiteral("\r\n") + csvLine(sheet.headers);
    for (const ResultSheet::Reading &r : sheet.readings)
        out += csvLine({r.number, r.value, r.deviation});
    const auto results = sheet.shownResults();
    if (!results.isEmpty()) {
        out += QStringLiteral("\r\n");
        for (const auto &[key, value] : results)
            out += csvLine({key, value});
    }
    if (!sheet.resultLine.isEmpty())
        out += QStringLiteral("\r\n") + csvLine({sheet.resultLine});
    return out;
}
