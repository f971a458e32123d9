// The initial fill of the measurement table.

#include "calc/DecimalText.h"
#include "table/MeasurementGrid.h"
#include "table/RandomSource.h"
#include "ui/UInaccur.h"

void TMainForm::FitGridColumns() {
    DatGrid->setDefaultColWidth(DatGrid->width() / DatGrid->ColCount() - 2);
}

void TMainForm::FillGrid() {
    Randomize();
    FitGridColumns();
    DatGrid->setCells(0, 0, QStringLiteral("№ опыта"));
    // Column 1: a Cyrillic х between spaces; column 2: a Latin x.
    DatGrid->setCells(1, 0, QStringLiteral(" х "));
    DatGrid->setCells(2, 0, QStringLiteral("  x - <x>  "));
    for (int r = 1; r < DatGrid->RowCount(); ++r)
        DatGrid->setCells(0, r, QString::fromStdString(IntToStr(r)));
    for (int r = 1; r < DatGrid->RowCount(); ++r)
        DatGrid->setCells(1, r, DemoReading(RandomDigit()));
}
