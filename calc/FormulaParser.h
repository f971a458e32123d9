#pragma once
// The formula language, read by a small recursive-descent parser:
//
//   formula := [name "="] sum                 without "=" the computed quantity is "y"
//   sum     := product {("+" | "-") product}
//   product := unary {("*" | "/") unary}
//   unary   := ("-" | "+") unary | power      "-a^2" is -(a²)
//   power   := postfix ["^" unary]            "a^b^c" is a^(b^c)
//   postfix := atom {"²" | "³"}
//   atom    := number ["°"] | name ["°"] | function "(" sum ")" | "(" sum ")" | "√" atom
//
// "·" and "×" read as "*", "−" (U+2212) as "-"; spaces anywhere between tokens. A number is
// digits with an optional decimal comma (or point) and digits, and an optional exponent
// ("E"/"e", a sign, digits), valued by StrToFloat. A name starts with a letter of any script
// or "_" and goes on with letters, combining marks, digits, subscript digits and "_". A
// function name followed by "(" is the function (sqrt, sin, cos, tan, asin, acos, atan, ln, lg,
// exp, abs); otherwise a name is a quantity when `quantities` holds it, else "π" and "pi" are
// the constant. "°" after a number or a quantity converts degrees to radians. "√" takes the
// atom alone, as a function would: "√x²" is (√x)². There is no implicit multiplication: "2π"
// lacks its sign.
//
// A text that does not read throws EFormulaError with the position of the character where it
// stops; so does one longer than MaxFormulaLength characters, one nested deeper than
// MaxFormulaNesting levels (parentheses, signs, exponents and roots), and one whose named
// computed quantity stands in its own expression.

#include "calc/FormulaTree.h"

#include <QStringList>

constexpr int MaxFormulaLength = 1000;
constexpr int MaxFormulaNesting = 100;

struct Formula {
    QString name;    // the computed quantity's
    Expr expression; // quantities as their index in the names the parser was given
};

Formula ParseFormula(const QString &text, const QStringList &quantities);
