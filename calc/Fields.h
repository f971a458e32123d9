#pragma once
// The one list of fields that every output reads: the command line (text, TSV, JSON), the
// clipboard, the CSV, the HTML report, the PDF and print, the result list and the panel
// «Итог». A field is named here once, with its Russian label and its ASCII key; the lists
// below give it its text (and number) for one calculation, lab result or report.
//
// A new field is one more name here and one more entry of its list; every output then
// carries it under the same label and key.

#include "calc/Calculation.h"
#include "calc/LabResult.h"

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

// What a field is called: in ASCII for the machine formats, in Russian everywhere else.
struct FieldName {
    QString key;
    QString label;
};

inline const QString ProbabilityLabel = QStringLiteral("Доверительная вероятность");
inline const QString ReportTitle = QStringLiteral("Расчёт погрешности прямого измерения");

namespace Field {
// The report's header.
inline const FieldName Title{QStringLiteral("title"), QStringLiteral("Отчёт")};
inline const FieldName Date{QStringLiteral("date"), QStringLiteral("Дата и время")};
inline const FieldName Probability{QStringLiteral("probability"), ProbabilityLabel};
inline const FieldName ReadingCount{QStringLiteral("reading_count"),
                                    QStringLiteral("Число опытов")};
// The result list's rows.
inline const FieldName Mean{QStringLiteral("mean"), ResultKey::Mean};
inline const FieldName Student{QStringLiteral("student"), ResultKey::Student};
inline const FieldName StandardError{QStringLiteral("standard_error"), ResultKey::Dispersion};
inline const FieldName AbsoluteError{QStringLiteral("absolute_error"), ResultKey::Absolute};
inline const FieldName RelativeError{QStringLiteral("relative_error"), ResultKey::Relative};
inline const FieldName Result{QStringLiteral("result"), ResultKey::Result};
// The lab result: who measured what.
inline const FieldName Quantity{QStringLiteral("name"), QStringLiteral("Величина")};
inline const FieldName Unit{QStringLiteral("unit"), QStringLiteral("Единица измерения")};
inline const FieldName StudentName{QStringLiteral("student_name"), QStringLiteral("Выполнил(а)")};
inline const FieldName Group{QStringLiteral("group"), QStringLiteral("Группа")};
// The lab result: its errors and the answer.
inline const FieldName RandomError{QStringLiteral("random_error"),
                                   QStringLiteral("Случайная погрешность Δx сл")};
inline const FieldName AccuracyClass{QStringLiteral("accuracy_class"),
                                     QStringLiteral("Класс точности K, %")};
inline const FieldName RangeLimit{QStringLiteral("range_limit"),
                                  QStringLiteral("Предел измерений A")};
inline const FieldName InstrumentError{QStringLiteral("instrument_error"),
                                       QStringLiteral("Погрешность прибора Δx пр")};
inline const FieldName TotalError{QStringLiteral("total_error"),
                                  QStringLiteral("Полная погрешность Δx")};
inline const FieldName TotalErrorRule{QStringLiteral("total_error_rule"),
                                      QStringLiteral("Правило сложения погрешностей")};
inline const FieldName RelativePercent{QStringLiteral("relative_error_percent"),
                                       QStringLiteral("Относительная погрешность ε")};
inline const FieldName Final{QStringLiteral("final"), QStringLiteral("Окончательный результат")};
inline const FieldName Solution{QStringLiteral("solution"), QStringLiteral("Решение")};
// The indirect quantity, with Quantity, Unit, Probability, RelativePercent, Final and Solution.
inline const FieldName IndirectFormula{QStringLiteral("formula"), QStringLiteral("Формула")};
inline const FieldName IndirectMean{QStringLiteral("mean"), QStringLiteral("Среднее значение ȳ")};
inline const FieldName ProbableError{QStringLiteral("probable_error"),
                                     QStringLiteral("Вероятная погрешность Δy")};
inline const FieldName MaximumError{QStringLiteral("maximum_error"),
                                    QStringLiteral("Максимальная погрешность Δy")};
// One quantity of its formula, with Quantity.
inline const FieldName TermMean{QStringLiteral("mean"), QStringLiteral("Среднее значение x̄")};
inline const FieldName TermError{QStringLiteral("error"), QStringLiteral("Погрешность Δx")};
inline const FieldName Derivative{QStringLiteral("derivative"),
                                  QStringLiteral("Частная производная ∂y/∂x")};
inline const FieldName Partial{QStringLiteral("partial"), QStringLiteral("Значение производной")};
inline const FieldName Term{QStringLiteral("term"), QStringLiteral("Слагаемое ∂y/∂x · Δx")};
} // namespace Field

// One field of one output.
struct ResultField {
    // ASCII, for the machine formats: "mean", "standard_error".
    QString name;
    QString label;
    // The text as the window shows it; empty when the calculation did not reach it.
    QString text;
    // The number behind the text; none when not reached or not finite in a double.
    std::optional<double> value;
    // A quantity: the machine formats write its number (null when there is none).
    bool numeric = false;
    // A text of several lines (the solution): `text` holds them joined by newlines, and the
    // formats write them as lines under the label.
    QStringList lines;
};

// The probability, then the result list's rows in its order.
QList<ResultField> ResultFields(const CalculationRecord &record);
// The fields that have a text.
QList<ResultField> ReachedFields(const CalculationRecord &record);

// Who measured what: the quantity and its unit, the student and group when given.
QList<ResultField> LabFacts(const LabResult &lab);
// The errors, the rule that combined them, ε, the final line and the solution; K and A when
// the instrument error was given by them.
QList<ResultField> LabResults(const LabResult &lab);
// LabFacts and LabResults: what an output without a header of its own carries.
QList<ResultField> LabFields(const LabResult &lab);

struct IndirectResult;
struct IndirectTerm;

// An indirect quantity: its formula, name and unit, the probability, ȳ, the probable and the
// maximum error, ε, the final line (what stops it, when it stops) and the solution. Numbers
// are unrounded; the texts are the solution's.
QList<ResultField> IndirectFields(const IndirectResult &result);
// One quantity of the formula: its name, x̄ᵢ, Δxᵢ, ∂f/∂xᵢ as printed, its value and the term
// ∂f/∂xᵢ · Δxᵢ.
QList<ResultField> IndirectTermFields(const IndirectTerm &term);

// The report's header: the title, the date, the probability, the number of readings and,
// with a lab result, its facts that have a text.
QList<ResultField> ReportHeader(const CalculationRecord &record, const QDateTime &created,
                                const std::optional<LabResult> &lab);

// The number a text reads as (as a reading is read), rounded to double; none when it does not
// read.
std::optional<double> NumberOf(const QString &text);

// The date and time as the report writes them: "16.12.2026 16:40".
QString ReportDateText(const QDateTime &time);
