/*
 * Provides tree builders that simplify while they build. Each public function first tries an exact
 * rational fold through rationalOf, reduced, foldExact and fromRational. This covers whole numbers
 * within ExactLimit, their negations, and literal whole-over-whole quotients. Otherwise it folds
 * in long double when the result is finite, and then rewrites the operands into a preferred shape
 * before making a node. factored splits off a product's numeric coefficient, powerOf and cancelled
 * combine powers of one base, and asQuotient pulls quotients out of typed products. The public
 * functions call one another recursively, so every intermediate result has already been
 * simplified.
 */
#include "calc/FormulaSimplify.h"

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <vector>

namespace {

// Whole numbers up to 2^30 and their quotients fold exactly: every sum of products of two
// stays within long long.
constexpr long long ExactLimit = 1LL << 30;

struct Rational {
    long long p = 0;
    // fromRational reads the sign from p alone, which relies on q being positive.
    long long q = 1; // > 0, and the fraction reduced
};

// NaN and infinities fail the bound test, so a value that passes converts to long long without
// overflow.
bool isWhole(long double v) {
    return std::fabs(v) <= static_cast<long double>(ExactLimit) && std::trunc(v) == v;
}

// The sign is moved onto p, and both parts are divided by their gcd (found by Euclid's algorithm).
// For example, (4, −6) becomes (−4, 6) and then (−2, 3). A zero numerator reduces to 0/1, and a
// zero denominator yields nothing.
std::optional<Rational> reduced(long long p, long long q) {
    if (q == 0)
        return std::nullopt;
    if (q < 0) {
        p = -p;
        q = -q;
    }
    long long a = p < 0 ? -p : p;
    long long b = q;
    while (b != 0) {
        const long long t = a % b;
        a = b;
        b = t;
    }
    if (a > 1) {
        p /= a;
        q /= a;
    }
    // The inputs may reach about 2^61 from the cross products, so the limit is checked only after
    // reduction.
    if (p > ExactLimit || p < -ExactLimit || q > ExactLimit)
        return std::nullopt;
    return Rational{static_cast<long long>(p), static_cast<long long>(q)};
}

// Only a whole number, its negation, or a literal quotient of two whole numbers has an exact value
// here. For example, 3 / 6 gives 1/2, while 2.5 or x gives nothing.
std::optional<Rational> rationalOf(const Expr &e) {
    switch (e->kind) {
    case NodeKind::Number:
        if (isWhole(e->number))
            return Rational{static_cast<long long>(e->number), 1};
        return std::nullopt;
    case NodeKind::Negate:
        if (const auto r = rationalOf(e->left))
            return Rational{-r->p, r->q};
        return std::nullopt;
    case NodeKind::Divide:
        if (e->left->kind == NodeKind::Number && e->right->kind == NodeKind::Number &&
            isWhole(e->left->number) && isWhole(e->right->number))
            return reduced(static_cast<long long>(e->left->number),
                           static_cast<long long>(e->right->number));
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The fraction is built in the shape rationalOf reads back: −1/2 becomes Negate(1 / 2), with the
// sign outside.
Expr fromRational(const Rational &r) {
    if (r.q == 1)
        return NumberNode(static_cast<long double>(r.p));
    const Expr fraction =
        BinaryNode(NodeKind::Divide, NumberNode(static_cast<long double>(std::llabs(r.p))),
                   NumberNode(static_cast<long double>(r.q)));
    return r.p < 0 ? UnaryNode(NodeKind::Negate, fraction) : fraction;
}

// Both operands exact: the exact result, when it stays within the limit.
std::optional<Expr> foldExact(NodeKind kind, const Expr &a, const Expr &b) {
    const auto x = rationalOf(a);
    const auto y = rationalOf(b);
    if (!x || !y)
        return std::nullopt;
    // For example, 1/2 + 1/3 gives (1·3 + 1·2, 2·3), which is 5/6. Dividing by zero makes the
    // denominator q1·0, which reduced rejects, so that division is not folded.
    const long long p1 = x->p, q1 = x->q, p2 = y->p, q2 = y->q;
    std::optional<Rational> r;
    switch (kind) {
    case NodeKind::Add:
        r = reduced(p1 * q2 + p2 * q1, q1 * q2);
        break;
    case NodeKind::Subtract:
        r = reduced(p1 * q2 - p2 * q1, q1 * q2);
        break;
    case NodeKind::Multiply:
        r = reduced(p1 * p2, q1 * q2);
        break;
    case NodeKind::Divide:
        r = reduced(p1 * q2, q1 * p2);
        break;
    default:
        break;
    }
    if (!r)
        return std::nullopt;
    return fromRational(*r);
}

bool isNumber(const Expr &e) {
    return e->kind == NodeKind::Number;
}

bool isZero(const Expr &e) {
    return isNumber(e) && e->number == 0.0L;
}

// A non-finite result is not folded, so the node stays and the evaluation meets the failing
// operation.
std::optional<Expr> foldNumbers(long double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    return NumberNode(value);
}

// e as a number times the rest, the numbers of a product multiplied out: (c, nullptr) for a
// number.
std::pair<long double, Expr> factored(const Expr &e) {
    // For example, 2 · (x · 3) gives (6, x) and Negate(x) gives (−1, x). If both factors are
    // numbers, the rest is nullptr.
    if (isNumber(e))
        return {e->number, nullptr};
    if (e->kind == NodeKind::Negate) {
        const auto [c, rest] = factored(e->left);
        return {-c, rest};
    }
    if (e->kind != NodeKind::Multiply)
        return {1.0L, e};
    const auto [cl, rl] = factored(e->left);
    const auto [cr, rr] = factored(e->right);
    const long double c = cl * cr;
    // No number in it: the product keeps its shape. A factor 1 as typed is a number, and goes.
    if (!std::isfinite(c) || (rl == e->left && rr == e->right))
        return {1.0L, e};
    if (rl && rr)
        return {c, BinaryNode(NodeKind::Multiply, rl, rr)};
    return {c, rl ? rl : rr};
}

// A factor as a base to a number power: x is x^1.
std::pair<Expr, Expr> powerOf(const Expr &e) {
    // An exponent counts as a number when it is a literal or has an exact value, such as Negate(2)
    // or 1 / 2.
    if (e->kind == NodeKind::Power && (isNumber(e->right) || rationalOf(e->right)))
        return {e->left, e->right};
    return {e, NumberNode(1.0L)};
}

// Nested products are flattened into their leaves, left to right.
void factorsOf(const Expr &e, std::vector<Expr> &out) {
    if (e->kind == NodeKind::Multiply) {
        factorsOf(e->left, out);
        factorsOf(e->right, out);
    } else {
        out.push_back(e);
    }
}

// The factors are rebuilt as a left-leaning chain, and an empty list gives 1, so callers may
// remove every factor.
Expr productOf(const std::vector<Expr> &factors) {
    Expr out;
    for (const Expr &f : factors)
        out = out ? BinaryNode(NodeKind::Multiply, out, f) : f;
    return out ? out : NumberNode(1.0L);
}

// A product with a quotient among its factors, as typed ("1/2 · m · v²"), as one numerator
// over one denominator (m · v² and 2), so that its numbers fold with the others.
std::optional<std::pair<Expr, Expr>> asQuotient(const Expr &e) {
    if (e->kind != NodeKind::Multiply)
        return std::nullopt;
    std::vector<Expr> factors;
    factorsOf(e, factors);
    std::vector<Expr> top;
    std::vector<Expr> bottom;
    for (const Expr &f : factors) {
        if (f->kind != NodeKind::Divide) {
            top.push_back(f);
            continue;
        }
        // A literal numerator 1 adds nothing to the product and is dropped.
        if (!IsNumber(f->left, 1.0L))
            top.push_back(f->left);
        bottom.push_back(f->right);
    }
    if (bottom.empty())
        return std::nullopt;
    return std::pair{productOf(top), productOf(bottom)};
}

// Powers of one base cancelled between a numerator and a denominator, which hold no number
// factor: "x · y / x³" is "y / x²". False when none cancels.
bool cancelled(Expr &numerator, Expr &denominator) {
    std::vector<Expr> top;
    std::vector<Expr> bottom;
    factorsOf(numerator, top);
    factorsOf(denominator, bottom);
    bool any = false;
    for (Expr &t : top) {
        for (Expr &b : bottom) {
            if (!t || !b)
                continue;
            const auto [tBase, tExponent] = powerOf(t);
            const auto [bBase, bExponent] = powerOf(b);
            if (!SameTree(tBase, bBase))
                continue;
            const Expr left = Difference(tExponent, bExponent);
            if (!isNumber(left) && !rationalOf(left))
                continue;
            any = true;
            // A leftover exponent such as Negate(2) is not a literal, so its sign is read from its
            // exact value.
            const bool positive = isNumber(left) ? left->number > 0.0L : rationalOf(left)->p > 0;
            t = positive ? PowerOf(tBase, left) : nullptr;
            b = isZero(left) || positive ? nullptr : PowerOf(bBase, Negated(left));
            break;
        }
    }
    if (!any)
        return false;
    std::erase(top, nullptr);
    std::erase(bottom, nullptr);
    numerator = productOf(top);
    denominator = productOf(bottom);
    return true;
}

// A number factor below zero, to be written as a subtraction.
bool negativeFactor(const Expr &e) {
    // For example, −2 · x and Negate(x) both count, so that Sum writes "a − 2 · x" instead of "a +
    // (−2 · x)".
    return factored(e).first < 0.0L;
}

} // namespace

bool IsNumber(const Expr &e, long double value) {
    return isNumber(e) && e->number == value;
}

Expr Constant(long double value) {
    return NumberNode(value);
}

// For example, −(3 · x) becomes −3 · x and −(a − b) becomes b − a. A product whose coefficient is
// 1 falls through to a plain negation.
Expr Negated(const Expr &a) {
    if (isNumber(a))
        return NumberNode(-a->number);
    if (a->kind == NodeKind::Negate)
        return a->left;
    if (a->kind == NodeKind::Multiply) {
        const auto [c, rest] = factored(a);
        if (!rest)
            return NumberNode(-c);
        if (c != 1.0L)
            return Product(NumberNode(-c), rest);
    }
    if (a->kind == NodeKind::Subtract)
        return Difference(a->right, a->left);
    return UnaryNode(NodeKind::Negate, a);
}

// The cases are tried in order: zero operands, exact fold, then long double fold. A negative right
// operand turns the sum into a difference, a negated left operand swaps the operands (−x + y
// becomes y − x), and x + x becomes 2 · x.
Expr Sum(const Expr &a, const Expr &b) {
    if (isZero(a))
        return b;
    if (isZero(b))
        return a;
    if (const auto exact = foldExact(NodeKind::Add, a, b))
        return *exact;
    if (isNumber(a) && isNumber(b)) {
        if (const auto folded = foldNumbers(a->number + b->number))
            return *folded;
    }
    if (b->kind == NodeKind::Negate)
        return Difference(a, b->left);
    if (negativeFactor(b))
        return Difference(a, Negated(b));
    if (a->kind == NodeKind::Negate)
        return Difference(b, a->left);
    if (SameTree(a, b))
        return Product(NumberNode(2.0L), a);
    return BinaryNode(NodeKind::Add, a, b);
}

// A difference of identical trees is 0, and a − (−b) becomes a + b, so no double sign is built.
Expr Difference(const Expr &a, const Expr &b) {
    if (isZero(b))
        return a;
    if (isZero(a))
        return Negated(b);
    if (const auto exact = foldExact(NodeKind::Subtract, a, b))
        return *exact;
    if (isNumber(a) && isNumber(b)) {
        if (const auto folded = foldNumbers(a->number - b->number))
            return *folded;
    }
    if (SameTree(a, b))
        return NumberNode(0.0L);
    if (b->kind == NodeKind::Negate)
        return Sum(a, b->left);
    if (negativeFactor(b))
        return Sum(a, Negated(b));
    return BinaryNode(NodeKind::Subtract, a, b);
}

Expr Product(const Expr &a, const Expr &b) {
    if (isZero(a) || isZero(b))
        return NumberNode(0.0L);
    if (const auto exact = foldExact(NodeKind::Multiply, a, b))
        return *exact;
    // Signs and quotients are pulled out of the product. For example, (1 / 2) · m becomes
    // Quotient(m, 2), which prints as "m / 2".
    if (a->kind == NodeKind::Negate)
        return Negated(Product(a->left, b));
    if (b->kind == NodeKind::Negate)
        return Negated(Product(a, b->left));
    if (a->kind == NodeKind::Divide)
        return Quotient(Product(a->left, b), a->right);
    if (b->kind == NodeKind::Divide)
        return Quotient(Product(a, b->left), b->right);
    if (const auto q = asQuotient(a))
        return Quotient(Product(q->first, b), q->second);
    if (const auto q = asQuotient(b))
        return Quotient(Product(a, q->first), q->second);
    const auto [ca, ra] = factored(a);
    const auto [cb, rb] = factored(b);
    // The coefficients multiply into a single factor placed first. Two single powers of one base
    // add their exponents: x² · x gives PowerOf(x, 3). If the coefficient overflows, the operands
    // are kept as given.
    long double c = ca * cb;
    if (!std::isfinite(c))
        return BinaryNode(NodeKind::Multiply, a, b);
    Expr rest;
    if (ra && rb) {
        const auto [baseA, exponentA] = powerOf(ra);
        const auto [baseB, exponentB] = powerOf(rb);
        if (SameTree(baseA, baseB)) {
            // The exponents may add up to nothing: x³ · x^(−3) is 1.
            const auto [cm, rm] = factored(PowerOf(baseA, Sum(exponentA, exponentB)));
            c *= cm;
            rest = rm;
        } else {
            rest = BinaryNode(NodeKind::Multiply, ra, rb);
        }
    } else
        rest = ra ? ra : rb;
    if (!rest)
        return NumberNode(c);
    if (c == 0.0L)
        return NumberNode(0.0L);
    if (c == 1.0L)
        return rest;
    if (c == -1.0L)
        return Negated(rest);
    return BinaryNode(NodeKind::Multiply, NumberNode(c), rest);
}

// The cases are ordered so that a zero divisor is kept before any folding could remove it, and x /
// 1 is just x.
Expr Quotient(const Expr &a, const Expr &b) {
    if (isZero(b))
        return BinaryNode(NodeKind::Divide, a, b);
    if (isZero(a))
        return NumberNode(0.0L);
    if (IsNumber(b, 1.0L))
        return a;
    if (const auto exact = foldExact(NodeKind::Divide, a, b))
        return *exact;
    if (isNumber(a) && isNumber(b)) {
        // A long double quotient is folded only when it multiplies back exactly. For example, 1.5
        // / 0.5 gives 3, while 1 / 0.3 stays a quotient.
        const long double q = a->number / b->number;
        if (std::isfinite(q) && q * b->number == a->number)
            return NumberNode(q);
        return BinaryNode(NodeKind::Divide, a, b);
    }
    if (a->kind == NodeKind::Negate)
        return Negated(Quotient(a->left, b));
    if (b->kind == NodeKind::Negate)
        return Negated(Quotient(a, b->left));
    // Nested quotients collapse into one fraction: (a / b) / c becomes a / (b · c), and a / (b /
    // c) becomes a · c / b.
    if (a->kind == NodeKind::Divide)
        return Quotient(a->left, Product(a->right, b));
    if (b->kind == NodeKind::Divide)
        return Quotient(Product(a, b->right), b->left);
    if (const auto q = asQuotient(a))
        return Quotient(q->first, Product(q->second, b));
    if (const auto q = asQuotient(b))
        return Quotient(Product(a, q->second), q->first);
    if (SameTree(a, b))
        return NumberNode(1.0L);
    // "6 · x / (4 · y)" is "3 · x / (2 · y)".
    const auto [ca, ra] = factored(a);
    const auto [cb, rb] = factored(b);
    // Whole coefficients are reduced only when at least one side has more than a number. The
    // result is rebuilt only when the reduction changed a coefficient, which stops the recursion.
    if ((ra || rb) && isWhole(ca) && isWhole(cb) && cb != 0.0L) {
        const auto r = reduced(static_cast<long long>(ca), static_cast<long long>(cb));
        if (r && (static_cast<long double>(r->p) != ca || static_cast<long double>(r->q) != cb)) {
            const Expr p = NumberNode(static_cast<long double>(r->p));
            const Expr q = NumberNode(static_cast<long double>(r->q));
            return Quotient(ra ? Product(p, ra) : p, rb ? Product(q, rb) : q);
        }
    }
    // The rests carry no number factor, so cancellation works on powers alone and the coefficients
    // are put back afterwards.
    if (ra && rb) {
        Expr top = ra;
        Expr bottom = rb;
        if (cancelled(top, bottom))
            return Quotient(Product(NumberNode(ca), top), Product(NumberNode(cb), bottom));
    }
    return BinaryNode(NodeKind::Divide, a, b);
}

// x^0 gives 1, including 0^0, x^1 gives x, and 1^n gives 1.
Expr PowerOf(const Expr &base, const Expr &exponent) {
    if (isZero(exponent))
        return NumberNode(1.0L);
    if (IsNumber(exponent, 1.0L))
        return base;
    if (IsNumber(base, 1.0L))
        return base;
    // (x^a)^n is x^(a·n) for a whole n wherever x^a has a value.
    if (base->kind == NodeKind::Power && isNumber(exponent) && isWhole(exponent->number) &&
        (isNumber(base->right) || rationalOf(base->right)))
        return PowerOf(base->left, Product(base->right, exponent));
    // A rational base with a whole exponent of magnitude up to 64 is raised by repeated
    // multiplication, checking the limit at each step. The loop stops on overflow and leaves the
    // node unfolded. A negative exponent inverts the result: (2/3)^−2 gives 4/9, then 9/4. An
    // inverted zero is rejected by reduced, so 0^−1 is not folded.
    const auto b = rationalOf(base);
    if (b && isNumber(exponent) && isWhole(exponent->number) && std::fabs(exponent->number) <= 64) {
        const long long n = static_cast<long long>(std::fabs(exponent->number));
        std::optional<Rational> r = Rational{1, 1};
        for (long long i = 0; i < n && r; ++i)
            r = reduced(r->p * b->p, r->q * b->q);
        if (r && exponent->number < 0)
            r = reduced(r->q, r->p);
        if (r)
            return fromRational(*r);
    }
    return BinaryNode(NodeKind::Power, base, exponent);
}
