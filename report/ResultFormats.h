#pragma once
// The sheet as text: tab-separated for the clipboard, HTML for a spreadsheet or a word
// processor (and the saved report), semicolon-separated CSV for Russian spreadsheets. Each
// holds the readings with their deviations and the results that have a value. The plain
// texts come from calc/ResultWriter.h, the one writer the command line uses too.

#include "report/ResultSheet.h"
#include "report/WorkSheet.h"

#include <QString>

inline const QString &ProbabilityKey = ProbabilityLabel;

// Lines "key\tvalue" of the results that have a value, each ending in a newline.
QString ResultRowsText(const ResultSheet &sheet);
// The record's table (ResultTable): the readings under their titles, an empty line, then the
// probability and the results under the result list's titles.
QString ResultText(const ResultSheet &sheet);
// A small HTML document holding the same table as one rectangular table, a value a cell, no
// merged cells, so that a spreadsheet pastes it cell by cell; a lab result's solution follows
// the table as paragraphs.
QString ResultHtml(const ResultSheet &sheet);
// The saved report as one HTML document: title, date, probability, number of readings, the
// tables, the caption and the chart as an embedded PNG.
QString ReportHtml(const ResultSheet &sheet);
// The report's texts as CSV (ResultsCsv).
QString ResultCsv(const ResultSheet &sheet);

// A whole work, for the clipboard: its table as text (WorkTableText), and as HTML the header
// and each quantity's table under its name, a measured one's solution as paragraphs after it.
QString WorkText(const WorkSheet &sheet);
QString WorkHtml(const WorkSheet &sheet);
// The saved report of a whole work as one HTML document: title, header, then each quantity
// in a section that paper does not split.
QString WorkReportHtml(const WorkSheet &sheet);
// The work as CSV (WorkCsv).
QString WorkReportCsv(const WorkSheet &sheet);
