#pragma once
// A formula's expression tree: small immutable nodes shared by pointer, so that a derivative
// reuses the subtrees of its formula. The node functions here build nodes as they are; the
// simplifying ones are in calc/FormulaSimplify.h.

#include <QString>

#include <memory>

enum class NodeKind {
    Number,
    Quantity,
    Pi,
    Degrees, // its operand, in degrees, as radians
    Negate,
    Function,
    Add,
    Subtract,
    Multiply,
    Divide,
    Power,
};

enum class FormulaFunction { Sqrt, Sin, Cos, Tan, Asin, Acos, Atan, Ln, Lg, Exp, Abs };

struct FormulaNode;
using Expr = std::shared_ptr<const FormulaNode>;

struct FormulaNode {
    NodeKind kind = NodeKind::Number;
    long double number = 0.0L;                        // Number
    int quantity = -1;                                // Quantity: its index among the known names
    QString name;                                     // Quantity
    FormulaFunction function = FormulaFunction::Sqrt; // Function
    Expr left;  // the operand of Degrees, Negate and Function; a binary node's left operand
    Expr right; // a binary node's right operand
};

// π in extended precision.
constexpr long double PiValue = 3.141592653589793238462643383279502884L;

Expr NumberNode(long double value);
Expr QuantityNode(int index, const QString &name);
Expr PiNode();
Expr UnaryNode(NodeKind kind, Expr operand); // Degrees or Negate
Expr FunctionNode(FormulaFunction function, Expr argument);
Expr BinaryNode(NodeKind kind, Expr left, Expr right);

// The name a function is written with: "sqrt", "sin", …, "abs".
QString FunctionName(FormulaFunction function);
// The function written with `name`; false when there is none.
bool FunctionNamed(const QString &name, FormulaFunction *function);

bool IsBinary(NodeKind kind);
// Whether two trees are the same expression, node for node.
bool SameTree(const Expr &a, const Expr &b);
// Whether the tree holds the quantity with this index.
bool Uses(const Expr &e, int quantity);
