// The formula parser on any bytes (read as UTF-8): it reads the text or throws EFormulaError
// with a position inside the text or just after it. A formula it reads is printed, and the
// print reads back to a tree that prints the same; so does each partial derivative, when its
// print is not beyond the formula limits. Evaluating the formula and its derivatives throws
// only the program's own error kinds.

#include "calc/Errors.h"
#include "calc/FormulaDerivative.h"
#include "calc/FormulaEval.h"
#include "calc/FormulaParser.h"
#include "calc/FormulaPrint.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const QStringList Names{"a", "b", "x", "ρ", "y"};
const std::vector<long double> Values{1.5L, -0.25L, 0.0L, 7.8L, 3.0L};

[[noreturn]] void fail(const char *what, const QString &text, const std::string &detail) {
    std::fprintf(stderr, "fuzz_formula: %s\n  text: \"%s\"\n  %s\n", what, qPrintable(text),
                 detail.c_str());
    std::abort();
}

bool beyondLimits(const EFormulaError &e) {
    const std::string message = e.message();
    return message.find("длиннее") != std::string::npos ||
           message.find("вложенность") != std::string::npos;
}

// The print of a tree reads back to a tree with the same print.
void readsBack(const QString &printed, const QString &source) {
    try {
        const Formula back = ParseFormula(printed, Names);
        if (FormulaText(back.expression) != printed)
            fail("the print does not read back to itself", source,
                 "print: " + printed.toStdString() +
                     "\n  again: " + FormulaText(back.expression).toStdString());
    } catch (const EFormulaError &e) {
        if (!beyondLimits(e))
            fail("the print does not read", source,
                 "print: " + printed.toStdString() + "\n  " + e.message());
    }
}

void evaluate(const Expr &e) {
    try {
        Evaluate(e, Values);
    } catch (const EMireloError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    Formula formula;
    try {
        formula = ParseFormula(text, Names);
    } catch (const EFormulaError &e) {
        const qsizetype characters = text.toUcs4().size();
        if (e.position() < 1 || e.position() > characters + 1)
            fail("position outside the text", text, e.message());
        if (e.message().rfind("Формула: ", 0) != 0)
            fail("message without its prefix", text, e.message());
        return 0;
    }
    readsBack(FormulaText(formula.expression), text);
    evaluate(formula.expression);
    for (int quantity = 0; quantity < Names.size(); ++quantity) {
        const Expr derivative = Derivative(formula.expression, quantity);
        readsBack(FormulaText(derivative), text);
        evaluate(derivative);
    }
    return 0;
}
