/*
 * Works out axis steps as a mantissa of 1, 2 or 5 and a power of ten. Tick k is made by parsing
 * the decimal text "k·mantissa e exponent", so it is the double nearest that decimal instead of
 * carrying a product's rounding error. fractionOf places a value along an axis without
 * overflowing.
 */
#include "chart/AxisSteps.h"

#include "calc/DecimalText.h"

#include <cmath>
#include <cstdlib>
#include <limits>

// For example, mantissa 5, exponent -3 and k = 7 give "35e-3".
std::string DecimalStep::decimal(qint64 k) const {
    return std::to_string(k * mantissa) + 'e' + std::to_string(exponent);
}

qreal DecimalStep::times(qint64 k) const {
    return std::strtod(decimal(k).c_str(), nullptr);
}

QString DecimalStep::label(qint64 k) const {
    return QString::fromStdString(
        FloatToStrF(std::strtold(decimal(k).c_str(), nullptr), ffGeneral, 6, 0));
}

DecimalStep niceStep(qreal halfRaw, int minExponent) {
    DecimalStep step;
    if (!(halfRaw > 0) || !std::isfinite(halfRaw))
        return step;
    // log10 of 2·halfRaw: halfRaw 1,68 gives 3,36, so exponent 0 and fraction 3,36, which rounds
    // up to mantissa 5. Slack keeps a log's rounding from pushing an exact 2 up to 5.
    const qreal digits = std::log10(halfRaw) + std::log10(2.0);
    step.exponent = static_cast<int>(std::floor(digits));
    const qreal fraction = std::pow(10.0, digits - step.exponent);
    constexpr qreal Slack = 1e-9;
    if (fraction <= 1 + Slack)
        step.mantissa = 1;
    else if (fraction <= 2 + Slack)
        step.mantissa = 2;
    else if (fraction <= 5 + Slack)
        step.mantissa = 5;
    else
        step = {1, step.exponent + 1};
    if (step.exponent < minExponent)
        step = {1, minExponent};
    // A step past the largest double leaves 0 the only tick; the largest power of ten serves.
    if (!std::isfinite(step.times(1)))
        step = {1, std::numeric_limits<qreal>::max_exponent10};
    return step;
}

qreal fractionOf(qreal y, qreal low, qreal high) {
    const qreal span = high - low;
    if (std::isfinite(span))
        return (y - low) / span;
    // With low = -1,5e308 and high = 1,5e308 the span is infinite, but the halves give the same
    // fraction while staying finite.
    return (y / 2 - low / 2) / (high / 2 - low / 2);
}
