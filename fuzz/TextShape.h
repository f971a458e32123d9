#pragma once
// The digits and decimal exponent of a number text, as the fuzz targets compare them: a text
// reads as sign × 0.d1d2…dk × 10^exponent with d1 ≠ 0 and dk ≠ 0 (no digits for zero).

#include <string>
#include <string_view>

struct TextShape {
    bool negative = false;
    std::string digits; // significant digits, no leading or trailing zeros
    long exponent = 0;
    int typedDigits = 0; // from the first non-zero digit to the last digit, trailing zeros too
};

// Reads the shape of a text that the reading rules accept (spaces, sign, digits, comma,
// exponent), or of a text that FloatToStrF writes. `capExponent` applies the reading rule
// that exponent digits stop once the exponent reaches 500.
inline TextShape shapeOf(std::string_view text, bool capExponent) {
    TextShape shape;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        shape.negative = text[i++] == '-';
    std::string all;
    long integerDigits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        all.push_back(text[i++]);
        ++integerDigits;
    }
    if (i < text.size() && text[i] == ',') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            all.push_back(text[i++]);
    }
    long exponent = 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' &&
               (!capExponent || exponent < 500))
            exponent = exponent * 10 + (text[i++] - '0');
        if (negative)
            exponent = -exponent;
    }
    const std::size_t first = all.find_first_not_of('0');
    if (first == std::string::npos)
        return shape; // zero
    const std::size_t last = all.find_last_not_of('0');
    shape.digits = all.substr(first, last - first + 1);
    shape.typedDigits = static_cast<int>(all.size() - first);
    shape.exponent = integerDigits - static_cast<long>(first) + exponent;
    return shape;
}
