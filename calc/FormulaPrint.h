#pragma once
// A formula's tree in the course's notation: "·" for a product, " / " for a fraction, "−"
// (U+2212) for minus, the exponents 2 and 3 as "²" and "³", "√" before an atom, "π", "°",
// numbers by FloatToStr (15 digits, a decimal comma); parentheses only where the reading
// needs them. ParseFormula reads the text back to the same value.

#include "calc/FormulaParser.h"
#include "calc/FormulaTree.h"

QString FormulaText(const Expr &e);
// "NAME = expression".
QString FormulaText(const Formula &formula);
