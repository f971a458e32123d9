#include "calc/LabResult.h"

#include "calc/DecimalText.h"
#include "calc/Errors.h"
#include "calc/Rules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// |value| = 0.d1…d18 × 10^exponent, the digits the general format starts from.
struct Expansion {
    bool zero = true;
    std::string digits;
    int exponent = 0;
};

Expansion expansionOf(long double value) {
    Expansion out;
    if (value == 0.0L)
        return out;
    char text[64];
    std::snprintf(text, sizeof text, "%.17Le", std::fabs(value));
    const char *c = text;
    for (; *c != 'e'; ++c) {
        if (*c >= '0' && *c <= '9')
            out.digits.push_back(*c);
    }
    out.zero = false;
    out.exponent = std::atoi(c + 1) + 1;
    return out;
}

// The expansion rounded half away from zero at the place 10^place: the integer N of
// N × 10^place, as digits without leading zeros ("0" for zero).
std::string roundAt(const Expansion &x, int place) {
    if (x.zero)
        return "0";
    const int keep = x.exponent - place;
    if (keep < 0)
        return "0";
    std::string kept = keep <= 18
                           ? x.digits.substr(0, static_cast<std::size_t>(keep))
                           : x.digits + std::string(static_cast<std::size_t>(keep - 18), '0');
    if (keep < 18 && x.digits[static_cast<std::size_t>(keep)] >= '5') {
        int k = static_cast<int>(kept.size()) - 1;
        while (k >= 0 && kept[static_cast<std::size_t>(k)] == '9')
            kept[static_cast<std::size_t>(k--)] = '0';
        if (k < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[static_cast<std::size_t>(k)];
    }
    const std::size_t first = kept.find_first_not_of('0');
    return first == std::string::npos ? "0" : kept.substr(first);
}

// N × 10^scale with a decimal comma, for scale ≤ 0; trailing zeros stay.
QString decimalText(std::string n, int scale) {
    const auto fraction = static_cast<std::size_t>(-scale);
    if (fraction == 0)
        return QString::fromStdString(n);
    if (n.size() <= fraction)
        n.insert(0, fraction - n.size() + 1, '0');
    n.insert(n.size() - fraction, 1, ',');
    return QString::fromStdString(n);
}

QString superscript(int n) {
    static const char16_t digits[] = u"⁰¹²³⁴⁵⁶⁷⁸⁹";
    QString out;
    if (n < 0)
        out += u'⁻';
    for (const QChar c : QString::number(std::abs(n)))
        out += QChar(digits[c.unicode() - u'0']);
    return out;
}

long double nonNegative(const QString &text) {
    const long double value = StrToFloat(text.toStdString());
    if (value < 0.0L)
        throw EConvertError(text.toStdString());
    return value;
}

long double finite(long double value) {
    if (!std::isfinite(value))
        throw EOverflow();
    return value;
}

QString three(long double value) {
    return NumberText(value, 3);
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
    return sentence.left(1).toUpper() + sentence.mid(1);
}

QString magnitudeText(const QString &number) {
    return number.startsWith(u'-') ? number.mid(1) : number;
}

QString withUnit(const QString &text, const QString &unit) {
    return unit.isEmpty() ? text : text + u' ' + unit;
}

QStringList solutionOf(const Calculation &c, const LabResult &r) {
    const int n = r.readings;
    const QString indent = QStringLiteral("   ");
    QStringList lines;
    lines << QStringLiteral(
                 "1. Среднее арифметическое n = %1 измерений: x̄ = (x₁ + x₂ + … + xₙ) / n "
                 "= %2.")
                 .arg(n)
                 .arg(r.meanText);
    lines << QStringLiteral("2. Сумма квадратов отклонений Δxᵢ = xᵢ − x̄: Σ(Δxᵢ)² = %1; дисперсия "
                            "S = √(Σ(Δxᵢ)² / (n(n − 1))) = √(%1 / %2) = %3.")
                 .arg(three(c.sumOfSquares))
                 .arg(n * (n - 1))
                 .arg(c.dispersion);
    lines << QStringLiteral("3. Коэффициент Стьюдента при p = %1 и n = %2: t = %3; случайная "
                            "погрешность Δx сл = t · S = %3 · %4 = %5.")
                 .arg(r.probability)
                 .arg(n)
                 .arg(c.student, c.dispersion, r.randomText);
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
        if (r.total.rule == ErrorRule::Quadrature)
            rule += QStringLiteral(" = √(%1² + %2²)").arg(r.randomText, r.instrumentText);
        lines << rule + QStringLiteral(" = %1.").arg(withUnit(r.totalText, r.unit));
    }
    if (r.relative.defined) {
        lines << QStringLiteral("4. Относительная погрешность: ε = Δx / |x̄| · 100 % = %1 / %2 · "
                                "100 % = %3.")
                     .arg(r.totalText, magnitudeText(r.meanText), r.relative.text);
    } else {
        lines << QStringLiteral("4. Относительная погрешность не определена: среднее равно нулю.");
    }
    if (r.rounded.zeroError) {
        lines << QStringLiteral("5. Погрешность равна нулю, округлять результат не до чего: "
                                "укажите погрешность прибора.");
    } else {
        const QString power = r.rounded.exponent != 0
                                  ? QStringLiteral("·10") + superscript(r.rounded.exponent)
                                  : QString();
        lines << (r.rounded.digits == 2
                      ? QStringLiteral("5. Первая значащая цифра погрешности 1 или 2: её округляют "
                                       "до двух значащих цифр, Δx ≈ %1;")
                      : QStringLiteral(
                            "5. Погрешность округляют до одной значащей цифры: Δx ≈ %1;"))
                     .arg(withUnit(r.rounded.error + power, r.unit));
        lines << indent + QStringLiteral("среднее округляют до того же разряда: x̄ ≈ %1.")
                              .arg(withUnit(r.rounded.mean + power, r.unit));
    }
    lines << indent + QStringLiteral("Результат: ") + r.finalLine + u'.';
    return lines;
}

} // namespace

