/*
 * Turns a finished calculation of repeated readings, plus the instrument inputs, into the lab
 * result: mean, random, instrument and total errors, relative error, the rounded result and a
 * numbered solution. LabResultOf reads the instrument error and joins it with the random error by
 * the tenfold rule in TotalErrorOf. It then rounds through RoundResult, whose place sets how many
 * digits meanPrecision gives x̄, and errorPrecision chooses the digits of the error texts.
 * solutionOf writes its steps from those texts. Rounding and comparisons work on DecimalDigits
 * expansions digit by digit, and FinalLine, LabNumberText and MeanPrecision are shared with other
 * results.
 */
#include "calc/LabResult.h"

#include "calc/DecimalText.h"
#include "calc/Errors.h"
#include "calc/Rules.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A rounded value N · 10^place as written, for scale = place − exponent ≤ 0: its digits with
// a decimal comma, trailing zeros kept ("0" for zero).
QString decimalText(const DecimalDigits &rounded, int scale) {
    // A zero value writes its digits as "0", so it still gets the comma and trailing zeros.
    std::string n = rounded.zero() ? std::string("0") : rounded.digits;
    const auto fraction = static_cast<std::size_t>(-scale);
    if (fraction == 0)
        return QString::fromStdString(n);
    // Example: digits "15" at scale −3 are padded to "0015", and a comma before the last three
    // digits gives "0,015".
    if (n.size() <= fraction)
        n.insert(0, fraction - n.size() + 1, '0');
    n.insert(n.size() - fraction, 1, ',');
    return QString::fromStdString(n);
}

QString superscript(int n) {
    static const char16_t digits[] = u"⁰¹²³⁴⁵⁶⁷⁸⁹";
    QString out;
    // Example: −5 gives "⁻⁵".
    if (n < 0)
        out += u'⁻';
    for (const QChar c : QString::number(std::abs(n)))
        out += QChar(digits[c.unicode() - u'0']);
    return out;
}

QString powerOfTen(int exponent) {
    // Exponent 0 writes nothing, so fixed notation has no suffix.
    return exponent != 0 ? QStringLiteral("·10") + superscript(exponent) : QString();
}

// Fixed notation while the last digit's place is 10⁻⁴ to 10⁰.
bool needsStandardForm(int place) {
    // Example: place −2 stays fixed, while place 1 or −5 needs standard form.
    return place < -4 || place > 0;
}

// A general-format text with its power of ten as the course writes it: 1,5E-5 → 1,5·10⁻⁵.
QString withPowerOfTen(const QString &text) {
    const qsizetype e = text.indexOf(u'E');
    if (e < 0)
        return text;
    // The text after 'E' is read as an integer: "1,5E-5" gives −5.
    return text.left(e) + powerOfTen(text.mid(e + 1).toInt());
}

// A number of the lab result: the general format's digits, never its E.
QString numberText(long double value, int precision) {
    return withPowerOfTen(NumberText(value, precision));
}

// |value| with `count` significant digits, rounded half away from zero: the digits and the
// place of the last. A carry out of the first digit keeps `count` digits and moves the place
// up (0,096 → 0,1).
struct Significant {
    DecimalDigits rounded;
    int place = 0;
};

Significant significantOf(const DecimalDigits &expansion, int count) {
    // Example: 0,096 with count 1 carries to the two digits "10". One digit is cut and the place
    // rises from 10⁻² to 10⁻¹, so the value still reads 0,1.
    Significant out{expansion, expansion.exponent - count};
    RoundAtPlace(out.rounded, out.place);
    if (static_cast<int>(out.rounded.digits.size()) > count) {
        out.rounded.digits.resize(static_cast<std::size_t>(count));
        ++out.place;
    }
    return out;
}

// |value| as a text with `precision` significant digits shows it, as digits.
DecimalDigits shownDigits(long double value, int precision) {
    DecimalDigits x = ExpansionOf(value);
    // Zero is left unrounded.
    if (!x.zero())
        RoundAtPlace(x, x.exponent - precision);
    return x;
}

// a < b: -1, a = b: 0, a > b: 1, for non-negative decimals.
int compareDigits(const DecimalDigits &a, const DecimalDigits &b) {
    // Zero is below any non-zero value and equal to zero.
    if (a.zero() || b.zero())
        return a.zero() == b.zero() ? 0 : (a.zero() ? -1 : 1);
    // For non-zero values a larger exponent means a larger number.
    if (a.exponent != b.exponent)
        return a.exponent < b.exponent ? -1 : 1;
    const std::size_t n = std::max(a.digits.size(), b.digits.size());
    // Missing trailing digits count as zeros, so "5" and "50" at the same exponent compare equal.
    for (std::size_t i = 0; i < n; ++i) {
        const char da = i < a.digits.size() ? a.digits[i] : '0';
        const char db = i < b.digits.size() ? b.digits[i] : '0';
        if (da != db)
            return da < db ? -1 : 1;
    }
    return 0;
}

