/*
 * Propagates measurement errors through a formula. An absolute error pairs each partial
 * derivative's value with its quantity's error, then adds the products either in quadrature
 * (probable) or as absolute values (maximum). For a relative error, AsPowerProduct first
 * recognizes the formula as a constant times a product of powers of the quantities, with each
 * exponent held as a simplified tree. Each term is then an exponent's value times error over mean.
 * Through finite, a NaN or infinite value anywhere becomes a thrown error instead of a result.
 */
#include "calc/IndirectError.h"

#include "calc/Errors.h"
#include "calc/FormulaEval.h"
#include "calc/FormulaSimplify.h"
#include "calc/Rules.h"

#include <cmath>

namespace {

// NaN is reported as an invalid operation and an infinity as an overflow.
long double finite(long double value) {
    if (std::isnan(value))
        throw EInvalidOp();
    if (std::isinf(value))
        throw EOverflow();
    return value;
}

// Checks the quantity indices 0 to quantityCount − 1.
bool usesAny(const Expr &e, int quantityCount) {
    for (int i = 0; i < quantityCount; ++i) {
        if (Uses(e, i))
            return true;
    }
    return false;
}

// All exponents are zero, so the result stands for a factor that involves no quantity.
PowerProduct constantOnly(const Expr &c, int quantityCount) {
    return {c, std::vector<Expr>(static_cast<std::size_t>(quantityCount), Constant(0.0L))};
}

// Multiplying adds exponents and dividing subtracts them, and a side that is not a power product
// makes the whole result fail. Both sides must have been built with the same quantity count.
std::optional<PowerProduct> combined(const std::optional<PowerProduct> &a,
                                     const std::optional<PowerProduct> &b, bool divide) {
    if (!a || !b)
        return std::nullopt;
    PowerProduct out;
    out.constant = divide ? Quotient(a->constant, b->constant) : Product(a->constant, b->constant);
    for (std::size_t i = 0; i < a->exponent.size(); ++i)
        out.exponent.push_back(divide ? Difference(a->exponent[i], b->exponent[i])
                                      : Sum(a->exponent[i], b->exponent[i]));
    return out;
}

std::optional<PowerProduct> raised(const std::optional<PowerProduct> &a, const Expr &power) {
    if (!a)
        return std::nullopt;
    PowerProduct out;
    out.constant = PowerOf(a->constant, power);
    for (const Expr &exponent : a->exponent)
        out.exponent.push_back(Product(exponent, power));
    return out;
}

// For example, with m as index 0 and v as index 1, m · v² / 2 gives the constant 1/2 and the
// exponents (1, 2). Sums, functions other than √, and quantities in an exponent yield nothing.
std::optional<PowerProduct> powerProduct(const Expr &f, int n) {
    if (!usesAny(f, n))
        return constantOnly(f, n);
    switch (f->kind) {
    case NodeKind::Quantity: {
        PowerProduct out = constantOnly(Constant(1.0L), n);
        out.exponent[static_cast<std::size_t>(f->quantity)] = Constant(1.0L);
        return out;
    }
    case NodeKind::Degrees:
        // A value in degrees contributes the constant factor π / 180.
        return combined(constantOnly(Quotient(PiNode(), Constant(180.0L)), n),
                        powerProduct(f->left, n), false);
    case NodeKind::Negate:
        return combined(constantOnly(Constant(-1.0L), n), powerProduct(f->left, n), false);
    case NodeKind::Multiply:
        return combined(powerProduct(f->left, n), powerProduct(f->right, n), false);
    case NodeKind::Divide:
        return combined(powerProduct(f->left, n), powerProduct(f->right, n), true);
    case NodeKind::Power:
        if (usesAny(f->right, n))
            return std::nullopt;
        return raised(powerProduct(f->left, n), f->right);
    case NodeKind::Function:
        if (f->function != FormulaFunction::Sqrt)
            return std::nullopt;
        // A square root is treated as the power 1/2.
        return raised(powerProduct(f->left, n), Quotient(Constant(1.0L), Constant(2.0L)));
    default:
        return std::nullopt;
    }
}

// Σ of each term's value, or √Σ of their squares.
template <typename Term> long double summed(std::size_t count, bool squares, Term term) {
    long double sum = 0.0L;
    for (std::size_t i = 0; i < count; ++i) {
        const long double t = finite(term(i));
        sum = finite(sum + (squares ? t * t : std::fabs(t)));
    }
    return squares ? std::sqrt(sum) : sum;
}

// A zero exponent marks a quantity absent from the product, whose term is 0 without calling Divide
// on its mean.
long double relativeTerm(const PowerProduct &f, const std::vector<long double> &means,
                         const std::vector<long double> &errors, std::size_t i) {
    const long double a = Evaluate(f.exponent[i], means);
    if (a == 0.0L)
        return 0.0L;
    return finite(a * Divide(errors[i], means[i]));
}

} // namespace

// Partials and errors are paired by index, so errors needs at least as many entries as partials.
long double ProbableError(const std::vector<long double> &partials,
                          const std::vector<long double> &errors) {
    return summed(partials.size(), true, [&](std::size_t i) { return partials[i] * errors[i]; });
}

long double MaximumError(const std::vector<long double> &partials,
                         const std::vector<long double> &errors) {
    return summed(partials.size(), false, [&](std::size_t i) { return partials[i] * errors[i]; });
}

std::optional<PowerProduct> AsPowerProduct(const Expr &f, int quantityCount) {
    return powerProduct(f, quantityCount);
}

// For exponents (1, 2) with error-to-mean ratios 0.01 and 0.02, the result is 0.01 + 0.04 = 0.05.
long double MaximumRelativeError(const PowerProduct &f, const std::vector<long double> &means,
                                 const std::vector<long double> &errors) {
    return summed(f.exponent.size(), false,
                  [&](std::size_t i) { return relativeTerm(f, means, errors, i); });
}

// With the same numbers, the result is √(0.0001 + 0.0016), which is about 0.0412.
long double ProbableRelativeError(const PowerProduct &f, const std::vector<long double> &means,
                                  const std::vector<long double> &errors) {
    return summed(f.exponent.size(), true,
                  [&](std::size_t i) { return relativeTerm(f, means, errors, i); });
}
