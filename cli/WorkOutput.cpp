/*
 * Prints work files named on the command line. For each quantity of a work, rowOf reruns the
 * calculation into a QuantityRow of texts, and workText, workTsv and workJson lay those rows out
 * for one file. WorkListOutput wraps the per-file texts in a header, separators and a closing
 * bracket, so callers must call begin, then work once per file, then end, and write the strings in
 * that order. The other free functions decide which positional arguments are work files, reject
 * options that a work already settles, and build the help section with lines wrapped at 80
 * characters.
 */
#include "cli/WorkOutput.h"

#include "calc/DecimalText.h"
#include "calc/Fields.h"
#include "calc/IndirectResult.h"
#include "calc/ResultWriter.h"
#include "calc/Rules.h"
#include "calc/WorkFile.h"

#include <QDir>

#include <algorithm>

namespace {

// The columns of the TSV table and the keys of a quantity in JSON.
const QStringList WorkColumns{
    QStringLiteral("file"),        QStringLiteral("student"),
    QStringLiteral("group"),       QStringLiteral("quantity"),
    QStringLiteral("mean"),        QStringLiteral("error"),
    QStringLiteral("unit"),        QStringLiteral("relative_error_percent"),
    QStringLiteral("probability"), QStringLiteral("final")};

// Said of a work without quantities, in place of its lines.
const QString EmptyWorkText = QStringLiteral("В работе нет величин.");

// A quantity as the outputs show it. The numbers are texts as the program writes numbers
// (decimal comma, "1,2E-5" beyond the fixed form), empty where the quantity stops or has none.
struct QuantityRow {
    QString name;
    QString kind;
    QString unit;
    // True when the quantity got a final line; when false, mean, error and both relative texts
    // stay empty and `final` holds the reason.
    bool reached = false;
    // The mean and the error as the final line rounds them.
    QString mean;
    QString error;
    // The relative error in percent as a number text, empty when it is undefined; relativeText is
    // the calculation's own wording of it.
    QString relative;
    QString relativeText;
    // The work's probability for a measured quantity; a given one has no Student's coefficient.
    QString probability;
    // The final line, or what stops the quantity.
    QString final;
};

// A rounded mantissa as one number: the standard form's power of ten as the program's own
// exponent.
QString roundedNumber(const QString &mantissa, const RoundedResult &rounded) {
    // Without the standard form, or with exponent 0, the mantissa stands alone; otherwise mantissa
    // "1,2" with exponent -5 gives "1,2E-5".
    if (!rounded.standardForm || rounded.exponent == 0)
        return mantissa;
    return mantissa + u'E' + QString::number(rounded.exponent);
}

void setResult(QuantityRow &row, const QString &meanText, const RoundedResult &rounded,
               const RelativeError &relative) {
    // With a zero error the rounded figures are not used: the mean is the unrounded text passed in
    // and the error is written as "0".
    if (rounded.zeroError) {
        row.mean = meanText;
        row.error = QStringLiteral("0");
    } else {
        row.mean = roundedNumber(rounded.mean, rounded);
        row.error = roundedNumber(rounded.error, rounded);
    }
    row.relativeText = relative.text;
    if (relative.defined)
        row.relative = QString::fromStdString(FloatToStrF(relative.percent, ffGeneral, 2, 0));
}

QuantityRow rowOf(const Work &work, const Quantity &quantity) {
    QuantityRow row;
    row.name = quantity.name;
    row.unit = quantity.unit.trimmed();
    // Anything other than Measured is called "given" here; indirect quantities get their kind in
    // the other overload.
    row.kind =
        quantity.kind == Quantity::Measured ? QStringLiteral("measured") : QStringLiteral("given");
    const QuantityLine line = QuantityFinalLine(work, quantity);
    row.reached = line.reached;
    row.final = line.text;
    // A quantity that stops keeps only its name, unit, kind and the reason in `final`.
    if (!line.reached)
        return row;
    // What reached its final line computes again without an error.
    if (quantity.kind == Quantity::Measured) {
        const LabResult lab =
            LabResultOf(CalculationOf(work, quantity), LabInputsOf(work, quantity));
        setResult(row, lab.meanText, lab.rounded, lab.relative);
        row.probability = lab.probability;
    } else {
        const GivenResult given = GivenResultOf(quantity);
        // A given quantity's unrounded mean is its own value text, trimmed; it leaves probability
        // empty.
        setResult(row, quantity.value.trimmed(), given.rounded, given.relative);
    }
    return row;
}

QuantityRow rowOf(const Work &work, const IndirectQuantity &quantity) {
    // One call gives the reached flag, the final line or the reason, and the figures.
    const IndirectResult result = IndirectResultOf(work, quantity);
    QuantityRow row;
    // A formula that does not read names no quantity: it stands for itself.
    row.name = result.formula.expression ? result.name : result.formulaText;
    row.unit = result.unit;
    row.kind = QStringLiteral("indirect");
    row.reached = result.reached;
    // An unreached indirect quantity shows result.message, the reason it stopped, in place of a
    // final line.
    row.final = result.reached ? result.finalLine : result.message;
    if (result.reached) {
        setResult(row, result.meanText, result.rounded, result.relative);
        row.probability = result.probability;
    }
    return row;
}

// Every quantity's row, the indirect ones after the measured and given ones.
QList<QuantityRow> rowsOf(const Work &work) {
    QList<QuantityRow> rows;
    for (const Quantity &quantity : work.quantities)
        rows << rowOf(work, quantity);
    for (const IndirectQuantity &quantity : work.indirect)
        rows << rowOf(work, quantity);
    return rows;
}

// Empty only with neither ordinary nor indirect quantities; such a work still gets one line in
// text and in TSV.
bool isEmpty(const Work &work) {
    return work.quantities.isEmpty() && work.indirect.isEmpty();
}

// A tab or a line break inside a text would move the cells after it.
QString tsvField(QString text) {
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

// A number text of ours as JSON's number, null when there is none.
QString jsonNumber(const QString &text) {
    // NumberOf reads a number text as the program writes it; any text it cannot read becomes null.
    const std::optional<double> value = NumberOf(text);
    return value ? JsonNumber(*value) : QStringLiteral("null");
}

// With `present` false the member is null instead of a string, which keeps a stopped quantity
// apart from one whose text is empty.
QString jsonText(const QString &text, bool present = true) {
    return present ? JsonString(text) : QStringLiteral("null");
}

// `first` puts extra members before the common ones, the formula of an indirect quantity. Number
// texts are null when the quantity stopped, probability_text when there is no probability, while
// name, kind, unit and final_text are always strings.
QString quantityJson(const QuantityRow &row, const QStringList &first = {}) {
    const QStringList members =
        first +
        QStringList{QStringLiteral("\"name\": ") + JsonString(row.name),
                    QStringLiteral("\"kind\": ") + JsonString(row.kind),
                    QStringLiteral("\"unit\": ") + JsonString(row.unit),
                    QStringLiteral("\"reached\": ") +
                        (row.reached ? QStringLiteral("true") : QStringLiteral("false")),
                    QStringLiteral("\"mean\": ") + jsonNumber(row.mean),
                    QStringLiteral("\"mean_text\": ") + jsonText(row.mean, row.reached),
                    QStringLiteral("\"error\": ") + jsonNumber(row.error),
                    QStringLiteral("\"error_text\": ") + jsonText(row.error, row.reached),
                    QStringLiteral("\"relative_error_percent\": ") + jsonNumber(row.relative),
                    QStringLiteral("\"relative_error_percent_text\": ") +
                        jsonText(row.relativeText, row.reached),
                    QStringLiteral("\"probability\": ") + jsonNumber(row.probability),
                    QStringLiteral("\"probability_text\": ") +
                        jsonText(row.probability, !row.probability.isEmpty()),
                    QStringLiteral("\"final_text\": ") + JsonString(row.final)};
    return QStringLiteral("{") + members.join(QStringLiteral(", ")) + u'}';
}

QString workJson(const QString &file, const Work &work) {
    // QStringList::value gives an empty text for an item index out of range instead of failing,
    // and that text feeds both probability members.
    const QString probability = ProbabilityTexts().value(work.probabilityItem);
    QStringList quantities;
    // Six spaces of indent nest each quantity inside its work object, which is itself indented two
    // spaces inside the top-level array.
    for (const Quantity &quantity : work.quantities)
        quantities << QStringLiteral("      ") + quantityJson(rowOf(work, quantity));
    QStringList indirect;
    for (const IndirectQuantity &quantity : work.indirect)
        indirect << QStringLiteral("      ") +
                        quantityJson(rowOf(work, quantity), {QStringLiteral("\"formula\": ") +
                                                             JsonString(quantity.formula)});
    // An empty list is written inline as []; otherwise one item per line and the bracket closed at
    // the work's member indent.
    const auto list = [](const QStringList &items) {
        return items.isEmpty() ? QStringLiteral("[]")
                               : QStringLiteral("[\n") + items.join(QStringLiteral(",\n")) +
                                     QStringLiteral("\n    ]");
    };
    return QStringLiteral("  {\n    \"file\": %1,\n    \"student\": %2,\n    \"group\": %3,\n"
                          "    \"probability\": %4,\n    \"probability_text\": %5,\n"
                          "    \"quantities\": %6,\n    \"indirect\": %7\n  }")
        .arg(JsonString(file), JsonString(work.student), JsonString(work.group),
             jsonNumber(probability), JsonString(probability), list(quantities), list(indirect));
}

// Writes no header; WorkListOutput::begin writes it once for all files. Cells follow the order of
// WorkColumns and each goes through tsvField.
QString workTsv(const QString &file, const Work &work) {
    QString out;
    for (const QuantityRow &row : rowsOf(work)) {
        const QStringList cells{file,      work.student, work.group,   row.name,        row.mean,
                                row.error, row.unit,     row.relative, row.probability, row.final};
        QStringList fields;
        for (const QString &cell : cells)
            fields << tsvField(cell);
        out += fields.join(u'\t') + u'\n';
    }
    // The work is still listed, so that the table shows every file.
    if (isEmpty(work))
        out += QStringList{tsvField(file),
                           tsvField(work.student),
                           tsvField(work.group),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           EmptyWorkText}
                   .join(u'\t') +
               u'\n';
    return out;
}

// A reached final line is printed as it stands; a stopped quantity's reason is prefixed with its
// name, as "name: reason".
QString lineOf(const QuantityRow &row) {
    return row.reached ? row.final : row.name + QStringLiteral(": ") + row.final;
}

// With `titled`, a heading "file: student, group" comes first, leaving out a blank student or
// group, and the part after the colon when both are blank.
QString workText(const QString &file, const Work &work, bool titled) {
    QString out;
    if (titled) {
        QStringList who;
        for (const QString &text : {work.student.trimmed(), work.group.trimmed()}) {
            if (!text.isEmpty())
                who << text;
        }
        out += file + u':';
        if (!who.isEmpty())
            out += u' ' + who.join(QStringLiteral(", "));
        out += u'\n';
    }
    for (const QuantityRow &row : rowsOf(work))
        out += lineOf(row) + u'\n';
    if (isEmpty(work))
        out += EmptyWorkText + u'\n';
    return out;
}

} // namespace

// Decided by the file name alone, with the suffix matched in any letter case; whether the file
// exists is not checked.
bool IsWorkFileArgument(const QString &argument) {
    return argument.endsWith(u'.' + WorkFileSuffix, Qt::CaseInsensitive);
}

bool HasWorkFiles(const QStringList &positional) {
    return std::any_of(positional.begin(), positional.end(), IsWorkFileArgument);
}

// Returns the first problem found, positional arguments before options; an empty text means the
// combination is allowed. Only --calc and --format may go with work files.
QString WorkArgumentsError(const QStringList &positional, const QStringList &optionNames) {
    const auto reading = std::find_if_not(positional.begin(), positional.end(), IsWorkFileArgument);
    if (reading != positional.end())
        return QStringLiteral("Файлы работ и показания не смешиваются: '%1' — не файл работы "
                              "(*.%2).")
            .arg(ShownReading(*reading), WorkFileSuffix);
    for (const QString &name : optionNames) {
        if (name != u"calc" && name != u"format")
            return QStringLiteral("--%1 не сочетается с файлами работ: вероятность, имена, "
                                  "единицы и погрешности приборов записаны в самих работах.")
                .arg(ShownReading(name));
    }
    return QString();
}

// Greedy wrapping at 80 characters: `first` opens the first line and its width in spaces indents
// the rest. A line breaks only once it holds a word, so a word longer than the room gets a line of
// its own. Example: first "  tsv   " is 8 characters, so later lines start with 8 spaces.
QString WrappedHelp(const QString &first, const QString &text) {
    const QString indent(first.size(), u' ');
    QString out;
    QString line = first;
    for (const QString &word : text.split(u' ')) {
        if (line.size() > indent.size() && line.size() + 1 + word.size() > 80) {
            out += line + u'\n';
            line = indent;
        }
        line += (line.size() > indent.size() ? QStringLiteral(" ") : QString()) + word;
    }
    return out + line + u'\n';
}

// Only the tsv part is wrapped, since its column list comes from WorkColumns; the text and json
// parts are fixed lines.
QString WorkFilesHelp() {
    return QStringLiteral(
               "\nФайлы работ:\n"
               "  Аргумент --calc, который оканчивается на .%1, — файл работы; показания с\n"
               "  файлами не смешиваются. Вероятность, имена, единицы и приборы записаны в\n"
               "  работах, поэтому с ними действует только --format.\n"
               "  text  по строке на величину каждой работы (косвенные — после остальных), как\n"
               "        её итог показывает панель «Работа»: «D = (12,32 ± 0,04) мм;  ε = 0,34 %;\n"
               "        p = 0,95»; у величины, которую рассчитать нельзя, — «имя: причина».\n"
               "        Если работ несколько, строкам каждой предшествует «файл: студент,\n"
               "        группа», работы разделены пустой строкой.\n")
               .arg(WorkFileSuffix) +
           WrappedHelp(QStringLiteral("  tsv   "),
                       QStringLiteral("строка заголовка и по строке на величину каждой работы: "
                                      "%1; среднее и погрешность округлены, как в итоге, числа с "
                                      "десятичной запятой, как их пишет окно.")
                           .arg(WorkColumns.join(QStringLiteral(", ")))) +
           QStringLiteral(
               "  json  массив работ: file, student, group, probability, quantities и indirect;\n"
               "        у величины name, kind (measured, given или indirect), unit, reached,\n"
               "        числа mean, error, relative_error_percent и probability с текстами\n"
               "        (mean_text…) и final_text — итог или причина; у косвенной ещё formula.\n"
               "  Повреждённая работа — сообщение в стандартный поток ошибок; остальные\n"
               "  печатаются, код выхода 1. Проверить группу:\n"
               "    mirelo --calc --format tsv группа/*.%1 > группа.tsv\n")
               .arg(WorkFileSuffix);
}

// `files` is how many works will be printed; the text form titles each work only when there are
// more than one.
WorkListOutput::WorkListOutput(const QString &format, qsizetype files)
    : m_format(format), m_files(files) {}

QString WorkListOutput::begin() const {
    if (m_format == u"tsv")
        return WorkColumns.join(u'\t') + u'\n';
    if (m_format == u"json")
        return QStringLiteral("[\n");
    return QString();
}

// Paths are shown with the platform's separators. The count of printed works puts a separator
// before every work but the first in JSON and text; TSV rows already end in a line break.
QString WorkListOutput::work(const QString &path, const Work &work) {
    const QString file = QDir::toNativeSeparators(path);
    const bool first = m_printed++ == 0;
    if (m_format == u"tsv")
        return workTsv(file, work);
    if (m_format == u"json")
        return (first ? QString() : QStringLiteral(",\n")) + workJson(file, work);
    return (first ? QString() : QStringLiteral("\n")) + workText(file, work, m_files > 1);
}

// An empty list closes right after "[\n"; otherwise the last work gets its line break first. Text
// and TSV have nothing to close.
QString WorkListOutput::end() const {
    if (m_format == u"json")
        return m_printed == 0 ? QStringLiteral("]\n") : QStringLiteral("\n]\n");
    return QString();
}
