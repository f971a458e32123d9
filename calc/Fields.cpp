/*
 * Turns a calculation record, a lab result, an indirect result or one formula term into an ordered
 * list of ResultField for the outputs to read. Two small builders make either a text field or a
 * numeric field that also carries an optional double. Numbers come from one of two places:
 * computed long doubles narrowed by finiteDouble, or typed texts read back by NumberOf. A value
 * the calculation has not reached becomes an empty text with no number, and ReachedFields and
 * ReportHeader then drop such empty entries. LabFields and ReportHeader both reuse LabFacts, so
 * the fields about who measured what stay the same across outputs.
 */
#include "calc/Fields.h"

#include "calc/Errors.h"
#include "calc/IndirectResult.h"

#include <cmath>

namespace {

ResultField textField(const FieldName &name, const QString &text) {
    ResultField field;
    field.name = name.key;
    field.label = name.label;
    field.text = text;
    return field;
}

// A numeric field stays numeric even when it has no value, so the machine formats can write a null
// in its place.
ResultField numberField(const FieldName &name, const QString &text, std::optional<double> value) {
    ResultField field = textField(name, text);
    field.value = value;
    field.numeric = true;
    return field;
}

// Narrows to double and keeps only a finite result: NaN and infinities give none, and so does a
// value too large for a double, such as 1e400L.
std::optional<double> finiteDouble(long double value) {
    const auto rounded = static_cast<double>(value);
    if (!std::isfinite(rounded))
        return std::nullopt;
    return rounded;
}

} // namespace

// A text that ReadingValue cannot read makes it throw EMireloError, which becomes none here, so
// the caller never sees an exception.
std::optional<double> NumberOf(const QString &text) {
    try {
        return static_cast<double>(ReadingValue(text));
    } catch (const EMireloError &) {
        return std::nullopt;
    }
}

QList<ResultField> ResultFields(const CalculationRecord &record) {
    const Calculation &c = record.calculation;
    // Gates one row on whether the calculation reached its part. An unreached row gets an empty
    // text and no value but stays numeric.
    const auto field = [&c](const FieldName &name, Calculation::Part part, const QString &text,
                            double value) {
        const bool done = c.has(part);
        return numberField(name, done ? text : QString(),
                           done ? std::optional<double>(value) : std::nullopt);
    };
    // The result line is a text alone.
    const QString result = c.has(Calculation::Result) ? c.result : QString();
    // Seven fields in the result list's order. The probability is always filled from the record's
    // text, whatever the calculation reached, and the standard error row reads the Dispersion
    // part.
    return {
        numberField(Field::Probability, record.probability, NumberOf(record.probability)),
        field(Field::Mean, Calculation::Mean, c.mean, c.meanValue),
        field(Field::Student, Calculation::Student, c.student, c.studentValue),
        field(Field::StandardError, Calculation::Dispersion, c.dispersion, c.dispersionValue),
        field(Field::AbsoluteError, Calculation::Absolute, c.absolute, c.absoluteValue),
        field(Field::RelativeError, Calculation::Relative, c.relative, c.relativeValue),
        textField(Field::Result, result),
    };
}

QList<ResultField> ReachedFields(const CalculationRecord &record) {
    QList<ResultField> fields = ResultFields(record);
    // Drops every field with an empty text, including unreached rows and an empty probability, so
    // only the rows that are shown remain.
    fields.removeIf([](const ResultField &field) { return field.text.isEmpty(); });
    return fields;
}

QList<ResultField> LabFacts(const LabResult &lab) {
    // The quantity and the unit are always present, even when empty; ReportHeader filters out the
    // empty ones.
    QList<ResultField> facts{textField(Field::Quantity, lab.name),
                             textField(Field::Unit, lab.unit)};
    // Free text for the report: a field of its own only when given.
    if (!lab.student.isEmpty())
        facts.append(textField(Field::StudentName, lab.student));
    if (!lab.group.isEmpty())
        facts.append(textField(Field::Group, lab.group));
    return facts;
}