bool InstrumentInput::given() const {
    if (form == Direct)
        return !error.trimmed().isEmpty();
    return !accuracyClass.trimmed().isEmpty() || !limit.trimmed().isEmpty();
}

long double InstrumentErrorOf(const QString &text) {
    return nonNegative(text);
}

long double InstrumentErrorFromClass(const QString &accuracyClass, const QString &limit) {
    const long double k = nonNegative(accuracyClass);
    const long double a = nonNegative(limit);
    return finite(finite(k * a) / 100.0L);
}

long double InstrumentErrorFrom(const InstrumentInput &input) {
    if (!input.given())
        return 0.0L;
    if (input.form == InstrumentInput::Direct)
        return InstrumentErrorOf(input.error);
    return InstrumentErrorFromClass(input.accuracyClass, input.limit);
}

TotalError TotalErrorOf(long double random, long double instrument) {
    if (random >= 10.0L * instrument)
        return {random, ErrorRule::Random};
    if (instrument >= 10.0L * random)
        return {instrument, ErrorRule::Instrument};
    const long double squares = finite(finite(random * random) + finite(instrument * instrument));
    return {std::sqrt(squares), ErrorRule::Quadrature};
}

RelativeError RelativeErrorOf(long double total, long double mean) {
    RelativeError out;
    if (mean == 0.0L) {
        out.text = QStringLiteral("не определена: среднее равно нулю");
        return out;
    }
    out.defined = true;
    out.percent = finite(finite(total / std::fabs(mean)) * 100.0L);
    out.text = NumberText(out.percent, 2) + QStringLiteral(" %");
    return out;
}

RoundedResult RoundResult(long double mean, long double error) {
    RoundedResult out;
    const Expansion e = expansionOf(error);
    if (e.zero) {
        out.zeroError = true;
        return out;
    }
    const int kept = e.digits[0] == '1' || e.digits[0] == '2' ? 2 : 1;
    int place = e.exponent - kept;
    std::string errorDigits = roundAt(e, place);
    if (static_cast<int>(errorDigits.size()) > kept) {
        errorDigits.resize(static_cast<std::size_t>(kept));
        ++place;
    }
    const std::string meanDigits = roundAt(expansionOf(mean), place);
    const QString sign = mean < 0.0L && meanDigits != "0" ? QStringLiteral("-") : QString();
    out.place = place;
    out.digits = kept;
    out.standardForm = place < -4 || place > 0;
    if (out.standardForm) {
        const std::string &lead = meanDigits != "0" ? meanDigits : errorDigits;
        out.exponent = static_cast<int>(lead.size()) - 1 + place;
    }
    out.mean = sign + decimalText(meanDigits, place - out.exponent);
    out.error = decimalText(errorDigits, place - out.exponent);
    out.text = u'(' + out.mean + QStringLiteral(" ± ") + out.error + u')';
    if (out.exponent != 0)
        out.text += QStringLiteral("·10") + superscript(out.exponent);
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
    r.instrument = InstrumentErrorFrom(inputs.instrument);
    if (r.instrumentGiven && r.instrumentForm == InstrumentInput::ClassAndLimit) {
        r.classText = NumberText(nonNegative(inputs.instrument.accuracyClass), 15);
        r.limitText = NumberText(nonNegative(inputs.instrument.limit), 15);
    }
    if (!c.has(Calculation::Absolute)) {
        r.missing = QStringLiteral("Сначала выполните расчёт: введите не менее трёх результатов "
                                   "измерений и нажмите «Расчитать» (F9).");
        return r;
    }
    r.available = true;
    r.readings = static_cast<int>(c.deviations.size());
    r.mean = c.meanValue;
    r.random = c.randomError;
    r.total = TotalErrorOf(r.random, r.instrument);
    r.relative = RelativeErrorOf(r.total.value, r.mean);
    r.rounded = RoundResult(r.mean, r.total.value);

    r.meanText = c.mean;
    r.randomText = c.absolute;
    r.instrumentText = three(r.instrument);
    r.totalText = r.total.rule == ErrorRule::Random ? r.randomText : three(r.total.value);
    r.ruleText = r.instrumentGiven ? ruleSentence(r.total.rule)
                                   : QStringLiteral("погрешность прибора не указана: Δx = Δx сл");

    if (r.rounded.zeroError) {
        r.finalLine = withUnit(r.name + QStringLiteral(" = ") + r.meanText, r.unit) +
                      QStringLiteral(";  ") + ZeroErrorText;
    } else {
        r.finalLine = withUnit(r.name + QStringLiteral(" = ") + r.rounded.text, r.unit) +
                      QStringLiteral(";  ε = ") +
                      (r.relative.defined ? r.relative.text
                                          : QStringLiteral("не определена (среднее равно нулю)")) +
                      QStringLiteral(";  p = ") + r.probability;
    }
    r.solution = solutionOf(c, r);
    return r;
}
