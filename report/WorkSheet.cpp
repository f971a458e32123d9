/*
 * Turns a Work into its report sheet: WorkSheetOf keeps each section of SectionsOf in order, and
 * headerFacts lists the work's header after its first field.
 */
#include "report/WorkSheet.h"

QList<std::pair<QString, QString>> WorkSheet::headerFacts() const {
    QList<std::pair<QString, QString>> facts;
    for (const ResultField &field : WorkHeaderOf(work, created).mid(1))
        facts.append({field.label, field.text});
    return facts;
}

WorkSheet WorkSheetOf(const Work &work, const QDateTime &created) {
    WorkSheet sheet;
    sheet.work = work;
    sheet.created = created;
    for (const QuantitySection &section : SectionsOf(work)) {
        WorkSheet::Part part{section, std::nullopt};
        if (section.lab) {
            // Only a section with a lab result gets its own sheet; SheetOf leaves lab empty, so it
            // is copied in afterwards.
            part.sheet = SheetOf(section.record, created);
            part.sheet->lab = section.lab;
        }
        sheet.parts.append(part);
    }
    return sheet;
}
