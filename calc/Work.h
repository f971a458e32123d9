#pragma once
// The lab work: who did it, the confidence probability, and its quantities in order. A work
// keeps only what the user typed, as typed; every result is derived from it on demand by the
// same rules the window and the command line use.

#include "calc/Calculation.h"
#include "calc/LabResult.h"

#include <QList>
#include <QString>
#include <QStringList>

struct Quantity {
    enum Kind {
        // Read 3 to 10 times; the results come from the calculation and the lab result.
        Measured,
        // Measured once or taken from a handbook: a value with its error.
        Given
    };
    Kind kind = Measured;
    QString name;
    QString unit;

    // Measured: the readings as typed, and the instrument input (its form's texts only).
    QStringList readings;
    InstrumentInput instrument;

    // Given: the texts of the value and its error, as typed ("52,3", "0,1").
    QString value;
    QString error;
};

// Kept for the formula's evaluation: the formula as typed and the unit of its result.
struct IndirectQuantity {
    QString formula;
    QString unit;
};

struct Work {
    QString student;
    QString group;
    // The probability item: 0, 1 or 2 for "0,90", "0,95", "0,99" (ProbabilityTexts()).
    int probabilityItem = 0;
    // Names are unique and IsQuantityName; whoever edits the list keeps it so.
    QList<Quantity> quantities;
    QList<IndirectQuantity> indirect;

    // The index of the quantity named `name` (compared exactly), or -1.
    qsizetype indexOf(const QString &name) const;
};

// A name a formula can use: letters of any script, ASCII digits and "_", not starting with a
// digit, at least one character.
bool IsQuantityName(const QString &name);

// The inputs of the lab result of a measured quantity in `work`.
LabInputs LabInputsOf(const Work &work, const Quantity &quantity);
// The calculation of a measured quantity's readings with the work's probability, run to the
// end. Never throws; the count of readings is not checked here.
Calculation CalculationOf(const Work &work, const Quantity &quantity);

// The result of a given quantity: the lab result's rounding and ε with Δx the given error.
struct GivenResult {
    long double value = 0.0L;
    long double error = 0.0L;
    RelativeError relative;
    RoundedResult rounded;
    QString finalLine;
};

// Throws EConvertError when the value does not read as a number or the error as a
// non-negative one (Δx пр's rule).
GivenResult GivenResultOf(const Quantity &quantity);

// Said in a given quantity's final line in place of a rounded result when its error is zero.
inline const QString GivenZeroErrorText = QStringLiteral("погрешность равна нулю");

struct QuantityLine {
    // False when `text` says what stops the quantity instead of giving its line.
    bool reached = false;
    QString text;
};

// What the panel «Итог» shows for the quantity: its final line, such as
// "D = (12,32 ± 0,04) мм;  ε = 0,34 %;  p = 0,95" (a given quantity's has no "p"), or, with a
// full stop, what stops it: a count of readings outside 3..10, an unreadable reading, a
// calculation error, an unreadable instrument input, value or error. Never throws.
QuantityLine QuantityFinalLine(const Work &work, const Quantity &quantity);
