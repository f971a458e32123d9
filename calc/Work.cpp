/*
 * Derives each quantity's displayed result from the typed work on demand, without storing any
 * result. QuantityFinalLine sends measured quantities through the reading count, the calculation
 * and the lab result, and given quantities through the value, the error and the rounding. Every
 * failure along the way becomes a non-reached QuantityLine whose text names the field at fault.
 * The helpers LabInputsOf, CalculationOf and GivenResultOf collect the work's and the quantity's
 * inputs for those steps.
 */
#include "calc/Work.h"

#include "calc/Errors.h"
#include "calc/Fields.h"
#include "calc/Rules.h"

qsizetype Work::indexOf(const QString &name) const {
    for (qsizetype i = 0; i < quantities.size(); ++i) {
        if (quantities.at(i).name == name)
            return i;
    }
    return -1;
}

bool IsQuantityName(const QString &name) {
    // The name is checked as UCS-4 code points, so a letter outside the Basic Multilingual Plane
    // is tested whole rather than as two surrogates.
    const QList<uint> characters = name.toUcs4();
    if (characters.isEmpty() || (characters.front() >= '0' && characters.front() <= '9'))
        return false;
    for (const uint c : characters) {
        // Only ASCII digits count as digits. For example, "_x1" and "длина" pass, while "1x",
        // "a-b" and "" fail.
        if (!QChar::isLetter(c) && !(c >= '0' && c <= '9') && c != '_')
            return false;
    }
    return true;
}

LabInputs LabInputsOf(const Work &work, const Quantity &quantity) {
    LabInputs inputs;
    inputs.name = quantity.name;
    inputs.unit = quantity.unit;
    inputs.instrument = quantity.instrument;
    inputs.probabilityItem = work.probabilityItem;
    inputs.student = work.student;
    inputs.group = work.group;
    return inputs;
}

Calculation CalculationOf(const Work &work, const Quantity &quantity) {
    // The window's table has a header row above the readings.
    const int rowCount = static_cast<int>(quantity.readings.size()) + 1;
    return Calculate(quantity.readings, StudentCoefficient(work.probabilityItem, rowCount),
                     Stage::Errors);
}

GivenResult GivenResultOf(const Quantity &quantity) {
    GivenResult r;
    r.value = ReadingValue(quantity.value);
    r.error = InstrumentErrorOf(quantity.error);
    // The value is passed as both second and third argument; the result feeds the final line's ε.
    r.relative = RelativeErrorOf(r.error, r.value, r.value);
    r.rounded = RoundResult(r.value, r.error);
    // Unit and value are passed trimmed, as the typed texts appear in the line. GivenZeroErrorText
    // is passed so a zero error is worded instead of a rounded result.
    r.finalLine = FinalLine(quantity.name, quantity.unit.trimmed(), quantity.value.trimmed(),
                            r.rounded, r.relative, QString(), GivenZeroErrorText);
    return r;
}

namespace {

QuantityLine stoppedBy(const QString &what, const std::exception &error) {
    // The final stop is added after the prefix and the message are joined, so it depends on the
    // message's last character.
    return {false, WithFullStop(what + ShownMessage(error))};
}

QuantityLine measuredLine(const Work &work, const Quantity &quantity) {
    const qsizetype count = quantity.readings.size();
    // This check comes first because CalculationOf does not count readings.
    if (count < MinReadings || count > MaxReadings)
        return {false, WithFullStop(ReadingCountMessage(count))};
    const Calculation calculation = CalculationOf(work, quantity);
    // The lab result needs the calculation up to the absolute error; the result list's
    // relative error after it fails for a mean of zero, where «Итог» still gives its line.
    if (!calculation.has(Calculation::Absolute)) {
        try {
            calculation.rethrow();
        } catch (const std::exception &e) {
            return stoppedBy(QString(), e);
        }
    }
    // Any exception from LabResultOf is shown under the instrument error field's label.
    try {
        return {true, LabResultOf(calculation, LabInputsOf(work, quantity)).finalLine};
    } catch (const std::exception &e) {
        return stoppedBy(Field::InstrumentError.label + QStringLiteral(": "), e);
    }
}

QuantityLine givenLine(const Quantity &quantity) {
    // The value is read before the error, each in its own try, so the message names the first
    // field that fails; a bad value hides a bad error.
    try {
        ReadingValue(quantity.value);
    } catch (const std::exception &e) {
        return stoppedBy(Field::GivenValue.label + QStringLiteral(": "), e);
    }
    try {
        InstrumentErrorOf(quantity.error);
    } catch (const std::exception &e) {
        return stoppedBy(Field::QuantityError.label + QStringLiteral(": "), e);
    }
    // Once both texts read, any remaining failure in GivenResultOf is shown with no label.
    try {
        return {true, GivenResultOf(quantity).finalLine};
    } catch (const std::exception &e) {
        return stoppedBy(QString(), e);
    }
}

} // namespace

QuantityLine QuantityFinalLine(const Work &work, const Quantity &quantity) {
    // Every kind other than Measured is handled as given.
    return quantity.kind == Quantity::Measured ? measuredLine(work, quantity) : givenLine(quantity);
}
