#pragma once
// One calculation as it leaves the program: the command line's text, TSV and JSON, and the
// window's clipboard text and CSV, all built from the same record and the same list of
// fields, so that every format holds the same readings and results.
//
// The fields are those of calc/Fields.h. Each writer takes further fields after the
// calculation's (`extra`: a lab result's): the formats for people leave out one that has no
// text, TSV and JSON write every one, so that their keys do not depend on what was given.

#include "calc/Fields.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The reading table's column titles, as the window shows them and in ASCII.
inline const QStringList ReadingTitles{QStringLiteral("№ опыта"), QStringLiteral("х"),
                                       QStringLiteral("x - <x>")};
inline const QStringList ReadingColumns{QStringLiteral("n"), QStringLiteral("x"),
                                        QStringLiteral("deviation")};
// The result list's title row.
inline const QStringList ResultTitles{QStringLiteral("Параметр"), QStringLiteral("Значение")};
inline const QStringList ResultColumns{QStringLiteral("quantity"), QStringLiteral("value"),
                                       QStringLiteral("label")};

// The window's table of one calculation as blocks of cells: the readings under their titles
// (three columns), an empty row, then the probability and the results that have a value under
// the result list's titles (two columns). Nothing after the readings when nothing was
// calculated beyond them. Then, after an empty row, `extra` as label and text, a row each;
// a field of several lines after one more empty row, its label and a row a line.
QList<QStringList> ResultTable(const CalculationRecord &record,
                               const QList<ResultField> &extra = {});

// The command line's text: "key: value" lines, the deviations, the result line; then, after
// an empty line, "label: text" of `extra` and a field of several lines under "label:".
QString ResultsText(const CalculationRecord &record, const QList<ResultField> &extra = {});
// Tab-separated, ASCII titles: "n, x, deviation" and a row per reading; an empty line;
// "quantity, value, label" and a row per result, then per field of `extra` (a field of
// several lines is left out). Values are the window's texts.
QString ResultsTsv(const CalculationRecord &record, const QList<ResultField> &extra = {});
// One JSON object, keys in ASCII: each quantity as a number beside its text ("mean" and
// "mean_text"), the readings as an array. A number is the shortest text that reads back as
// the same double; one beyond the double range, or not reached, is null (its text too, when
// not reached). The fields of `extra` follow, a field of several lines as an array of them.
QString ResultsJson(const CalculationRecord &record, const QList<ResultField> &extra = {});
// The window's table joined by tabs, one line a row: what the clipboard's text holds.
QString ResultTableText(const CalculationRecord &record, const QList<ResultField> &extra = {});

// The report as CSV for spreadsheets with Russian settings: the header's fields (the title
// alone, then label and text), then the table's blocks with `extra`, ';' between fields,
// CRLF lines.
QString ResultsCsv(const QList<ResultField> &header, const CalculationRecord &record,
                   const QList<ResultField> &extra = {});
// A field as a spreadsheet reads it back unchanged: quoted when it holds ';', ',', '"' or a
// line break (a comma would split a decimal where the reader also takes it for a separator);
// a text that a spreadsheet would take for a formula gets a leading apostrophe.
QString CsvField(const QString &text);
QString CsvLine(const QStringList &fields);

// The text as a JSON string: quotes, backslashes and control characters escaped, and half a
// surrogate pair (which UTF-8 cannot hold) as its \u escape.
QString JsonString(const QString &text);
// The number as JSON writes it: the shortest text that reads back as the same double ("-0.0"
// for a negative zero), "null" for a value that is not finite.
QString JsonNumber(double value);