bool atLeastTenTimes(const DecimalDigits &a, DecimalDigits b) {
    // Raising b's exponent by one multiplies it by 10. A zero b stays zero, so any a passes.
    if (!b.zero())
        ++b.exponent;
    return compareDigits(a, b) >= 0;
}

// Same order and ties as TotalErrorOf, but decided on the digits as written: random wins when both
// tests hold, for example when both errors are zero.
ErrorRule ruleOfShown(const DecimalDigits &random, const DecimalDigits &instrument) {
    if (atLeastTenTimes(random, instrument))
        return ErrorRule::Random;
    if (atLeastTenTimes(instrument, random))
        return ErrorRule::Instrument;
    return ErrorRule::Quadrature;
}

// The significant digits of Δx сл, Δx пр and Δx in the solution: the fewest, from three, with
// which the numbers written give the case of the tenfold rule and the first digit of Δx that
// the values themselves give.
int errorPrecision(const LabResult &r) {
    // Example: random 0,9996 and instrument 0,1 combine in quadrature. At three digits random is
    // written 1,00, which reads as ten times 0,100, so the written numbers would show the random
    // rule. Four digits are needed.
    const DecimalDigits total = ExpansionOf(r.total.value);
    for (int p = 3; p < 18; ++p) {
        // Without an instrument error there is no rule to match, only the first digit of Δx.
        if (r.instrumentGiven &&
            ruleOfShown(shownDigits(r.random, p), shownDigits(r.instrument, p)) != r.total.rule)
            continue;
        if (!total.zero() && shownDigits(r.total.value, p).digits[0] != total.digits[0])
            continue;
        return p;
    }
    return 18;
}

// The significant digits of x̄ in the solution: the fewest, from the calculation's own, with
// which the number written rounds to the same digits at the result's place as x̄ itself.
int meanPrecision(long double mean, const RoundedResult &rounded, int start) {
    if (rounded.zeroError)
        return start;
    // Example: x̄ = 0,249 with the result's place at 10⁻¹ rounds to 0,2. Starting from two digits,
    // 0,25 would round to 0,3, so three digits are returned.
    DecimalDigits exact = ExpansionOf(mean);
    RoundAtPlace(exact, rounded.place);
    for (int p = start; p < 18; ++p) {
        DecimalDigits shown = shownDigits(mean, p);
        RoundAtPlace(shown, rounded.place);
        if (compareDigits(shown, exact) == 0)
            return p;
    }
    return 18;
}

// |mean| ≤ 10⁻¹² · largest, decided exactly: where the rounded product meets the largest
// reading, the product's remainder says on which side the exact one lies.
bool residueMean(long double mean, long double largest) {
    // 10¹² is exact in long double, so only the product rounds. When it lands on `largest`, fma
    // yields the product's exact remainder, whose sign decides the comparison.
    const long double magnitude = std::fabs(mean);
    const long double scaled = magnitude * 1e12L;
    if (scaled != largest)
        return scaled < largest;
    return std::fma(magnitude, 1e12L, -scaled) <= 0.0L;
}

// A full stop reads as the comma, as in the table; the message quotes the text as typed.
long double nonNegative(const QString &text) {
    long double value = 0.0L;
    try {
        // A full stop is read as the decimal comma.
        value = StrToFloat(QString(text).replace(u'.', u',').toStdString());
    } catch (const EConvertError &) {
        // The message quotes the text as typed, before the full stop was replaced.
        throw EConvertError(text.toStdString());
    }
    // Negative values raise the same conversion error.
    if (value < 0.0L)
        throw EConvertError(text.toStdString());
    return value;
}

long double finite(long double value) {
    if (!std::isfinite(value))
        throw EOverflow();
    return value;
}

// ε in percent with two significant digits, a trailing zero kept.
QString percentText(long double percent) {
    // Examples: 0,5 gives "0,50" and 1234 gives "1,2·10³".
    if (percent == 0.0L)
        return QStringLiteral("0");
    const Significant s = significantOf(ExpansionOf(percent), 2);
    const int exponent = needsStandardForm(s.place) ? s.rounded.exponent - 1 : 0;
    return decimalText(s.rounded, s.place - exponent) + powerOfTen(exponent);
}

