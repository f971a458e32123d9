#pragma once
// The error of a quantity computed by a formula from measured ones (x̄ᵢ their means, Δxᵢ their
// total errors), in extended precision with the calculation's error kinds:
//   the probable error  Δy = √Σ (∂f/∂xᵢ · Δxᵢ)²,
//   the maximum error   Δy = Σ |∂f/∂xᵢ · Δxᵢ|;
// and, for a formula that is a product of powers f = C · Π xᵢ^aᵢ, the relative errors the
// logarithm of the formula gives:
//   maximum   ε = Σ |aᵢ| · Δxᵢ / |x̄ᵢ|,
//   probable  ε = √Σ (aᵢ · Δxᵢ / x̄ᵢ)²   (fractions, not percent).

#include "calc/FormulaTree.h"

#include <optional>
#include <vector>

// `partials[i]` is ∂f/∂xᵢ at the means, `errors[i]` is Δxᵢ.
long double ProbableError(const std::vector<long double> &partials,
                          const std::vector<long double> &errors);
long double MaximumError(const std::vector<long double> &partials,
                         const std::vector<long double> &errors);

struct PowerProduct {
    Expr constant;              // C, a tree without quantities
    std::vector<Expr> exponent; // aᵢ for the quantity with index i, trees without quantities
};

// f as C · Π xᵢ^aᵢ for the quantities with indices 0 … quantityCount − 1, or nothing when
// it is not one: a sum or difference of quantities, a quantity in an exponent or in a function
// other than the root. Constant subtrees of any kind go into C; "√u" is u^(1/2) and "x°" is
// π/180 · x. The exponents are simplified exactly ("1 / 2", "−2"); an unused quantity's is 0.
std::optional<PowerProduct> AsPowerProduct(const Expr &f, int quantityCount);

// `means[i]` is x̄ᵢ, `errors[i]` is Δxᵢ; the exponents are evaluated in extended precision.
long double MaximumRelativeError(const PowerProduct &f, const std::vector<long double> &means,
                                 const std::vector<long double> &errors);
long double ProbableRelativeError(const PowerProduct &f, const std::vector<long double> &means,
                                  const std::vector<long double> &errors);
