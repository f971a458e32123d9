#pragma once
// The whole lab result from a calculation: the instrument error, the total error by the
// tenfold rule, the relative error in percent, the result rounded to its significant digits
// with its unit, and the worked solution. Pure functions of their arguments; the window, the
// exports and the command line all take their texts from LabResultOf.
//
// Rounding is decimal: a value is first written with 18 significant digits exactly as the
// general format does (round to nearest, ties to even), and those digits are then rounded
// half away from zero as digit strings, never by scaling in floating point; the general
// format's own digit engine (ExpansionOf, RoundAtPlace) does both. No text here uses the
// general format's E: a power of ten is written ·10ⁿ.

#include "calc/Calculation.h"

#include <QString>
#include <QStringList>

// The instrument error as the user gives it: directly, or as a class of accuracy K (in %) with
// the range limit A.
struct InstrumentInput {
    enum Form { Direct, ClassAndLimit };
    Form form = Direct;
    QString error;
    QString accuracyClass;
    QString limit;

    // False when the chosen form's texts are all empty: no instrument error is given.
    bool given() const;
};

struct LabInputs {
    QString name = QStringLiteral("x");
    QString unit;
    InstrumentInput instrument;
    // The probability item the calculation used (0, 1 or 2).
    int probabilityItem = 0;
    // For the report only; free text.
    QString student;
    QString group;
};

// Δx пр read from its text with StrToFloat, a full stop taken for the comma. A negative value
// throws the same EConvertError as an unreadable text, quoting the text as given.
long double InstrumentErrorOf(const QString &text);
// Δx пр = K · A / 100 in extended precision; K and A must read as non-negative numbers, else
// EConvertError names the text.
long double InstrumentErrorFromClass(const QString &accuracyClass, const QString &limit);
// Δx пр for the chosen form; 0 when none is given.
long double InstrumentErrorFrom(const InstrumentInput &input);

// Which of the tenfold rule's three cases gave Δx.
enum class ErrorRule {
    Random,     // Δx сл ≥ 10 · Δx пр: the instrument error is neglected
    Instrument, // Δx пр ≥ 10 · Δx сл: the random error is neglected
    Quadrature  // otherwise: √(Δx сл² + Δx пр²)
};

struct TotalError {
    long double value = 0.0L;
    ErrorRule rule = ErrorRule::Random;
};

// Δx from the unrounded random error and the instrument error; both zero gives Δx сл (0).
// A square beyond the extended range throws EOverflow.
TotalError TotalErrorOf(long double random, long double instrument);

struct RelativeError {
    bool defined = false;
    long double percent = 0.0L;
    // Two significant digits, a trailing zero kept, and " %" ("2,0 %"; "6,0·10² %" where the
    // last digit's place is beyond 10⁻⁴ to 10⁰, as in the rounded result; "0 %" for Δx = 0),
    // or UndefinedRelativeError.
    QString text;
};

inline const QString UndefinedRelativeError = QStringLiteral("не определена: среднее равно нулю");

// ε = Δx / |x̄| · 100 %. A mean of at most 10⁻¹² of the largest reading's magnitude, zero
// included, is what the arithmetic leaves of a mean of zero: ε is then undefined.
RelativeError RelativeErrorOf(long double total, long double mean, long double largestReading);

struct RoundedResult {
    // Δx = 0: nothing to round to; the texts below are then empty.
    bool zeroError = false;
    // The place (power of ten) of the error's last kept digit.
    int place = 0;
    // The error's first significant digit, and the significant digits it keeps: 2 when that
    // digit is 1 or 2, else 1.
    int firstDigit = 0;
    int digits = 0;
    // The common power of ten of the standard form; 0 in fixed notation.
    int exponent = 0;
    bool standardForm = false;
    // The mantissas as written inside the brackets.
    QString mean;
    QString error;
    // "(<mean> ± <error>)" and, in the standard form, "·10" with the exponent in superscript
    // (left out when it would be 10⁰).
    QString text;
};

// Δx keeps two significant digits when its first is 1 or 2, else one; a carry out of the
// first digit keeps that many digits (0,096 → 0,1). The mean is rounded to the error's last
// place, trailing zeros kept. Fixed notation while that place is 10⁻⁴ to 10⁰, otherwise the
// standard form with the exponent of the rounded mean's first digit (the error's when the
// rounded mean is 0). A negative mean that rounds to zero is written without its sign.
RoundedResult RoundResult(long double mean, long double error);

struct LabResult {
    // False until a calculation has reached the absolute error; `missing` then says what to do.
    bool available = false;
    QString missing;

    QString name;
    QString unit;
    QString probability;
    QString student;
    QString group;
    int readings = 0;

    // All readings equal as read: no random error, and x̄ is the reading.
    bool equalReadings = false;
    bool instrumentGiven = false;
    InstrumentInput::Form instrumentForm = InstrumentInput::Direct;
    long double instrument = 0.0L;
    long double random = 0.0L;
    long double mean = 0.0L;
    TotalError total;
    RelativeError relative;
    RoundedResult rounded;

    // Texts, each written once at one precision for the final line, the solution and every
    // output: x̄ with the calculation's significant digits, or more where those would round to
    // other digits at the result's place; the three errors with three significant digits, or
    // as many more as it takes for their texts to show the case of the tenfold rule and the
    // first digit of Δx that the values give.
    QString meanText;
    QString randomText;
    QString instrumentText;
    // K and A as the program writes numbers, for the class-and-limit form.
    QString classText;
    QString limitText;
    QString totalText;
    // The case of the tenfold rule, as a sentence.
    QString ruleText;
    QString finalLine;
    // Steps 1–5 of the help with the numbers, one line each; continuation lines are indented.
    QStringList solution;
};

// The lab result of `calculation` with the panel's inputs. Throws EConvertError for an
// instrument error, class or limit that does not read or is negative, and EOverflow where an
// error is beyond the extended range.
LabResult LabResultOf(const Calculation &calculation, const LabInputs &inputs);

// A number as the lab result writes it: the general format with `precision` significant
// digits, a power of ten written ·10ⁿ.
QString LabNumberText(long double value, int precision);
// The fewest significant digits, from `start`, with which `mean` written by LabNumberText
// rounds to the same digits at the result's place as `mean` itself.
int MeanPrecision(long double mean, const RoundedResult &rounded, int start);

// The message a result shows in place of a rounded result when Δx = 0.
inline const QString ZeroErrorText =
    QStringLiteral("погрешность равна нулю: укажите погрешность прибора");

// The final line: "<name> = <rounded> <unit>;  ε = <ε>;  p = <probability>", the unit left out
// when empty and "p" when `probability` is empty. With Δx = 0 nothing is rounded: the line is
// "<name> = <meanText> <unit>;  <zeroErrorText>".
QString FinalLine(const QString &name, const QString &unit, const QString &meanText,
                  const RoundedResult &rounded, const RelativeError &relative,
                  const QString &probability, const QString &zeroErrorText = ZeroErrorText);