QString ruleSentence(ErrorRule rule) {
    switch (rule) {
    case ErrorRule::Random:
        return QStringLiteral("Δx сл ≥ 10 · Δx пр: погрешностью прибора пренебрегают, Δx = Δx сл");
    case ErrorRule::Instrument:
        return QStringLiteral(
            "Δx пр ≥ 10 · Δx сл: случайной погрешностью пренебрегают, Δx = Δx пр");
    case ErrorRule::Quadrature:
        break;
    }
    return QStringLiteral("погрешности отличаются меньше чем в 10 раз: Δx = √(Δx сл² + Δx пр²)");
}

QString capitalized(const QString &sentence) {
    // Only the first UTF-16 unit is uppercased.
    return sentence.left(1).toUpper() + sentence.mid(1);
}

// Strips the ASCII hyphen that numberText writes for negatives.
QString magnitudeText(const QString &number) {
    return number.startsWith(u'-') ? number.mid(1) : number;
}

QString withUnit(const QString &text, const QString &unit) {
    return unit.isEmpty() ? text : text + u' ' + unit;
}

QStringList solutionOf(const Calculation &c, const LabResult &r) {
    const int n = r.readings;
    const QString indent = QStringLiteral("   ");
    const QString student = withPowerOfTen(c.student);
    QStringList lines;
    lines << QStringLiteral(
                 "1. Среднее арифметическое n = %1 измерений: x̄ = (x₁ + x₂ + … + xₙ) / n "
                 "= %2.")
                 .arg(n)
                 .arg(r.meanText);
    // With equal readings the dispersion step shows zeros instead of the calculation's numbers.
    if (r.equalReadings) {
        lines << QStringLiteral("2. Все показания равны, их отклонения Δxᵢ = xᵢ − x̄ равны нулю: "
                                "Σ(Δxᵢ)² = 0; дисперсия S = 0.");
        lines << QStringLiteral("3. Коэффициент Стьюдента при p = %1 и n = %2: t = %3; случайная "
                                "погрешность Δx сл = t · S = %3 · 0 = 0.")
                     .arg(r.probability)
                     .arg(n)
                     .arg(student);
    } else {
        const QString dispersion = withPowerOfTen(c.dispersion);
        // n(n − 1) is the denominator under the root, written as an integer.
        lines << QStringLiteral("2. Сумма квадратов отклонений Δxᵢ = xᵢ − x̄: Σ(Δxᵢ)² = %1; "
                                "дисперсия S = √(Σ(Δxᵢ)² / (n(n − 1))) = √(%1 / %2) = %3.")
                     .arg(numberText(c.sumOfSquares, 3))
                     .arg(n * (n - 1))
                     .arg(dispersion);
        lines << QStringLiteral("3. Коэффициент Стьюдента при p = %1 и n = %2: t = %3; случайная "
                                "погрешность Δx сл = t · S = %3 · %4 = %5.")
                     .arg(r.probability)
                     .arg(n)
                     .arg(student, dispersion, r.randomText);
    }
    // Without an instrument error, the rule line with Δx is the only line after step 3.
    if (!r.instrumentGiven) {
        lines << indent + capitalized(r.ruleText) +
                     QStringLiteral(" = %1.").arg(withUnit(r.totalText, r.unit));
    } else {
        if (r.instrumentForm == InstrumentInput::ClassAndLimit) {
            lines << indent +
                         QStringLiteral("Погрешность прибора по классу точности K = %1 % и "
                                        "пределу измерений A = %2: Δx пр = K · A / 100 % = %1 % "
                                        "· %2 / 100 % = %3.")
                             .arg(r.classText, r.limitText, withUnit(r.instrumentText, r.unit));
        } else {
            lines << indent + QStringLiteral("Погрешность прибора задана: Δx пр = %1.")
                                  .arg(withUnit(r.instrumentText, r.unit));
        }
        QString rule = indent + capitalized(r.ruleText);
        // Only the quadrature rule writes the root with its numbers.
        if (r.total.rule == ErrorRule::Quadrature)
            rule += QStringLiteral(" = √(%1² + %2²)").arg(r.randomText, r.instrumentText);
        lines << rule + QStringLiteral(" = %1.").arg(withUnit(r.totalText, r.unit));
    }
    if (r.relative.defined) {
        lines << QStringLiteral("4. Относительная погрешность: ε = Δx / |x̄| · 100 % = %1 / %2 · "
                                "100 % = %3.")
                     .arg(r.totalText, magnitudeText(r.meanText), r.relative.text);
    } else if (r.mean != 0.0L) {
        lines << QStringLiteral("4. Относительная погрешность не определена: среднее равно нулю "
                                "— |x̄| не больше 10⁻¹² наибольшего |xᵢ|, это остаток "
                                "округлений.");
    } else {
        lines << QStringLiteral("4. Относительная погрешность не определена: среднее равно нулю.");
    }
    if (r.rounded.zeroError) {
        lines << QStringLiteral("5. Погрешность равна нулю, округлять результат не до чего: "
                                "укажите погрешность прибора.");
    } else {
        // The mean and error texts are mantissas; the power of ten comes from the rounded result.
        const QString power = powerOfTen(r.rounded.exponent);
        const QString digits =
            r.rounded.digits == 2
                ? QStringLiteral("%1, это 1 или 2: её округляют до двух значащих цифр")
                : QStringLiteral("%1: её округляют до одной значащей цифры");
        lines << QStringLiteral("5. Первая значащая цифра погрешности Δx = %1 — %2, Δx ≈ %3;")
                     .arg(withUnit(r.totalText, r.unit), digits.arg(r.rounded.firstDigit),
                          withUnit(r.rounded.error + power, r.unit));
        lines << indent + QStringLiteral("среднее округляют до того же разряда: x̄ ≈ %1.")
                              .arg(withUnit(r.rounded.mean + power, r.unit));
    }
    lines << indent + QStringLiteral("Результат: ") + r.finalLine + u'.';
    return lines;
}

} // namespace

