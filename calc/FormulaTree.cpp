/*
 * Builds immutable expression nodes. Each builder fills a default FormulaNode and wraps it in a
 * shared pointer to const, so fields a kind does not use keep their defaults (kind Number,
 * quantity −1). One name table serves the lookup in both directions between functions and their
 * names. SameTree and Uses walk trees recursively and treat a null child as an empty branch.
 */
#include "calc/FormulaTree.h"

#include <array>

namespace {

// The pointee is const, so a subtree shared between a formula and its derivative cannot change
// after it is built.
Expr make(FormulaNode node) {
    return std::make_shared<const FormulaNode>(std::move(node));
}

struct NamedFunction {
    FormulaFunction function;
    const char *name;
};

// Lookups scan this table linearly and stop at the first entry that matches.
constexpr std::array<NamedFunction, 11> functions{{
    {FormulaFunction::Sqrt, "sqrt"},
    {FormulaFunction::Sin, "sin"},
    {FormulaFunction::Cos, "cos"},
    {FormulaFunction::Tan, "tan"},
    {FormulaFunction::Asin, "asin"},
    {FormulaFunction::Acos, "acos"},
    {FormulaFunction::Atan, "atan"},
    {FormulaFunction::Ln, "ln"},
    {FormulaFunction::Lg, "lg"},
    {FormulaFunction::Exp, "exp"},
    {FormulaFunction::Abs, "abs"},
}};

} // namespace

// Relies on the default kind being Number.
Expr NumberNode(long double value) {
    FormulaNode node;
    node.number = value;
    return make(std::move(node));
}

Expr QuantityNode(int index, const QString &name) {
    FormulaNode node;
    node.kind = NodeKind::Quantity;
    node.quantity = index;
    node.name = name;
    return make(std::move(node));
}

Expr PiNode() {
    FormulaNode node;
    node.kind = NodeKind::Pi;
    return make(std::move(node));
}

Expr UnaryNode(NodeKind kind, Expr operand) {
    FormulaNode node;
    node.kind = kind;
    node.left = std::move(operand);
    return make(std::move(node));
}

Expr FunctionNode(FormulaFunction function, Expr argument) {
    FormulaNode node;
    node.kind = NodeKind::Function;
    node.function = function;
    node.left = std::move(argument);
    return make(std::move(node));
}

Expr BinaryNode(NodeKind kind, Expr left, Expr right) {
    FormulaNode node;
    node.kind = kind;
    node.left = std::move(left);
    node.right = std::move(right);
    return make(std::move(node));
}

QString FunctionName(FormulaFunction function) {
    for (const NamedFunction &f : functions) {
        if (f.function == function)
            return QString::fromLatin1(f.name);
    }
    // Reached only for a function missing from the table.
    return {};
}

// The name is compared exactly, with case significant. On false, *function is left untouched.
bool FunctionNamed(const QString &name, FormulaFunction *function) {
    for (const NamedFunction &f : functions) {
        if (name == QLatin1String(f.name)) {
            *function = f.function;
            return true;
        }
    }
    return false;
}

bool IsBinary(NodeKind kind) {
    return kind == NodeKind::Add || kind == NodeKind::Subtract || kind == NodeKind::Multiply ||
           kind == NodeKind::Divide || kind == NodeKind::Power;
}

// Identical pointers, including two nulls, are the same tree. Quantities compare by index, not by
// name. Numbers compare with ==, so 0 equals −0 and NaN never equals NaN unless it is the same
// node.
bool SameTree(const Expr &a, const Expr &b) {
    if (a == b)
        return true;
    if (!a || !b || a->kind != b->kind)
        return false;
    switch (a->kind) {
    case NodeKind::Number:
        return a->number == b->number;
    case NodeKind::Quantity:
        return a->quantity == b->quantity;
    case NodeKind::Pi:
        return true;
    case NodeKind::Function:
        return a->function == b->function && SameTree(a->left, b->left);
    default:
        return SameTree(a->left, b->left) && SameTree(a->right, b->right);
    }
}

// Null children end the search, so leaves and unary nodes need no special case.
bool Uses(const Expr &e, int quantity) {
    if (!e)
        return false;
    if (e->kind == NodeKind::Quantity)
        return e->quantity == quantity;
    return Uses(e->left, quantity) || Uses(e->right, quantity);
}
