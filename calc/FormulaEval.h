#pragma once
// A formula's tree evaluated in extended precision, with the calculation's error kinds:
// EZeroDivide for a non-zero value divided by zero (and zero to a negative power), EInvalidOp
// for 0/0 and any other result without a value, EOverflow for a result beyond the extended
// range, EDomainError, naming the function and its argument, for a logarithm of a
// non-positive number, a root of a negative one, asin or acos beyond ±1 and a negative
// number to a power that is not whole. Each is detected before or after its operation, so no
// floating-point trap is needed. 0^0 is 1.

#include "calc/FormulaTree.h"

#include <vector>

// `values[i]` is the value of the quantity with index i.
long double Evaluate(const Expr &e, const std::vector<long double> &values);
