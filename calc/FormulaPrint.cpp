/*
 * Turns an expression tree back into text by recursing over node kinds, with text dispatching to
 * power, function and rightOperand, which call text again for their operands. Each node gets a
 * precedence level from levelOf, and an operand is parenthesized only when its level is lower than
 * its context requires. A negative number ranks as a sign and gets the same parentheses as a
 * negation. The two public entry points print either a bare expression or "name = expression".
 */
#include "calc/FormulaPrint.h"

#include "calc/DecimalText.h"

namespace {

const QString Minus = QStringLiteral("−");

// The numeric order matters: a lower level binds more loosely, and the < and <= tests below
// compare levels by it.
enum Level { SumLevel = 1, ProductLevel, SignLevel, PowerLevel, AtomLevel };

bool negativeNumber(const Expr &e) {
    return e->kind == NodeKind::Number && e->number < 0.0L;
}

Level levelOf(const Expr &e) {
    switch (e->kind) {
    case NodeKind::Add:
    case NodeKind::Subtract:
        return SumLevel;
    case NodeKind::Multiply:
    case NodeKind::Divide:
        return ProductLevel;
    case NodeKind::Negate:
        return SignLevel;
    case NodeKind::Power:
        return PowerLevel;
    case NodeKind::Number:
        // A negative number prints with a leading minus, so it ranks with a sign. A power base −3
        // therefore prints as "(−3)²", because the parser would read "−3²" as −(3²).
        return negativeNumber(e) ? SignLevel : AtomLevel;
    default:
        return AtomLevel;
    }
}

QString text(const Expr &e);

QString parenthesized(const Expr &e, bool needed) {
    return needed ? QStringLiteral("(") + text(e) + QStringLiteral(")") : text(e);
}

// A binary operation's right operand, or an operand after a sign: one that starts with a
// sign of its own is always parenthesized.
QString rightOperand(const Expr &e, Level least) {
    const QString t = text(e);
    // The minus test catches operands whose level is high enough but whose text still starts with
    // a sign. For example, Add(a, Negate(b)) prints as "a + (−b)", not "a + −b".
    if (levelOf(e) < least || t.startsWith(Minus))
        return QStringLiteral("(") + t + QStringLiteral(")");
    return t;
}

QString numberText(long double value) {
    // The magnitude is printed and the sign is added as "−", so that the startsWith(Minus) test in
    // rightOperand also catches negative numbers.
    const QString digits = QString::fromStdString(FloatToStr(value < 0 ? -value : value));
    return value < 0 ? Minus + digits : digits;
}

QString power(const Expr &e) {
    const Expr &base = e->left;
    const Expr &exponent = e->right;
    const bool rootBase =
        base->kind == NodeKind::Function && base->function == FormulaFunction::Sqrt;
    // The parser reads "^" as right-associative, so a base that is itself a power, a sign or
    // anything looser needs parentheses: "(a^b)^c". A square-root base is always written "(√x)²".
    const QString b = parenthesized(base, levelOf(base) <= PowerLevel || rootBase);
    // The exponents 2 and 3 are the only ones that become superscripts, which the parser's postfix
    // rule reads back in the same place.
    if (exponent->kind == NodeKind::Number &&
        (exponent->number == 2.0L || exponent->number == 3.0L))
        return b + (exponent->number == 2.0L ? QStringLiteral("²") : QStringLiteral("³"));
    // Because "^" is right-associative, an exponent that is a power needs no parentheses, while a
    // product does: "a^(b · c)".
    return b + QStringLiteral("^") + rightOperand(exponent, PowerLevel);
}

QString function(const Expr &e) {
    if (e->function == FormulaFunction::Sqrt) {
        const Expr &argument = e->left;
        // "√" takes only an atom, so any other argument is wrapped: √(x²), √(x + 1).
        return QStringLiteral("√") + parenthesized(argument, levelOf(argument) < AtomLevel);
    }
    return FunctionName(e->function) + QStringLiteral("(") + text(e->left) + QStringLiteral(")");
}

QString text(const Expr &e) {
    switch (e->kind) {
    case NodeKind::Number:
        return numberText(e->number);
    case NodeKind::Quantity:
        return e->name;
    case NodeKind::Pi:
        return QStringLiteral("π");
    case NodeKind::Degrees:
        return text(e->left) + QStringLiteral("°");
    case NodeKind::Negate:
        return Minus + rightOperand(e->left, ProductLevel);
    case NodeKind::Function:
        return function(e);
    case NodeKind::Add:
        return text(e->left) + QStringLiteral(" + ") + rightOperand(e->right, SumLevel);
    case NodeKind::Subtract:
        return text(e->left) + QStringLiteral(" ") + Minus + QStringLiteral(" ") +
               rightOperand(e->right, ProductLevel);
    case NodeKind::Multiply:
        return parenthesized(e->left, levelOf(e->left) < ProductLevel) + QStringLiteral(" · ") +
               rightOperand(e->right, ProductLevel);
    case NodeKind::Divide:
        return parenthesized(e->left, levelOf(e->left) < ProductLevel) + QStringLiteral(" / ") +
               rightOperand(e->right, SignLevel);
    case NodeKind::Power:
        return power(e);
    }
    // This is reached only for a kind outside the switch, and yields empty text.
    return {};
}

} // namespace

QString FormulaText(const Expr &e) {
    return text(e);
}

QString FormulaText(const Formula &formula) {
    return formula.name + QStringLiteral(" = ") + text(formula.expression);
}
