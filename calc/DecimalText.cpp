/*
 * Reads and writes the comma-decimal texts by hand. StrToFloat scans the sign, digits, comma and
 * exponent into one integer mantissa and a power-of-ten scale, and applies the scale once through
 * powerOfTen or scaledDown. FloatToStrF takes ExpansionOf's 18 digits, shortens them with
 * RoundAtPlace and lays them out in fixed or exponent form.
 */
#include "calc/DecimalText.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void invalidText(const std::string &text) {
    throw EConvertError(text);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Powers of ten up to 10^27 are exact in the 64-bit significand; beyond that the C library
// gives the correctly rounded power.
long double powerOfTen(long exponent) {
    static const auto exact = [] {
        std::array<long double, 28> powers{};
        powers[0] = 1.0L;
        for (std::size_t i = 1; i < powers.size(); ++i)
            powers[i] = powers[i - 1] * 10.0L;
        return powers;
    }();
    // Only positive exponents arrive here; from 28 up, strtold rounds "1e<exponent>" itself and
    // returns infinity beyond the extended range.
    if (exponent < static_cast<long>(exact.size()))
        return exact[static_cast<std::size_t>(exponent)];
    const std::string text = "1e" + std::to_string(exponent);
    return std::strtold(text.c_str(), nullptr);
}

// mantissa / 10^exponent. Where 10^exponent itself lies beyond the extended range, the
// quotient can still be a subnormal: the C library gives it correctly rounded.
long double scaledDown(long double mantissa, long exponent) {
    const long double power = powerOfTen(exponent);
    if (std::isfinite(power))
        return mantissa / power;
    char text[64];
    // The mantissa is printed as an integer with the exponent appended, as in "5e-4950", and
    // strtold does the division with one correct rounding.
    std::snprintf(text, sizeof text, "%.0Lfe-%ld", mantissa, exponent);
    return std::strtold(text, nullptr);
}

} // namespace

