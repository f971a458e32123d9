// Computes indirect measurements by the program's formula rules and prints them, for
// indirect_reference.py. Input, one case a line, separated by tabs: the probability item, the
// formula, the unit, then for each quantity its name, mean and total error as texts. Output,
// one line a case, separated by "|":
//   "OK", ȳ, the probable and the maximum error, ε in percent, ε's text, the final line, then
//     for each quantity its name, the printed derivative and the derivative's value;
//   "ERR", the stage ("formula", "value", "∂" and a quantity's name, "error") and the message.
// A value is written exactly and the same on every system: "m:e" for m · 2^e with m a whole
// number, so that no printf of long double stands between the program and the model.

#include "calc/DecimalText.h"
#include "calc/FormulaDerivative.h"
#include "calc/FormulaEval.h"
#include "calc/FormulaParser.h"
#include "calc/FormulaPrint.h"
#include "calc/IndirectError.h"
#include "calc/LabResult.h"
#include "calc/Rules.h"
#include "platform/Platform.h"

#include <QStringList>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::string exact(long double value) {
    if (value == 0.0L)
        return "0:0";
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(value), &exponent);
    const auto mantissa = static_cast<unsigned long long>(std::ldexp(fraction, 64));
    std::string text = value < 0.0L ? "-" : "";
    text += std::to_string(mantissa);
    text += ':';
    text += std::to_string(exponent - 64);
    return text;
}

struct Stopped {
    std::string stage;
    std::string message;
};

template <typename Step> auto at(const std::string &stage, Step step) {
    try {
        return step();
    } catch (const EMireloError &e) {
        throw Stopped{stage, e.message()};
    }
}

std::string indirect(const QStringList &fields) {
    const int item = fields[0].toInt();
    const QString unit = fields[2];
    QStringList names;
    std::vector<long double> means;
    std::vector<long double> errors;
    for (qsizetype i = 3; i + 2 < fields.size(); i += 3) {
        names << fields[i];
        at("reading", [&] {
            means.push_back(StrToFloat(fields[i + 1].toStdString()));
            errors.push_back(StrToFloat(fields[i + 2].toStdString()));
            return 0;
        });
    }
    const Formula f = at("formula", [&] { return ParseFormula(fields[1], names); });
    const long double y = at("value", [&] { return Evaluate(f.expression, means); });
    std::string derivatives;
    std::vector<long double> partials;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const Expr d = Derivative(f.expression, static_cast<int>(i));
        const std::string stage = "∂" + names[i].toStdString();
        partials.push_back(at(stage, [&] { return Evaluate(d, means); }));
        derivatives += '|' + stage.substr(std::string("∂").size()) + '|' +
                       FormulaText(d).toStdString() + '|' + exact(partials.back());
    }
    const long double probable = at("error", [&] { return ProbableError(partials, errors); });
    const long double maximum = at("error", [&] { return MaximumError(partials, errors); });
    // ε of a computed quantity: only a value of exactly zero leaves it undefined.
    const RelativeError relative = at("error", [&] { return RelativeErrorOf(probable, y, 0.0L); });
    const RoundedResult rounded = RoundResult(y, probable);
    const QString line = FinalLine(f.name, unit, QString::fromStdString(FloatToStr(y)), rounded,
                                   relative, ProbabilityTexts().value(item));
    return "OK|" + exact(y) + '|' + exact(probable) + '|' + exact(maximum) + '|' +
           (relative.defined ? exact(relative.percent) : std::string()) + '|' +
           relative.text.toStdString() + '|' + line.toStdString() + derivatives;
}

} // namespace

int main() {
    Platform::setFloatingPointUnit();
    std::string text;
    while (std::getline(std::cin, text)) {
        const QStringList fields = QString::fromStdString(text).split(u'\t');
        if (fields.size() < 3)
            return 2;
        try {
            std::cout << indirect(fields) << '\n';
        } catch (const Stopped &stopped) {
            std::cout << "ERR|" << stopped.stage << '|' << stopped.message << '\n';
        }
    }
    return 0;
}
