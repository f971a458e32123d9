#pragma once
// A whole lab work as its report shows it: the header, then each quantity in the work's order
// with what it came to, then the indirect quantities. Built from the work by the same rules as the
// panel and the command line (calc/Work.h); the report, the clipboard and the CSV all read it.

#include "calc/Fields.h"
#include "calc/IndirectResult.h"
#include "calc/Work.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct QuantitySection {
    QString name;
    QString unit;
    Quantity::Kind kind = Quantity::Measured;
    // Computed by a formula from the work's quantities.
    bool indirect = false;
    // The final line, or what stops the quantity; nothing below is set when it stops, but an
    // indirect quantity's formula.
    QuantityLine line;
    // Measured: the calculation with what it was computed from, and the lab result.
    CalculationRecord record;
    std::optional<LabResult> lab;
    // Given: the value, its error, ε and the final line (GivenFields). Indirect: the formula,
    // ȳ, the errors, ε, the final line and the solution (IndirectFields but the name, unit and
    // probability, which the section and the header show).
    QList<ResultField> fields;
    // Indirect: the quantities of the formula, a title row (IndirectTermFields' labels) and a
    // row each.
    QList<QStringList> terms;

    bool reached() const { return line.reached; }
    // The quantity's name and, when it has one, its unit: "D, мм".
    QString title() const;
};

QuantitySection SectionOf(const Work &work, const Quantity &quantity);
QuantitySection SectionOf(const Work &work, const IndirectQuantity &indirect);
// The quantities, then the indirect ones.
QList<QuantitySection> SectionsOf(const Work &work);

// The work's header fields (WorkHeader) at `created`.
QList<ResultField> WorkHeaderOf(const Work &work, const QDateTime &created);

// A quantity's rows of cells: its name and unit, then a measured one's table with its lab
// results (ResultTable), a given or indirect one's fields (an indirect one's terms after its
// formula, its solution a line a row under its label), or the message that stops it.
QList<QStringList> SectionTable(const QuantitySection &section);
// The header's fields, a row each (the title alone), then every quantity's rows, an empty row
// before each.
QList<QStringList> WorkTable(const Work &work, const QDateTime &created);
// The table joined by tabs, a line a row: the clipboard's text of a work.
QString WorkTableText(const Work &work, const QDateTime &created);
// The table as CSV for Russian spreadsheets (CsvLine), CRLF lines.
QString WorkCsv(const Work &work, const QDateTime &created);
