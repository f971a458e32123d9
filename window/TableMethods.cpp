// The measurement table's methods: the initial fill, demo and working mode, the refresh
// command, the rules for typed characters and the drawing of the selected cell.

#include "window/UInaccur.h"

#include "calc/DecimalText.h"
#include "calc/DemoReadings.h"
#include "chart/ChartSeries.h"
#include "table/CellPainter.h"
#include "table/MeasurementGrid.h"
#include "widgets/ErrorBox.h"

#include <QCheckBox>
#include <QPainter>
#include <QStyleOptionViewItem>

namespace {
const QString WorkingModeHint =
    QStringLiteral("Введите ваши данные. Enter - добавить строку; Esc - убрать строку.");
}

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

void TMainForm::ClearGrid() {
    if (DatGrid->RowCount() <= 1)
        return;
    const bool demoMode = !demoCheck->isChecked();
    for (int r = 1; r < DatGrid->RowCount(); ++r) {
        for (int c = 2; c < DatGrid->ColCount(); ++c)
            DatGrid->setCells(c, r, QString());
        // Drawn in working mode too, so both modes use the random source alike.
        const int k = RandomDigit();
        if (demoMode)
            DatGrid->setCells(1, r, DemoReading(k));
    }
}

void TMainForm::bbUpdateClick(QObject *) {
    if (m_lastCalculation)
        m_refreshedSinceCalculation = true;
    ClearGrid();
    ClearList();
    Series1->clear();
    Series2->clear();
}

void TMainForm::demoCheckClick(QObject *Sender) {
    if (!demoCheck->isChecked())
        tableModeChanging(false);
    bbUpdateClick(Sender);
    if (demoCheck->isChecked()) {
        demoCheck->setText(QStringLiteral("Рабочий режим"));
        DatGrid->store()->setEditable(true);
        DatGrid->setToolTip(WorkingModeHint);
        DatGrid->setCursor(Qt::PointingHandCursor);
        DatGrid->setRowCount(GridStore::MinRows);
        DatGrid->setRow(DatGrid->RowCount() - 1);
        DatGrid->setFocus();
        tableModeChanging(true);
    } else {
        demoCheck->setText(QStringLiteral("Деморежим"));
        // Still with the working mode's rows: those get new readings once more.
        ClearGrid();
        DatGrid->store()->setEditable(false);
        DatGrid->setRowCount(GridStore::MaxRows);
        DatGrid->setToolTip(QString());
        DatGrid->setCursor(Qt::ArrowCursor);
    }
}

void TMainForm::DatGridKeyPress(QObject *, QChar &Key) {
    const char16_t c = Key.unicode();
    // Latin a..z and Cyrillic а..я; ё (U+0451) lies outside and stays.
    if ((c >= u'a' && c <= u'z') || (c >= u'\u0430' && c <= u'\u044f'))
        Key = u'1';
    if (Key == u'.')
        Key = u',';
    if (Key == MeasurementGrid::EnterKey) {
        // The reading being typed goes into its cell before the row count changes.
        DatGrid->submitEdit();
        if (DatGrid->RowCount() < GridStore::MaxRows) {
            DatGrid->setRowCount(DatGrid->RowCount() + 1);
            DatGrid->setRow(DatGrid->RowCount() - 1);
            DatGrid->setFocus();
        }
    } else if (Key == MeasurementGrid::EscKey) {
        DatGrid->cancelEdit();
        if (DatGrid->RowCount() > GridStore::MinRows) {
            DatGrid->setRowCount(DatGrid->RowCount() - 1);
            DatGrid->setRow(DatGrid->RowCount() - 1);
            DatGrid->setFocus();
        }
    }
}

void TMainForm::DatGridDrawCell(QObject *, QPainter *Canvas, int ACol, int ARow,
                                const QStyleOptionViewItem &Cell) {
    if (DatGrid->isActiveControl() || !(Cell.state & QStyle::State_Selected))
        return;
    QColor background;
    if (!demoCheck->isChecked()) {
        background = DatGrid->Color();
    } else {
        // The highlight the standard drawing used for this cell.
        const QPalette::ColorGroup group =
            !(Cell.state & QStyle::State_Enabled)  ? QPalette::Disabled
            : !(Cell.state & QStyle::State_Active) ? QPalette::Inactive
                                                   : QPalette::Active;
        background = Cell.palette.color(group, QPalette::Highlight);
    }
    RedrawCellText(Canvas, Cell.rect, Cell.font, background, DatGrid->FontColor(),
                   DatGrid->Cells(ACol, ARow));
}
