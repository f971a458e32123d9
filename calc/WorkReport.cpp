#include "calc/WorkReport.h"

#include "calc/ResultWriter.h"
#include "calc/Rules.h"

QString QuantitySection::title() const {
    return unit.trimmed().isEmpty() ? name : name + QStringLiteral(", ") + unit.trimmed();
}

QuantitySection SectionOf(const Work &work, const Quantity &quantity) {
    QuantitySection section;
    section.name = quantity.name;
    section.unit = quantity.unit;
    section.kind = quantity.kind;
    section.line = QuantityFinalLine(work, quantity);
    if (!section.reached())
        return section;
    // The line has been reached, so the rules below that it ran do not throw again.
    if (quantity.kind == Quantity::Measured) {
        section.record = {quantity.readings, ProbabilityTexts().value(work.probabilityItem),
                          CalculationOf(work, quantity)};
        section.lab = LabResultOf(section.record.calculation, LabInputsOf(work, quantity));
    } else {
        const GivenResult given = GivenResultOf(quantity);
        section.given = GivenFields(quantity.value.trimmed(), quantity.error.trimmed(),
                                    given.relative, given.finalLine);
    }
    return section;
}

QList<QuantitySection> SectionsOf(const Work &work) {
    QList<QuantitySection> sections;
    for (const Quantity &quantity : work.quantities)
        sections.append(SectionOf(work, quantity));
    return sections;
}

QList<ResultField> WorkHeaderOf(const Work &work, const QDateTime &created) {
    return WorkHeader(work.student.trimmed(), work.group.trimmed(),
                      ProbabilityTexts().value(work.probabilityItem), created);
}

QList<QStringList> SectionTable(const QuantitySection &section) {
    QList<QStringList> rows{{Field::Quantity.label, section.name}};
    if (!section.unit.trimmed().isEmpty())
        rows.append({Field::Unit.label, section.unit.trimmed()});
    if (!section.reached()) {
        rows.append({section.line.text});
    } else if (section.lab) {
        rows.append(QStringList());
        rows.append(ResultTable(section.record, LabResults(*section.lab)));
    } else {
        for (const ResultField &field : section.given)
            rows.append({field.label, field.text});
    }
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
