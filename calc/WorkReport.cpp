/*
 * Turns a work into sections, one per quantity in the work's order and then one per indirect
 * quantity. It then turns those sections into rows of text cells, which the clipboard text and the
 * CSV both join. Each SectionOf first asks the rules whether the quantity reaches its final line,
 * and only a reached one gets its calculation and fields. SectionTable flattens one section, and
 * WorkTable puts the header in front and an empty row before each section.
 */
#include "calc/WorkReport.h"

#include "calc/ResultWriter.h"
#include "calc/Rules.h"

// A blank unit gives the name alone; "D" with " мм " gives "D, мм".
QString QuantitySection::title() const {
    return unit.trimmed().isEmpty() ? name : name + QStringLiteral(", ") + unit.trimmed();
}

QuantitySection SectionOf(const Work &work, const Quantity &quantity) {
    QuantitySection section;
    section.name = quantity.name;
    section.unit = quantity.unit;
    section.kind = quantity.kind;
    // This decides everything below: an unreached section keeps an empty record, no lab result and
    // no fields.
    section.line = QuantityFinalLine(work, quantity);
    if (!section.reached())
        return section;
    // The line has been reached, so the rules below that it ran do not throw again.
    if (quantity.kind == Quantity::Measured) {
        // QList::value gives an empty text for an index outside the probability list, not a crash.
        section.record = {quantity.readings, ProbabilityTexts().value(work.probabilityItem),
                          CalculationOf(work, quantity)};
        section.lab = LabResultOf(section.record.calculation, LabInputsOf(work, quantity));
    } else {
        const GivenResult given = GivenResultOf(quantity);
        // The value and error are trimmed, so the fields show them without the spaces typed around
        // them.
        section.fields = GivenFields(quantity.value.trimmed(), quantity.error.trimmed(),
                                     given.relative, given.finalLine);
    }
    return section;
}

QuantitySection SectionOf(const Work &work, const IndirectQuantity &indirect) {
    const IndirectResult result = IndirectResultOf(work, indirect);
    QuantitySection section;
    section.indirect = true;
    // A formula result with no name is titled by its formula text.
    section.name = result.name.isEmpty() ? result.formulaText : result.name;
    section.unit = result.unit;
    // A reached quantity carries its final line; otherwise the line holds the message that stops
    // it.
    section.line = {result.reached, result.reached ? result.finalLine : result.message};
    for (const ResultField &field : IndirectFields(result)) {
        // The formula is kept even when the quantity stops, so the report still shows what was
        // typed. Name, unit and probability are dropped because the section and the header already
        // show them.
        const bool shown = field.name == Field::IndirectFormula.key || result.reached;
        if (shown && field.name != Field::Quantity.key && field.name != Field::Unit.key &&
            field.name != Field::Probability.key)
            section.fields.append(field);
    }
    if (!result.reached || result.terms.empty())
        return section;
    QStringList titles;
    // The first term's labels title every row, so each term is taken to give its fields in the
    // same order.
    for (const ResultField &field : IndirectTermFields(result.terms.front()))
        titles << field.label;
    section.terms.append(titles);
    for (const IndirectTerm &term : result.terms) {
        QStringList row;
        for (const ResultField &field : IndirectTermFields(term))
            row << field.text;
        section.terms.append(row);
    }
    return section;
}

QList<QuantitySection> SectionsOf(const Work &work) {
    QList<QuantitySection> sections;
    for (const Quantity &quantity : work.quantities)
        sections.append(SectionOf(work, quantity));
    for (const IndirectQuantity &indirect : work.indirect)
        sections.append(SectionOf(work, indirect));
    return sections;
}

QList<ResultField> WorkHeaderOf(const Work &work, const QDateTime &created) {
    return WorkHeader(work.student.trimmed(), work.group.trimmed(),
                      ProbabilityTexts().value(work.probabilityItem), created);
}

// A measured section with a lab result returns right after its table; only a section that stops
// gets the message as its last row.
QList<QStringList> SectionTable(const QuantitySection &section) {
    QList<QStringList> rows{{Field::Quantity.label, section.name}};
    if (!section.unit.trimmed().isEmpty())
        rows.append({Field::Unit.label, section.unit.trimmed()});
    if (section.lab) {
        rows.append(QStringList());
        rows.append(ResultTable(section.record, LabResults(*section.lab)));
        return rows;
    }
    for (const ResultField &field : section.fields) {
        if (!field.lines.isEmpty()) {
            rows.append(QStringList());
            rows.append({field.label});
            for (const QString &line : field.lines)
                rows.append({line});
            continue;
        }
        rows.append({field.label, field.text});
        // The terms table goes straight after the formula row, set off by an empty row above and
        // below.
        if (field.name == Field::IndirectFormula.key && !section.terms.isEmpty()) {
            rows.append(QStringList());
            rows.append(section.terms);
            rows.append(QStringList());
        }
    }
    if (!section.reached())
        rows.append({section.line.text});
    return rows;
}

QList<QStringList> WorkTable(const Work &work, const QDateTime &created) {
    QList<QStringList> rows;
    for (const ResultField &field : WorkHeaderOf(work, created))
        rows.append(field.name == Field::Title.key ? QStringList{field.text}
                                                   : QStringList{field.label, field.text});
    for (const QuantitySection &section : SectionsOf(work)) {
        rows.append(QStringList());
        rows.append(SectionTable(section));
    }
    return rows;
}

QString WorkTableText(const Work &work, const QDateTime &created) {
    QString out;
    for (const QStringList &row : WorkTable(work, created))
        out += row.join(u'\t') + u'\n';
    return out;
}

QString WorkCsv(const Work &work, const QDateTime &created) {
    QString out;
    for (const QStringList &row : WorkTable(work, created))
        out += row.isEmpty() ? QStringLiteral("\r\n") : CsvLine(row);
    return out;
}
