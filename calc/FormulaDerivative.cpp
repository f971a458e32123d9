/*
 * Builds the symbolic partial derivative of a formula tree with respect to one quantity index. It
 * recurses over node kinds and applies the sum, product, quotient, power and chain rules. Every
 * new node comes from the simplifying builders of calc/FormulaSimplify.h. Any subtree that does
 * not use the quantity is cut to the number 0 before its kind is examined.
 */
#include "calc/FormulaDerivative.h"

#include "calc/FormulaSimplify.h"

namespace {

Expr number(long double value) {
    return Constant(value);
}

Expr call(FormulaFunction function, const Expr &argument) {
    return FunctionNode(function, argument);
}

// f'(u) for the function f, to be multiplied by u'.
Expr outerDerivative(FormulaFunction function, const Expr &u, const Expr &du) {
    // Builds 1 − u², the expression under the root in the Asin and Acos derivatives.
    const auto oneMinusSquare = [&] { return Difference(number(1), PowerOf(u, number(2))); };
    // Each case returns f'(u) already multiplied by du: Sqrt gives du / (2·√u), and Lg gives du /
    // (u·ln 10).
    switch (function) {
    case FormulaFunction::Sqrt:
        return Quotient(du, Product(number(2), call(FormulaFunction::Sqrt, u)));
    case FormulaFunction::Sin:
        return Product(call(FormulaFunction::Cos, u), du);
    case FormulaFunction::Cos:
        return Negated(Product(call(FormulaFunction::Sin, u), du));
    case FormulaFunction::Tan:
        return Quotient(du, PowerOf(call(FormulaFunction::Cos, u), number(2)));
    case FormulaFunction::Asin:
        return Quotient(du, call(FormulaFunction::Sqrt, oneMinusSquare()));
    case FormulaFunction::Acos:
        return Negated(Quotient(du, call(FormulaFunction::Sqrt, oneMinusSquare())));
    case FormulaFunction::Atan:
        return Quotient(du, Sum(number(1), PowerOf(u, number(2))));
    case FormulaFunction::Ln:
        return Quotient(du, u);
    case FormulaFunction::Lg:
        return Quotient(du, Product(u, call(FormulaFunction::Ln, number(10))));
    case FormulaFunction::Exp:
        return Product(call(FormulaFunction::Exp, u), du);
    case FormulaFunction::Abs:
        // d|u| is built as u·du / |u|, which is du times the sign of u; at u = 0 the expression is
        // 0/0.
        return Quotient(Product(u, du), call(FormulaFunction::Abs, u));
    }
    // Reached only for a function value that none of the cases above covers.
    return number(0);
}

} // namespace

Expr Derivative(const Expr &e, int quantity) {
    // Returning zero early keeps the rules below from building terms for constant subtrees.
    if (!Uses(e, quantity))
        return number(0);
    const Expr &u = e->left;
    const Expr &v = e->right;
    switch (e->kind) {
    case NodeKind::Number:
    case NodeKind::Pi:
        return number(0);
    case NodeKind::Quantity:
        return number(1);
    case NodeKind::Degrees:
        // d(u°)/dx = u' · π/180, the same factor Evaluate uses to turn degrees into radians.
        return Product(Derivative(u, quantity), Quotient(PiNode(), number(180)));
    case NodeKind::Negate:
        return Negated(Derivative(u, quantity));
    case NodeKind::Function:
        return outerDerivative(e->function, u, Derivative(u, quantity));
    case NodeKind::Add:
        return Sum(Derivative(u, quantity), Derivative(v, quantity));
    case NodeKind::Subtract:
        return Difference(Derivative(u, quantity), Derivative(v, quantity));
    case NodeKind::Multiply:
        // A constant factor skips the product rule: d(c·v) is c·v', with no 0·v term to simplify
        // away.
        if (!Uses(u, quantity))
            return Product(u, Derivative(v, quantity));
        if (!Uses(v, quantity))
            return Product(Derivative(u, quantity), v);
        return Sum(Product(Derivative(u, quantity), v), Product(u, Derivative(v, quantity)));
    case NodeKind::Divide:
        // A constant denominator gives u'/v. A constant numerator gives −u·v'/v². Otherwise the
        // full quotient rule is used.
        if (!Uses(v, quantity))
            return Quotient(Derivative(u, quantity), v);
        if (!Uses(u, quantity))
            return Negated(Quotient(Product(u, Derivative(v, quantity)), PowerOf(v, number(2))));
        return Quotient(
            Difference(Product(Derivative(u, quantity), v), Product(u, Derivative(v, quantity))),
            PowerOf(v, number(2)));
    case NodeKind::Power:
        // A constant exponent gives v·u^(v−1)·u', so x^3 is built as 3·x^(3−1)·1 through the
        // simplifying builders.
        if (!Uses(v, quantity))
            return Product(Product(v, PowerOf(u, Difference(v, number(1)))),
                           Derivative(u, quantity));
        // A constant base gives a^v · ln a · v', reusing e itself as a^v.
        if (!Uses(u, quantity))
            return Product(Product(e, call(FormulaFunction::Ln, u)), Derivative(v, quantity));
        // When both base and exponent vary, the result is y·(v'·ln u + v·u'/u). The ln u in it
        // makes Evaluate throw a domain error at u ≤ 0.
        return Product(e, Sum(Product(Derivative(v, quantity), call(FormulaFunction::Ln, u)),
                              Quotient(Product(v, Derivative(u, quantity)), u)));
    }
    // Reached only for a node kind that none of the cases above covers.
    return number(0);
}
