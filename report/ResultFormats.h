#pragma once
// The sheet as text: tab-separated for the clipboard, HTML for a word processor (and the saved
// report), semicolon-separated CSV for Russian spreadsheets. Each holds the readings with
// their deviations, the results that have a value and the result line.

#include "report/ResultSheet.h"

#include <QString>

inline const QString ProbabilityKey = QStringLiteral("Доверительная вероятность");

// Lines "key\tvalue" of the results that have a value, each ending in a newline.
QString ResultRowsText(const ResultSheet &sheet);
// Header and readings, then (once something is calculated) the probability, the results and
// the result line: the same lines as the command line's TSV, and the result line.
QString ResultText(const ResultSheet &sheet);
// A small HTML document: the readings table, the results table and the result line.
QString ResultHtml(const ResultSheet &sheet);
// The saved report as one HTML document: title, date, probability, number of readings, the
// tables, the caption and the chart as an embedded PNG.
QString ReportHtml(const ResultSheet &sheet);
// The report's texts as CSV: ';' between fields, CRLF lines, a field quoted when it holds
// ';', '"' or a line break.
QString ResultCsv(const ResultSheet &sheet);
// The date and time as the report writes them: "16.12.2026 16:40".
QString ReportDateText(const QDateTime &time);
