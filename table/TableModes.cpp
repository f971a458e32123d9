// Demo mode and working mode of the measurement table, and the refresh command.

#include "table/MeasurementGrid.h"
#include "table/RandomSource.h"
#include "ui/UInaccur.h"

#include <QCheckBox>
#include <QLineSeries>

namespace {
const QString WorkingModeHint =
    QStringLiteral("Введите ваши данные. Enter - добавить строку; Esc - убрать строку.");
}

void TMainForm::ClearGrid() {
    // With only the header row there is nothing to clear.
    if (DatGrid->RowCount() <= 1)
        return;
    // The checked box means working mode, so demo mode is the unchecked state.
    const bool demoMode = !demoCheck->isChecked();
    for (int r = 1; r < DatGrid->RowCount(); ++r) {
        for (int c = 2; c < DatGrid->ColCount(); ++c)
            DatGrid->setCells(c, r, QString());
        // A random digit is drawn for every row, even when it is not used.
        const int k = RandomDigit();
        if (demoMode)
            DatGrid->setCells(1, r, DemoReading(k));
    }
}

void TMainForm::bbUpdateClick(QObject *) {
    ClearGrid();
    ClearList();
    Series1->clear();
    Series2->clear();
}

void TMainForm::demoCheckClick(QObject *Sender) {
    // The table, list and both series are cleared before switching, in either direction.
    bbUpdateClick(Sender);
    if (demoCheck->isChecked()) {
        demoCheck->setText(QStringLiteral("Рабочий режим"));
        DatGrid->store()->setEditable(true);
        DatGrid->setToolTip(WorkingModeHint);
        DatGrid->viewport()->setCursor(Qt::PointingHandCursor);
        // Working mode shows a single data row; the texts of the other rows stay stored.
        DatGrid->setRowCount(2);
        DatGrid->setRow(DatGrid->RowCount() - 1);
        DatGrid->setFocus();
    } else {
        demoCheck->setText(QStringLiteral("Деморежим"));
        ClearGrid();
        DatGrid->store()->setEditable(false);
        DatGrid->setRowCount(11);
        DatGrid->setToolTip(QString());
        DatGrid->viewport()->setCursor(Qt::ArrowCursor);
    }
}