bool InstrumentInput::given() const {
    // In class form one non-blank field is enough. The blank one then raises EMissingInput in
    // InstrumentErrorFromClass.
    if (form == Direct)
        return !error.trimmed().isEmpty();
    return !accuracyClass.trimmed().isEmpty() || !limit.trimmed().isEmpty();
}

long double InstrumentErrorOf(const QString &text) {
    return nonNegative(text);
}

long double InstrumentErrorFromClass(const QString &accuracyClass, const QString &limit) {
    // Each in its order: the class is named or read before the limit is looked at.
    const auto given = [](const QString &text, const char *missing) {
        if (text.trimmed().isEmpty())
            throw EMissingInput(missing);
        return nonNegative(text);
    };
    const long double k = given(accuracyClass, "Укажите класс точности K");
    const long double a = given(limit, "Укажите предел измерений A");
    // Example: K = 1,5 and A = 300 give 4,5. The product is checked for overflow before dividing.
    return finite(finite(k * a) / 100.0L);
}

long double InstrumentErrorFrom(const InstrumentInput &input) {
    // Nothing given means an instrument error of 0, so the total falls to the random error by the
    // tenfold rule.
    if (!input.given())
        return 0.0L;
    if (input.form == InstrumentInput::Direct)
        return InstrumentErrorOf(input.error);
    return InstrumentErrorFromClass(input.accuracyClass, input.limit);
}

TotalError TotalErrorOf(long double random, long double instrument) {
    // Ties go to random, and both zero gives Random with 0. Examples: 0,5 and 0,05 give Random
    // 0,5; 0,3 and 0,4 give Quadrature 0,5.
    if (random >= 10.0L * instrument)
        return {random, ErrorRule::Random};
    if (instrument >= 10.0L * random)
        return {instrument, ErrorRule::Instrument};
    const long double squares = finite(finite(random * random) + finite(instrument * instrument));
    return {std::sqrt(squares), ErrorRule::Quadrature};
}

RelativeError RelativeErrorOf(long double total, long double mean, long double largestReading) {
    RelativeError out;
    // In the residue case only the text is set: `defined` stays false and percent keeps its
    // default.
    if (residueMean(mean, largestReading)) {
        out.text = UndefinedRelativeError;
        return out;
    }
    out.defined = true;
    out.percent = finite(finite(total / std::fabs(mean)) * 100.0L);
    out.text = percentText(out.percent) + QStringLiteral(" %");
    return out;
}

