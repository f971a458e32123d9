/*
 * Turns the arguments and result of an indirect measurement into command-line texts. ValueArgument
 * reads one --value into a given Quantity, checking its value and error with the same readers the
 * calculation uses. IndirectOutput renders an IndirectResult as text, TSV or JSON. The TSV and
 * JSON writers and IndirectHelp all walk the same two field lists, IndirectFields for the result
 * and IndirectTermFields for each quantity of the formula, so a field added to those lists appears
 * in every format and in the help.
 */
#include "cli/IndirectOutput.h"

#include "calc/Errors.h"
#include "calc/Fields.h"
#include "calc/ResultWriter.h"
#include "calc/Rules.h"
#include "cli/WorkOutput.h"

namespace {

// The typographic minus, which ValueArgument replaces by an ASCII hyphen in the value before
// reading it, so "−1,5" and "-1,5" give the same value.
const QString MinusSign = QStringLiteral("−");

// Replaces each tab, line feed and carriage return with a space, so one field's text cannot split
// a TSV row or shift the cells after it; every other character is kept.
QString tsvCell(QString text) {
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

// A missing number is written as null rather than left out, so each numeric key appears in every
// object.
QString jsonValue(const std::optional<double> &value) {
    return value ? JsonNumber(*value) : QStringLiteral("null");
}

// A field's members: "key": number beside "key_text": text, or the lines as an array.
QStringList jsonMembers(const QList<ResultField> &fields) {
    QStringList members;
    for (const ResultField &field : fields) {
        // The solution is matched by its key and is the one field written as an array of its
        // lines, with no _text member beside it.
        if (field.name == Field::Solution.key) {
            QStringList lines;
            for (const QString &line : field.lines)
                lines << JsonString(line);
            members << JsonString(field.name) + QStringLiteral(": [") +
                           lines.join(QStringLiteral(", ")) + u']';
            continue;
        }
        // A numeric field gives two members, its number under its key and its text under key_text
        // (mean and mean_text); a non-numeric field gives only the _text member.
        if (field.numeric)
            members << JsonString(field.name) + QStringLiteral(": ") + jsonValue(field.value);
        members << JsonString(field.name + QStringLiteral("_text")) + QStringLiteral(": ") +
                       JsonString(field.text);
    }
    return members;
}

// The final line, then the solution label with a colon on a line of its own, then the solution's
// lines; an empty solution still leaves one empty line at the end.
QString text(const IndirectResult &r) {
    return r.finalLine + QStringLiteral("\n") + Field::Solution.label + QStringLiteral(":\n") +
           r.solution.join(u'\n') + u'\n';
}

QString tsv(const IndirectResult &r) {
    // Header row, then name, text and label per field; the solution and any field with lines are
    // skipped, since several lines do not fit one cell.
    QString out = ResultColumns.join(u'\t') + u'\n';
    for (const ResultField &field : IndirectFields(r)) {
        if (field.lines.isEmpty() && field.name != Field::Solution.key)
            out += field.name + u'\t' + tsvCell(field.text) + u'\t' + field.label + u'\n';
    }
    QStringList titles;
    // The title row is built from a default IndirectTerm, so it has the keys of every term row in
    // the same order and is written even when there are no terms.
    for (const ResultField &field : IndirectTermFields(IndirectTerm()))
        titles << field.name;
    out += u'\n' + titles.join(u'\t') + u'\n';
    for (const IndirectTerm &term : r.terms) {
        QStringList cells;
        for (const ResultField &field : IndirectTermFields(term))
            cells << tsvCell(field.text);
        out += cells.join(u'\t') + u'\n';
    }
    return out;
}

QString json(const IndirectResult &r) {
    QStringList members;
    for (const QString &member : jsonMembers(IndirectFields(r)))
        members << QStringLiteral("  ") + member;
    QStringList quantities;
    for (const IndirectTerm &term : r.terms)
        quantities << QStringLiteral("    {") +
                          jsonMembers(IndirectTermFields(term)).join(QStringLiteral(", ")) + u'}';
    // With no quantities the array is written inline as [] instead of an empty bracketed block.
    members << QStringLiteral("  \"quantities\": ") +
                   (quantities.isEmpty()
                        ? QStringLiteral("[]")
                        : QStringLiteral("[\n") + quantities.join(QStringLiteral(",\n")) +
                              QStringLiteral("\n  ]"));
    return QStringLiteral("{\n") + members.join(QStringLiteral(",\n")) + QStringLiteral("\n}\n");
}

} // namespace

// Only the first "=" splits name from the rest. Example: "D = 12,32 +- 0,04" gives name "D"; "+-"
// becomes "±" and the split gives value "12,32" and error "0,04". The Quantity is always Given and
// is returned on failure too, partly filled, so callers must check `error`, not the result.
Quantity ValueArgument(const QString &argument, QString *error) {
    Quantity q;
    q.kind = Quantity::Given;
    const auto wrong = [&](const QString &why) {
        *error = QStringLiteral("--value '%1': %2.").arg(ShownReading(argument), why);
        return q;
    };
    const qsizetype equals = argument.indexOf(u'=');
    if (equals < 0)
        return wrong(QStringLiteral("нужно «имя = значение ± погрешность»"));
    q.name = argument.left(equals).trimmed();
    if (!IsQuantityName(q.name))
        return wrong(QStringLiteral("«%1» — не имя величины: буквы, цифры и «_», не с цифры")
                         .arg(ShownReading(q.name)));
    QString rest = argument.mid(equals + 1);
    rest.replace(QStringLiteral("+-"), QStringLiteral("±"));
    const QStringList parts = rest.split(u'±');
    // No "±" or more than one is rejected with the same message as a missing "=".
    if (parts.size() != 2)
        return wrong(QStringLiteral("нужно «имя = значение ± погрешность»"));
    q.value = parts.at(0).trimmed().replace(MinusSign, QStringLiteral("-"));
    q.error = parts.at(1).trimmed();
    // Both readers are called only to see whether they throw; their results are discarded and the
    // trimmed texts are what the Quantity keeps.
    try {
        ReadingValue(q.value);
    } catch (const std::exception &e) {
        return wrong(QStringLiteral("значение: ") + ShownMessage(e));
    }
    try {
        InstrumentErrorOf(q.error);
    } catch (const std::exception &e) {
        return wrong(QStringLiteral("погрешность: ") + ShownMessage(e));
    }
    // `error` is written on every path, success included, so it must never be null.
    error->clear();
    return q;
}

// Any format other than "tsv" or "json", an empty one included, gives the text form.
QString IndirectOutput(const QString &format, const IndirectResult &result) {
    if (format == u"tsv")
        return tsv(result);
    if (format == u"json")
        return json(result);
    return text(result);
}

// The key lists come from a default result and term, so the help follows IndirectFields and
// IndirectTermFields. The TSV list drops the solution key, as tsv() does, while the JSON list
// keeps it.
QString IndirectHelp() {
    QStringList keys;
    for (const ResultField &field : IndirectFields(IndirectResult()))
        keys << field.name;
    QStringList termKeys;
    for (const ResultField &field : IndirectTermFields(IndirectTerm()))
        termKeys << field.name;
    const QString fields = keys.join(QStringLiteral(", "));
    keys.removeAll(Field::Solution.key);
    const QString tsvFields = keys.join(QStringLiteral(", "));
    const QString termFields = termKeys.join(QStringLiteral(", "));
    return QStringLiteral(
               "\nКосвенное измерение:\n"
               "  --indirect «имя = выражение» (без «=» величина — y): числа с запятой или\n"
               "  точкой, + − * / ^, ² ³, скобки, sqrt или √, sin cos tan asin acos atan\n"
               "  (радианы; «°» после числа или имени — градусы), ln lg exp abs, π или pi.\n"
               "  Каждая величина формулы — --value «имя = значение ± погрешность» («+-»\n"
               "  вместо «±»); с ними действуют --probability, --unit (единица результата)\n"
               "  и --format. Результат — с вероятной погрешностью Δy = √Σ(∂y/∂xᵢ · Δxᵢ)².\n"
               "  text  окончательный результат, затем «Решение:» и строки решения.\n") +
           WrappedHelp(QStringLiteral("  tsv   "),
                       QStringLiteral("«quantity, value, label» и по строке на поле: %1; пустая "
                                      "строка, затем строка «%2» и по строке "
                                      "на величину формулы.")
                           .arg(tsvFields, termFields)) +
           WrappedHelp(QStringLiteral("  json  "),
                       QStringLiteral("объект с полями %1: число рядом со своим текстом (mean и "
                                      "mean_text), у текста только *_text, solution — массив "
                                      "строк; quantities — массив величин формулы с полями %2 "
                                      "так же. Числа не округлены, тексты — как в решении.")
                           .arg(fields, termFields)) +
           QStringLiteral(
               "  Формула или значение не читаются — код выхода 2; расчёт остановился — 1.\n");
}
