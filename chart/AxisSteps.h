#pragma once
// The arithmetic of the chart's axes: round steps for the ticks, and where a value lies
// between an axis's ends.

#include <QString>
#include <QtGlobal>

#include <string>

// A step of 1, 2 or 5 times a power of ten, kept as digits and exponent so that every tick
// is the double nearest to its decimal value: the labels then come out clean, down to the
// subnormal doubles and up to the largest.
struct DecimalStep {
    int mantissa = 1;
    int exponent = 0;

    std::string decimal(qint64 k) const;
    // Beyond the largest double this is infinite.
    qreal times(qint64 k) const;
    // The tick's decimal in the window's number text.
    QString label(qint64 k) const;
};

// The smallest step of 1, 2 or 5 times a power of ten that is at least twice halfRaw. Given as
// a half, a step as wide as the whole range of doubles is still finite here.
DecimalStep niceStep(qreal halfRaw, int minExponent);

// Where y lies between low and high, as a fraction of the way; finite for any finite values,
// also when high - low is not.
qreal fractionOf(qreal y, qreal low, qreal high);
