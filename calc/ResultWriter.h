#pragma once
// One calculation as it leaves the program: the command line's text, TSV and JSON, and the
// window's clipboard text and CSV, all built from the same record and the same list of
// fields, so that every format holds the same readings and results.
//
// A new result is one more entry of ResultFields(); every format then carries it.

#include "calc/Calculation.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A calculation with what it was computed from: the reading texts as they stood in the table
// and the probability's text ("0,90").
struct CalculationRecord {
    QStringList readings;
    QString probability;
    Calculation calculation;
};

// One quantity of the results.
struct ResultField {
    // ASCII, for the machine formats: "mean", "standard_error".
    QString name;
    // As the window names it: the result list's key.
    QString label;
    // The window's text; empty when the calculation did not reach it.
    QString text;
    // The number behind the text; none for a text without one (the result line) or when not
    // reached.
    std::optional<double> value;
};

// The reading table's column titles, as the window shows them and in ASCII.
inline const QStringList ReadingTitles{QStringLiteral("№ опыта"), QStringLiteral("х"),
                                       QStringLiteral("x - <x>")};
inline const QStringList ReadingColumns{QStringLiteral("n"), QStringLiteral("x"),
                                        QStringLiteral("deviation")};
// The result list's title row.
inline const QStringList ResultTitles{QStringLiteral("Параметр"), QStringLiteral("Значение")};
inline const QStringList ResultColumns{QStringLiteral("quantity"), QStringLiteral("value"),
                                       QStringLiteral("label")};
inline const QString ProbabilityLabel = QStringLiteral("Доверительная вероятность");
inline const QString ReportTitle = QStringLiteral("Расчёт погрешности прямого измерения");

// The probability, then the result list's rows in its order.
QList<ResultField> ResultFields(const CalculationRecord &record);
// The fields that have a text.
QList<ResultField> ReachedFields(const CalculationRecord &record);

// The window's table of one calculation as blocks of cells: the readings under their titles
// (three columns), an empty row, then the probability and the results that have a value under
// the result list's titles (two columns). Nothing after the readings when nothing was
// calculated beyond them.
QList<QStringList> ResultTable(const CalculationRecord &record);

// The command line's text: "key: value" lines, the deviations, the result line.
QString ResultsText(const CalculationRecord &record);
// Tab-separated, ASCII titles: "n, x, deviation" and a row per reading; an empty line;
// "quantity, value, label" and a row per result. Values are the window's texts.
QString ResultsTsv(const CalculationRecord &record);
// One JSON object, keys in ASCII: each quantity as a number beside its text ("mean" and
// "mean_text"), the readings as an array. A number is the shortest text that reads back as
// the same double; one beyond the double range, or not reached, is null (its text too, when
// not reached).
QString ResultsJson(const CalculationRecord &record);
// The window's table joined by tabs, one line a row: what the clipboard's text holds.
QString ResultTableText(const CalculationRecord &record);

// The report as CSV for spreadsheets with Russian settings: title, date, probability, count,
// then the table's blocks, ';' between fields, CRLF lines.
QString ResultsCsv(const CalculationRecord &record, const QDateTime &created);
// A field as a spreadsheet reads it back unchanged: quoted when it holds ';', ',', '"' or a
// line break (a comma would split a decimal where the reader also takes it for a separator);
// a text that a spreadsheet would take for a formula gets a leading apostrophe.
QString CsvField(const QString &text);
QString CsvLine(const QStringList &fields);

// The date and time as the report writes them: "16.12.2026 16:40".
QString ReportDateText(const QDateTime &time);
// The number as JSON writes it: the shortest text that reads back as the same double ("-0.0"
// for a negative zero), "null" for a value that is not finite.
QString JsonNumber(double value);