long double StrToFloat(const std::string &text) {
    std::size_t i = 0;
    const std::size_t end = text.size();
    while (i < end && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    long double mantissa = 0.0L;
    long fractionDigits = 0;
    bool consumed = false;
    while (i < end && isDigit(text[i])) {
        // Integer and fraction digits build one mantissa: "12,5" gives 125 with one fraction
        // digit.
        mantissa = mantissa * 10.0L + static_cast<long double>(text[i++] - '0');
        consumed = true;
    }
    if (i < end && text[i] == ',') {
        ++i;
        consumed = true;
        while (i < end && isDigit(text[i])) {
            mantissa = mantissa * 10.0L + static_cast<long double>(text[i++] - '0');
            ++fractionDigits;
        }
    }
    if (!consumed)
        invalidText(text);

    long exponent = 0;
    if (i < end && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        // Digits stop being read once the exponent reaches 500, and any that remain fail the end
        // check: "1e1000" reads, while "1e10000" stops at 1000 and is refused.
        while (i < end && isDigit(text[i]) && exponent < 500)
            exponent = exponent * 10 + (text[i++] - '0');
        if (negativeExponent)
            exponent = -exponent;
    }
    while (i < end && text[i] == ' ')
        ++i;
    if (i != end)
        invalidText(text);

    // For "12,5E3" the mantissa is 125, the exponent 3 and there is one fraction digit, so the
    // scale is 2 and the value is 125 · 100 = 12500.
    const long scale = exponent - fractionDigits;
    long double value = mantissa;
    // A zero mantissa skips the scaling and the range check, so "0E400" is zero and "-0" gives
    // negative zero.
    if (mantissa != 0.0L) {
        if (scale > 0)
            value = mantissa * powerOfTen(scale);
        else if (scale < 0)
            value = scaledDown(mantissa, -scale);
        // Beyond the extended range either way: too large, or too small for a subnormal.
        if (!std::isfinite(value) || value == 0.0L)
            invalidText(text);
    }
    return negative ? -value : value;
}

DecimalDigits ExpansionOf(long double value) {
    DecimalDigits out;
    if (value == 0.0L)
        return out;
    // "d.ddddddddddddddddde±x": 18 significant digits, rounded to nearest, ties to even.
    char expansion[64];
    // 123,45 prints as "1.23450000000000000e+02": the 18 digits are collected and the exponent 2
    // becomes 3, since DecimalDigits puts the point before the first digit.
    std::snprintf(expansion, sizeof expansion, "%.17Le", std::fabs(value));
    out.digits.reserve(19);
    const char *c = expansion;
    for (; *c != 'e'; ++c) {
        if (isDigit(*c))
            out.digits.push_back(*c);
    }
    out.exponent = std::atoi(c + 1) + 1;
    return out;
}

void RoundAtPlace(DecimalDigits &x, int place) {
    if (x.zero())
        return;
    // kept is how many leading digits lie at or above the place: 123,45 (exponent 3) at place −1
    // keeps 4 digits, and the fifth digit, 5, rounds up to give 123,5.
    const long kept = static_cast<long>(x.exponent) - place;
    if (kept < 0) {
        x.digits.clear();
        return;
    }
    const auto keep = static_cast<std::size_t>(kept);
    if (keep >= x.digits.size()) {
        x.digits.append(keep - x.digits.size(), '0');
        return;
    }
    const bool roundUp = x.digits[keep] >= '5';
    x.digits.resize(keep);
    if (!roundUp)
        return;
    std::size_t k = keep;
    while (k > 0 && x.digits[k - 1] == '9')
        x.digits[--k] = '0';
    // This is a carry through every digit: 9,96 at place −1 keeps "99" and rounds to "100" with
    // exponent 2, which is 10,0; 0,6 at place 0 keeps nothing and becomes "1" with exponent 1.
    if (k == 0) {
        x.digits.insert(x.digits.begin(), '1');
        ++x.exponent;
    } else {
        ++x.digits[k - 1];
    }
}

std::string FloatToStrF(long double value, TFloatFormat, int precision, int) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0.0L)
        return "0";

    const int p = precision < 2 ? 2 : (precision > 18 ? 18 : precision);
    DecimalDigits x = ExpansionOf(value);
    // Half away from zero on the 18 digits.
    RoundAtPlace(x, x.exponent - p);
    std::string &digits = x.digits;
    const int decimalExponent = x.exponent;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out;
    if (value < 0)
        out.push_back('-');
    const int k = static_cast<int>(digits.size());
    // With p = 3, 1234,5 rounds to "123" with exponent 4 > 3 and prints "1,23E3"; 0,0000123 has
    // exponent −4 and prints "1,23E-5", while 0,000123 (exponent −3) stays fixed as "0,000123".
    if (decimalExponent > p || decimalExponent < -3) {
        out.push_back(digits[0]);
        if (k > 1) {
            out.push_back(',');
            out.append(digits, 1, std::string::npos);
        }
        out.push_back('E');
        out += std::to_string(decimalExponent - 1);
    } else if (decimalExponent <= 0) {
        out += "0,";
        out.append(static_cast<std::size_t>(-decimalExponent), '0');
        out += digits;
    } else {
        const auto integerDigits = static_cast<std::size_t>(decimalExponent);
        // Trailing zeros were trimmed, so 1200 at p = 4 is the digits "12" with exponent 4, and it
        // gets its two zeros back here.
        if (digits.size() < integerDigits) {
            out += digits;
            out.append(integerDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, integerDigits);
            if (digits.size() > integerDigits) {
                out.push_back(',');
                out.append(digits, integerDigits, std::string::npos);
            }
        }
    }
    return out;
}

std::string FloatToStr(long double value) {
    return FloatToStrF(value, ffGeneral, 15, 0);
}

std::string IntToStr(long long n) {
    return std::to_string(n);
}
