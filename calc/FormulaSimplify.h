#pragma once
// Node functions that simplify as they build, so that a derivative reads as a student would
// write it: no "0 · x", "1 · x", "x + 0", "x^1" or "−(−x)"; the numbers of a product multiply
// into one factor that stands first; a product adds the exponents of one base, a quotient
// reduces its whole-number factors and cancels powers of one base ("x · y / x³" is
// "y / x²"), (x^a)^n is x^(a·n) for a whole n; a fraction of whole numbers stays exact
// ("x / 3", "1 / 2") and whole numbers fold exactly; other numbers fold in extended precision
// where the result is finite; a quotient among the factors of a product as typed ("1/2 · m")
// is taken out of it, so that its numbers fold too ("m · v", not "2 · 1 / 2 · m · v"). An
// operation that would fail (a division by zero) is left in the tree for the evaluation to
// report. Subtrees passed in are otherwise taken as they are.

#include "calc/FormulaTree.h"

Expr Constant(long double value);
Expr Negated(const Expr &a);
Expr Sum(const Expr &a, const Expr &b);
Expr Difference(const Expr &a, const Expr &b);
Expr Product(const Expr &a, const Expr &b);
Expr Quotient(const Expr &a, const Expr &b);
Expr PowerOf(const Expr &base, const Expr &exponent);

bool IsNumber(const Expr &e, long double value);