QList<ResultField> LabResults(const LabResult &lab) {
    QList<ResultField> results{
        numberField(Field::RandomError, lab.randomText, finiteDouble(lab.random))};
    // K and A appear only when the instrument error was given by class and limit. Their numbers
    // are read back from the typed texts, not taken from a computed value.
    if (lab.instrumentGiven && lab.instrumentForm == InstrumentInput::ClassAndLimit) {
        results.append(numberField(Field::AccuracyClass, lab.classText, NumberOf(lab.classText)));
        results.append(numberField(Field::RangeLimit, lab.limitText, NumberOf(lab.limitText)));
    }
    // ε carries a number only when the relative error is defined; its text is passed on either
    // way.
    results.append({
        numberField(Field::InstrumentError, lab.instrumentText, finiteDouble(lab.instrument)),
        numberField(Field::TotalError, lab.totalText, finiteDouble(lab.total.value)),
        textField(Field::TotalErrorRule, lab.ruleText),
        numberField(Field::RelativePercent, lab.relative.text,
                    lab.relative.defined ? finiteDouble(lab.relative.percent) : std::nullopt),
        textField(Field::Final, lab.finalLine),
    });
    // The solution is kept in two forms: joined by newlines in text, and as separate lines for the
    // formats that write it line by line.
    ResultField solution = textField(Field::Solution, lab.solution.join(u'\n'));
    solution.lines = lab.solution;
    results.append(solution);
    return results;
}

QList<ResultField> LabFields(const LabResult &lab) {
    // Facts come first, then results.
    return LabFacts(lab) + LabResults(lab);
}

QList<ResultField> IndirectFields(const IndirectResult &r) {
    // While the result is not reached, these two helpers blank every computed value. The formula,
    // name, unit and probability are shown either way, and the final line shows r.message instead
    // of r.finalLine.
    const auto number = [&r](long double value) {
        return r.reached ? finiteDouble(value) : std::nullopt;
    };
    const auto text = [&r](const QString &value) { return r.reached ? value : QString(); };
    ResultField solution = textField(Field::Solution, text(r.solution.join(u'\n')));
    solution.lines = r.reached ? r.solution : QStringList();
    return {
        textField(Field::IndirectFormula, r.formulaText),
        textField(Field::Quantity, r.name),
        textField(Field::Unit, r.unit),
        numberField(Field::Probability, r.probability, NumberOf(r.probability)),
        numberField(Field::IndirectMean, text(r.meanText), number(r.mean)),
        numberField(Field::ProbableError, text(r.probableText), number(r.probable)),
        numberField(Field::MaximumError, text(r.maximumText), number(r.maximum)),
        numberField(Field::RelativePercent, text(r.relative.text),
                    r.relative.defined ? number(r.relative.percent) : std::nullopt),
        textField(Field::Final, r.reached ? r.finalLine : r.message),
        solution,
    };
}

// Nothing is gated on reached here: each text is passed as is, and each number is kept when it is
// finite.
QList<ResultField> IndirectTermFields(const IndirectTerm &t) {
    return {
        textField(Field::Quantity, t.name),
        numberField(Field::TermMean, t.meanText, finiteDouble(t.mean)),
        numberField(Field::TermError, t.errorText, finiteDouble(t.error)),
        textField(Field::Derivative, t.derivativeText),
        numberField(Field::Partial, t.partialText, finiteDouble(t.partial)),
        numberField(Field::Term, t.termText, finiteDouble(t.term)),
    };
}

QList<ResultField> ReportHeader(const CalculationRecord &record, const QDateTime &created,
                                const std::optional<LabResult> &lab) {
    // The reading count is the number of reading texts in the record, used both as text and as
    // value: five readings give the text "5" and the value 5.0.
    QList<ResultField> header{
        textField(Field::Title, ReportTitle),
        textField(Field::Date, ReportDateText(created)),
        numberField(Field::Probability, record.probability, NumberOf(record.probability)),
        numberField(Field::ReadingCount, QString::number(record.readings.size()),
                    static_cast<double>(record.readings.size())),
    };
    // Only a lab's non-empty facts join the header, so an empty unit or group leaves no blank
    // entry.
    if (lab) {
        for (const ResultField &fact : LabFacts(*lab)) {
            if (!fact.text.isEmpty())
                header.append(fact);
        }
    }
    return header;
}

// Day and month with two digits and a four-digit year, separated by dots, then 24-hour hours and
// minutes separated by a colon.
QString ReportDateText(const QDateTime &time) {
    return time.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}
