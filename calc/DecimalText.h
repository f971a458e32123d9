#pragma once
// Number texts with a decimal comma, read and written by fixed rules that do not depend on
// the locale: every digit the program shows comes from here.
//
// StrToFloat: optional U+0020 spaces, one optional sign, digits, an optional comma with
//   digits, an optional exponent ("E"/"e", sign, digits; stops once it reaches 500), optional
//   spaces. Digits accumulate as one integer in extended precision, scaled by the power of
//   ten at the end; a value below the smallest normal is read as its subnormal. Anything
//   else, or a value beyond the extended range (above its largest value, or a non-zero
//   value below its smallest subnormal), throws EConvertError
//   "'<text>' - неверное дробное значение".
// FloatToStrF(ffGeneral, p): p clamped to 2..18; the 18-digit round-to-nearest-even
//   expansion is rounded half away from zero to p digits, trailing zeros dropped; fixed form
//   while the value has at most p integer digits and is at least 0,0001, else d,dddE-x.
//   `digits` (the minimum exponent width) is accepted and ignored, as the program passes 0.
// FloatToStr: FloatToStrF with precision 15.
//
// DecimalDigits, ExpansionOf, RoundAtPlace: the digit engine under FloatToStrF, shared with
// the lab result's rounding so that both start from the same 18 digits and carry alike.

#include "calc/Errors.h"

#include <string>

enum TFloatFormat { ffGeneral };

long double StrToFloat(const std::string &text);
std::string FloatToStrF(long double value, TFloatFormat format, int precision, int digits);
std::string FloatToStr(long double value);
std::string IntToStr(long long n);

// |value| = 0,d₁d₂…dₖ · 10^exponent with d₁ ≠ 0; no digits for zero.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;

    bool zero() const { return digits.empty(); }
};

// The 18 significant digits of |value| (finite), rounded to nearest, ties to even.
DecimalDigits ExpansionOf(long double value);

// x rounded half away from zero at the place 10^place: its digits run down to that place
// (zeros added past their end), a carry out of the first digit raises the exponent by one and
// adds a digit, and a value below half a unit of the place becomes zero.
void RoundAtPlace(DecimalDigits &x, int place);
