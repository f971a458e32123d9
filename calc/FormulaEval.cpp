/*
 * Evaluates a formula tree recursively in long double. Each failure is mapped to one of the
 * calculation's exception types rather than letting NaN or infinity spread into later steps.
 * Results that could become NaN or infinite pass through checked. Functions with a restricted
 * domain are tested before the library call, and the error names the failing node's printed
 * formula.
 */
#include "calc/FormulaEval.h"

#include "calc/Errors.h"
#include "calc/FormulaPrint.h"
#include "calc/Rules.h"

#include <cmath>

namespace {

// NaN means the result has no value; an infinity means it left the extended range.
long double checked(long double value) {
    if (std::isnan(value))
        throw EInvalidOp();
    if (std::isinf(value))
        throw EOverflow();
    return value;
}

// Appends the printed subtree e, so the message shows the whole call or power that failed.
[[noreturn]] void outsideDomain(const char *what, const Expr &e) {
    throw EDomainError(std::string(what) + ": " + FormulaText(e).toStdString());
}

long double power(long double base, long double exponent, const Expr &e) {
    // A zero base is settled before pow: 0^−1 throws EZeroDivide, 0^0 is 1, and 0^2 is 0.
    if (base == 0.0L) {
        if (exponent < 0.0L)
            throw EZeroDivide();
        return exponent == 0.0L ? 1.0L : 0.0L;
    }
    // A negative base needs a whole exponent: (−2)^3 = −8 passes, while (−8)^(1/3) is rejected
    // even though a real cube root exists.
    if (base < 0.0L && std::trunc(exponent) != exponent)
        outsideDomain("Степень отрицательного числа с дробным показателем", e);
    return checked(std::pow(base, exponent));
}

long double function(FormulaFunction f, long double x, const Expr &e) {
    switch (f) {
    // The guarded cases skip checked because, inside their domain, the library results are finite
    // for a finite argument.
    case FormulaFunction::Sqrt:
        if (x < 0.0L)
            outsideDomain("Корень из отрицательного числа", e);
        return std::sqrt(x);
    case FormulaFunction::Sin:
        return checked(std::sin(x));
    case FormulaFunction::Cos:
        return checked(std::cos(x));
    case FormulaFunction::Tan:
        return checked(std::tan(x));
    case FormulaFunction::Asin:
        if (x < -1.0L || x > 1.0L)
            outsideDomain("Арксинус числа больше 1 по модулю", e);
        return std::asin(x);
    case FormulaFunction::Acos:
        if (x < -1.0L || x > 1.0L)
            outsideDomain("Арккосинус числа больше 1 по модулю", e);
        return std::acos(x);
    case FormulaFunction::Atan:
        return std::atan(x);
    case FormulaFunction::Ln:
        if (x <= 0.0L)
            outsideDomain("Логарифм неположительного числа", e);
        return std::log(x);
    case FormulaFunction::Lg:
        if (x <= 0.0L)
            outsideDomain("Логарифм неположительного числа", e);
        return std::log10(x);
    case FormulaFunction::Exp:
        return checked(std::exp(x));
    case FormulaFunction::Abs:
        return std::fabs(x);
    }
    throw EInvalidOp();
}

} // namespace

long double Evaluate(const Expr &e, const std::vector<long double> &values) {
    switch (e->kind) {
    case NodeKind::Number:
        return e->number;
    case NodeKind::Quantity:
        // A quantity index without a matching value throws instead of reading past the vector. The
        // value itself still goes through checked, so a NaN or infinite input is rejected.
        if (e->quantity < 0 || static_cast<std::size_t>(e->quantity) >= values.size())
            throw EMireloError("Формула: нет значения величины «" + e->name.toStdString() + "»");
        return checked(values[static_cast<std::size_t>(e->quantity)]);
    case NodeKind::Pi:
        return PiValue;
    case NodeKind::Degrees:
        // Converts degrees to radians: 180° gives PiValue.
        return checked(Evaluate(e->left, values) * PiValue / 180.0L);
    case NodeKind::Negate:
        // Negating a finite value keeps it finite, so no check is needed.
        return -Evaluate(e->left, values);
    case NodeKind::Function:
        return function(e->function, Evaluate(e->left, values), e);
    case NodeKind::Add:
        return checked(Evaluate(e->left, values) + Evaluate(e->right, values));
    case NodeKind::Subtract:
        return checked(Evaluate(e->left, values) - Evaluate(e->right, values));
    case NodeKind::Multiply:
        return checked(Evaluate(e->left, values) * Evaluate(e->right, values));
    case NodeKind::Divide: {
        // The dividend is evaluated before the divisor, which fixes which operand's error is
        // reported first. Divide from calc/Rules.h then performs the division.
        const long double a = Evaluate(e->left, values);
        return checked(Divide(a, Evaluate(e->right, values)));
    }
    case NodeKind::Power: {
        // The base is evaluated before the exponent, for the same fixed order of error reports.
        const long double base = Evaluate(e->left, values);
        return power(base, Evaluate(e->right, values), e);
    }
    }
    // Reached only for a node kind that none of the cases above covers.
    throw EInvalidOp();
}
