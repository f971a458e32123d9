// The lab work the window edits. The window keeps the whole work; the table and «Итог» show
// and edit one quantity of it, the current one, whose readings and inputs go back into the work
// whenever the work is asked for. Demonstration readings are never the user's: in demo mode
// the table's readings stay out of the work.

#include "window/UInaccur.h"

#include "table/GridStore.h"
#include "table/MeasurementGrid.h"
#include "window/ItogPanel.h"
#include "window/WorkPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

Work TMainForm::CurrentWork() {
    DatGrid->submitEdit();
    storeCurrentQuantity();
    return m_work;
}

void TMainForm::storeCurrentQuantity() {
    const LabInputs in = ItogPnl->inputs();
    m_work.student = in.student;
    m_work.group = in.group;
    if (Proba->currentIndex() >= 0)
        m_work.probabilityItem = Proba->currentIndex();
    if (m_currentQuantity < 0 || m_currentQuantity >= m_work.quantities.size())
        return;
    Quantity &q = m_work.quantities[m_currentQuantity];
    // A name that is not one, or another quantity's, stays in the field and is said there;
    // the quantity keeps its last good name.
    if (nameProblem().isEmpty())
        q.name = in.name;
    q.unit = in.unit;
    if (q.kind != Quantity::Measured)
        return;
    q.instrument = in.instrument;
    if (!m_tableHoldsWork)
        return;
    q.readings = WithoutEmptyEnd(readingTexts());
}

QStringList WithoutEmptyEnd(QStringList readings) {
    // The empty row that Enter leaves for the next reading holds none yet.
    while (!readings.isEmpty() && readings.last().isEmpty())
        readings.removeLast();
    return readings;
}

void TMainForm::setWork(const Work &work) {
    m_work = work;
    m_currentQuantity = m_work.quantities.isEmpty() ? -1 : 0;
    const bool wasShowing = std::exchange(m_showingWork, true);
    if (!demoCheck->isChecked())
        demoCheck->setChecked(true);
    selectProbabilityItem(m_work.probabilityItem);
    FStydent = Stydent();
    showCurrentQuantity();
    // Another work's indirect quantity is not chosen in this one.
    WorkPnl->chooseIndirect(-1);
    refreshWorkPanel();
    m_showingWork = wasShowing;
}

void TMainForm::showCurrentQuantity(bool keepHiddenRows) {
    const bool wasShowing = std::exchange(m_showingWork, true);
    DatGrid->cancelEdit();
    LabInputs in;
    in.name = QString();
    in.student = m_work.student;
    in.group = m_work.group;
    QStringList readings;
    if (m_currentQuantity >= 0 && m_currentQuantity < m_work.quantities.size()) {
        const Quantity &q = m_work.quantities.at(m_currentQuantity);
        in.name = q.name;
        in.unit = q.unit;
        in.instrument = q.instrument;
        if (q.kind == Quantity::Measured)
            readings = q.readings;
    }
    ItogPnl->setInputs(in);
    bbUpdateClick(this);
    const int rows = std::clamp(static_cast<int>(readings.size()) + 1, int(GridStore::MinRows),
                                int(GridStore::MaxRows));
    const int last = keepHiddenRows ? rows - 1 : GridStore::MaxRows - 1;
    for (int r = 1; r <= last; ++r)
        DatGrid->setCells(1, r, r <= readings.size() ? readings.at(r - 1) : QString());
    DatGrid->setRowCount(rows);
    DatGrid->setRow(rows - 1);
    fitTableToCurrentQuantity();
    m_showingWork = wasShowing;
}

void TMainForm::tableModeChanging(bool working) {
    const bool wasShowing = std::exchange(m_showingWork, true);
    if (working) {
        // The quantity's own readings come back; a quantity with none yet takes what the
        // table shows, as the window always did.
        m_tableHoldsWork = true;
        const bool hasReadings = m_currentQuantity >= 0 &&
                                 m_currentQuantity < m_work.quantities.size() &&
                                 !m_work.quantities.at(m_currentQuantity).readings.isEmpty();
        if (hasReadings)
            showCurrentQuantity(true);
    } else if (m_tableHoldsWork) {
        // Everything typed, the committed edit included, is kept before the demonstration
        // readings take the table.
        storeCurrentQuantity();
        m_tableHoldsWork = false;
    }
    m_showingWork = wasShowing;
}

void TMainForm::connectWorkSignals() {
    const auto changed = [this] {
        if (!m_showingWork)
            emit workChanged();
    };
    GridStore *store = DatGrid->store();
    // The readings' column only: the deviations beside them are the calculation's.
    const auto readingsChanged = [this, changed](const QModelIndex &from, const QModelIndex &to) {
        if (m_tableHoldsWork && from.column() <= 1 && to.column() >= 1)
            changed();
    };
    const auto rowsChanged = [this, changed] {
        if (m_tableHoldsWork)
            changed();
    };
    connect(store, &QAbstractItemModel::dataChanged, this, readingsChanged);
    connect(store, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(store, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    for (QLineEdit *edit :
         {ItogPnl->edName, ItogPnl->edUnit, ItogPnl->edInstrument, ItogPnl->edClass,
          ItogPnl->edLimit, ItogPnl->edStudent, ItogPnl->edGroup})
        connect(edit, &QLineEdit::textChanged, this, changed);
    connect(ItogPnl->rbInstrument, &QRadioButton::toggled, this, changed);
    connect(Proba, &QComboBox::currentIndexChanged, this, changed);
}