RoundedResult RoundResult(long double mean, long double error) {
    RoundedResult out;
    // With zero error the other fields keep their defaults; callers check zeroError first.
    const DecimalDigits e = ExpansionOf(error);
    if (e.zero()) {
        out.zeroError = true;
        return out;
    }
    out.firstDigit = e.digits[0] - '0';
    // The first digit of a non-zero expansion is 1 to 9, so a first digit of 1 or 2 keeps two
    // digits.
    out.digits = out.firstDigit <= 2 ? 2 : 1;
    const Significant rounded = significantOf(e, out.digits);
    out.place = rounded.place;
    DecimalDigits m = ExpansionOf(mean);
    RoundAtPlace(m, out.place);
    // The sign is written only when the rounded mean is non-zero, so −0,004 at 10⁻² reads "0,00",
    // not "-0,00".
    const QString sign = mean < 0.0L && !m.zero() ? QStringLiteral("-") : QString();
    out.standardForm = needsStandardForm(out.place);
    if (out.standardForm)
        out.exponent = (m.zero() ? rounded.rounded.exponent : m.exponent) - 1;
    // Example: mean 12345,6 with error 230 rounds at 10¹ and gives "(1,235 ± 0,023)·10⁴".
    out.mean = sign + decimalText(m, out.place - out.exponent);
    out.error = decimalText(rounded.rounded, out.place - out.exponent);
    out.text =
        u'(' + out.mean + QStringLiteral(" ± ") + out.error + u')' + powerOfTen(out.exponent);
    return out;
}

LabResult LabResultOf(const Calculation &c, const LabInputs &inputs) {
    LabResult r;
    r.name = inputs.name.trimmed().isEmpty() ? QStringLiteral("x") : inputs.name.trimmed();
    r.unit = inputs.unit.trimmed();
    r.probability = ProbabilityTexts().value(inputs.probabilityItem);
    r.student = inputs.student.trimmed();
    r.group = inputs.group.trimmed();
    r.instrumentGiven = inputs.instrument.given();
    r.instrumentForm = inputs.instrument.form;
    // The instrument inputs are read before the calculation is checked, so a bad class, limit or
    // error throws even when no calculation exists.
    r.instrument = InstrumentErrorFrom(inputs.instrument);
    if (r.instrumentGiven && r.instrumentForm == InstrumentInput::ClassAndLimit) {
        r.classText = numberText(nonNegative(inputs.instrument.accuracyClass), 15);
        r.limitText = numberText(nonNegative(inputs.instrument.limit), 15);
    }
    // Without the calculation's absolute error, only the header fields and `missing` are filled.
    if (!c.has(Calculation::Absolute)) {
        r.missing = QStringLiteral("Сначала выполните расчёт: введите не менее трёх результатов "
                                   "измерений и нажмите «Расчитать» (F9).");
        return r;
    }
    r.available = true;
    r.readings = static_cast<int>(c.deviations.size());
    // Equal readings have no random error: what the arithmetic leaves of their deviations is
    // its own rounding, not a scatter of the readings.
    r.equalReadings = c.equalReadings;
    // x̄ is the first reading itself, not the computed mean.
    r.mean = r.equalReadings ? c.firstReading : static_cast<long double>(c.meanValue);
    r.random = r.equalReadings ? 0.0L : c.randomError;
    r.total = TotalErrorOf(r.random, r.instrument);
    r.relative = RelativeErrorOf(r.total.value, r.mean, c.largestReading);
    r.rounded = RoundResult(r.mean, r.total.value);

    // x̄'s digits depend on the rounded result's place, so RoundResult must run first.
    r.meanText = numberText(r.mean, meanPrecision(r.mean, r.rounded, std::min(c.digits, 18)));
    // errorPrecision needs random, instrument and total set above.
    const int precision = errorPrecision(r);
    r.randomText = numberText(r.random, precision);
    r.instrumentText = numberText(r.instrument, precision);
    r.totalText = numberText(r.total.value, precision);
    r.ruleText = r.instrumentGiven ? ruleSentence(r.total.rule)
                                   : QStringLiteral("погрешность прибора не указана: Δx = Δx сл");

    r.finalLine = FinalLine(r.name, r.unit, r.meanText, r.rounded, r.relative, r.probability);
    r.solution = solutionOf(c, r);
    return r;
}

QString LabNumberText(long double value, int precision) {
    return numberText(value, precision);
}

int MeanPrecision(long double mean, const RoundedResult &rounded, int start) {
    return meanPrecision(mean, rounded, start);
}

QString FinalLine(const QString &name, const QString &unit, const QString &meanText,
                  const RoundedResult &rounded, const RelativeError &relative,
                  const QString &probability, const QString &zeroErrorText) {
    // With zero error the unrounded mean is written with zeroErrorText, and neither ε nor p
    // follows.
    if (rounded.zeroError)
        return withUnit(name + QStringLiteral(" = ") + meanText, unit) + QStringLiteral(";  ") +
               zeroErrorText;
    QString line = withUnit(name + QStringLiteral(" = ") + rounded.text, unit) +
                   QStringLiteral(";  ") +
                   (relative.defined ? QStringLiteral("ε = ") + relative.text
                                     : QStringLiteral("ε ") + relative.text);
    if (!probability.isEmpty())
        line += QStringLiteral(";  p = ") + probability;
    return line;
}
