#pragma once
// Partial derivatives of a formula's tree by the sum, product, quotient, power and chain
// rules, built with the simplifying node functions of calc/FormulaSimplify.h.

#include "calc/FormulaTree.h"

// ∂e/∂x for the quantity x with this index; the number 0 when e does not hold it.
Expr Derivative(const Expr &e, int quantity);
