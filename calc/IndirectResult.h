#pragma once
// The result of an indirect quantity: its formula read against the work's quantities, ȳ and
// the partial derivatives at the means, the probable error (which the result uses) and the
// maximum one (shown), ε, the result rounded by the lab result's rules and the worked
// solution in the help's steps. The window, the report and the command line all take their
// texts from IndirectResultOf.
//
// A formula uses the work's quantities only (measured and given), not another indirect
// quantity. Each quantity it uses brings its mean and its unrounded total error at the work's
// one probability: a measured one its lab result's x̄ and Δx, a given one its value and error.

#include "calc/FormulaParser.h"
#include "calc/LabResult.h"
#include "calc/Work.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What is wrong with a formula as typed: the message ("Формула: неизвестная величина «d»
// (символ 9)") and the 1-based position of the character it names.
struct FormulaProblem {
    QString message;
    int position = 0;
};

// The formula read against the work's quantity names; throws EFormulaError. Besides the
// parser's own errors, the computed quantity may not take the name of one of the work's
// quantities.
Formula ParseIndirectFormula(const Work &work, const QString &formula);
// The problem of a formula as typed, or nothing when it reads. An empty formula is a problem.
std::optional<FormulaProblem> CheckFormula(const Work &work, const QString &formula);

// One quantity the formula uses, with its part of the error.
struct IndirectTerm {
    int quantity = -1; // its index in the work
    QString name;
    QString unit;
    long double mean = 0.0L;  // x̄ᵢ
    long double error = 0.0L; // Δxᵢ, unrounded
    QString meanText;         // as its own result writes it (a given one: as typed)
    QString errorText;
    Expr derivative; // ∂f/∂xᵢ
    QString derivativeText;
    long double partial = 0.0L; // ∂f/∂xᵢ at the means
    QString partialText;
    long double term = 0.0L; // ∂f/∂xᵢ · Δxᵢ
    QString termText;
};

struct IndirectResult {
    // False when `message` says what stops the result, with a full stop; the fields below
    // are then filled as far as they were reached.
    bool reached = false;
    QString message;

    QString formulaText; // as typed, trimmed
    QString name;        // left of "=", else "y"
    QString unit;
    QString probability; // the work's ("0,95")
    Formula formula;
    // The quantities the formula uses, in the work's order.
    std::vector<IndirectTerm> terms;

    long double mean = 0.0L; // ȳ
    QString meanText;
    long double probable = 0.0L; // Δy = √Σ (∂f/∂xᵢ · Δxᵢ)²
    QString probableText;
    long double maximum = 0.0L; // Σ |∂f/∂xᵢ · Δxᵢ|
    QString maximumText;
    RelativeError relative; // probable Δy / |ȳ| · 100 %
    RoundedResult rounded;  // ȳ and the probable Δy
    // Whether the solution takes the logarithm of a product of powers.
    bool powerProduct = false;
    QString finalLine;
    QStringList solution;
};

// Never throws.
IndirectResult IndirectResultOf(const Work &work, const IndirectQuantity &indirect);
