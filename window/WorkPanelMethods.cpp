// The panel "Работа" in the window: it lies over the result area where «Итог» and the help
// lie, opens and closes with its button, F7 or "Работа…" in the context menus, closes with
// Esc, and only one of it, «Итог» and the documents is shown at a time. Choosing a quantity in
// it makes that quantity the one the table and «Итог» edit; choosing an indirect one shows its
// editor and leaves the table and «Итог» with the quantity they edit.

#include "window/UInaccur.h"

#include "table/GridStore.h"
#include "table/MeasurementGrid.h"
#include "widgets/ErrorBox.h"
#include "widgets/QuestionBox.h"
#include "window/IndirectEditor.h"
#include "window/ItogPanel.h"
#include "window/PanelCover.h"
#include "window/WorkPanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <QTreeView>

#include <utility>

// Wires the work panel into the main form and keeps the form's work model, m_work with its current
// index m_currentQuantity, in step with that panel. setupWorkPanel connects the panel's signals
// and actions to handlers. The handlers that choose, add or delete a quantity first commit the
// grid's edit in progress and store the current quantity. They then change m_work, and the add and
// delete handlers also emit workChanged, whose handler stores again and refreshes the panel from
// m_work. Handlers that change the current quantity enter working mode, and
// fitTableToCurrentQuantity then lets the table be edited only for a measured quantity, keeping
// the table's own tooltip in m_tableHint meanwhile.
void TMainForm::setupWorkPanel() {
    // The tab chain runs from the solution memo through each field of the panel and ends at Proba.
    QWidget *previous = ItogPnl->SolutionMemo;
    for (QWidget *field : WorkPnl->tabChain()) {
        setTabOrder(previous, field);
        previous = field;
    }
    setTabOrder(previous, Proba);
    new HideWhenShown(HelpRed, WorkPnl);
    new HideWhenShown(ItogPnl, WorkPnl);
    new HideWhenShown(WorkPnl, ItogPnl);
    // With WidgetWithChildrenShortcut, Esc fires only while focus is inside WorkPnl; WorkExecute
    // then toggles the shown panel closed.
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), WorkPnl, nullptr, nullptr,
                                Qt::WidgetWithChildrenShortcut);
    // Each handler is copied into the returned lambda, so it outlives this call, and it runs
    // inside ErrorBox::guard.
    const auto guarded = [this](auto handler) {
        return [this, handler] { ErrorBox::guard(this, [&] { handler(); }); };
    };
    connect(close, &QShortcut::activated, this, guarded([this] { WorkExecute(this); }));
    connect(WorkAction, &QAction::triggered, this, guarded([this] {
                DatGrid->submitEdit();
                WorkExecute(this);
            }));
    // guarded only wraps handlers with no arguments, so this handler, which takes an index, calls
    // ErrorBox::guard itself.
    connect(WorkPnl, &WorkPanel::quantityChosen, this,
            [this](qsizetype index) { ErrorBox::guard(this, [&] { chooseQuantity(index); }); });
    connect(WorkPnl->NewQuantity, &QAction::triggered, this,
            guarded([this] { addQuantity(Quantity::Measured); }));
    connect(WorkPnl->NewGiven, &QAction::triggered, this,
            guarded([this] { addQuantity(Quantity::Given); }));
    connect(WorkPnl->NewIndirect, &QAction::triggered, this, guarded([this] { addIndirect(); }));
    connect(WorkPnl, &WorkPanel::indirectEdited, this,
            [this](qsizetype index, const IndirectQuantity &quantity) {
                // An index outside m_work.indirect is dropped without a change.
                if (index < 0 || index >= m_work.indirect.size())
                    return;
                m_work.indirect[index] = quantity;
                emit workChanged();
            });
    connect(WorkPnl->DeleteQuantity, &QAction::triggered, this,
            guarded([this] { DeleteQuantityExecute(this); }));
    connect(WorkPnl, &WorkPanel::givenEdited, this,
            [this](const QString &value, const QString &error) {
                // Only a Given quantity takes a typed value and error; with no current quantity,
                // or a measured one, the edit is ignored.
                if (m_currentQuantity < 0 ||
                    m_work.quantities.at(m_currentQuantity).kind != Quantity::Given)
                    return;
                Quantity &q = m_work.quantities[m_currentQuantity];
                q.value = value;
                q.error = error;
                emit workChanged();
            });
    // The name field tells at once what is wrong with a name; the quantity keeps its last
    // good one meanwhile.
    connect(ItogPnl->edName, &QLineEdit::textChanged, this,
            [this] { ItogPnl->setNameProblem(nameProblem()); });
    // Every workChanged stores and refreshes, so handlers that refresh and then emit it refresh
    // the panel twice.
    connect(this, &TMainForm::workChanged, this, [this] {
        storeCurrentQuantity();
        refreshWorkPanel();
    });
    // Connected after the mode's own handler, which makes the table take readings.
    connect(demoCheck, &QCheckBox::toggled, this, [this](bool working) {
        if (working)
            fitTableToCurrentQuantity();
    });
}

void TMainForm::WorkExecute(QObject *) {
    togglePanel(WorkPnl, WorkPnl->QuantityList, [this] {
        storeCurrentQuantity();
        refreshWorkPanel();
    });
}

void TMainForm::refreshWorkPanel() {
    WorkPnl->setWork(m_work, m_currentQuantity, nameProblem());
}

// The checks run in order: an empty name, a malformed name, then a name held by another quantity;
// with no valid current quantity there is no problem.
QString TMainForm::nameProblem() const {
    if (m_currentQuantity < 0 || m_currentQuantity >= m_work.quantities.size())
        return QString();
    const QString name = ItogPnl->edName->text();
    if (name.isEmpty())
        return QStringLiteral("Имя величины не указано: введите его в поле «Величина».");
    if (!IsQuantityName(name))
        return QStringLiteral("Имя «%1» не подходит: имя величины — буквы, цифры и «_», "
                              "первой — не цифра.")
            .arg(name);
    const qsizetype other = m_work.indexOf(name);
    // Example: the current index is 0, and the name is "x" while quantity 2 is also "x"; indexOf
    // gives 2, not 0, so the duplicate message is returned.
    if (other >= 0 && other != m_currentQuantity)
        return QStringLiteral("Величина «%1» в работе уже есть: дайте другое имя.").arg(name);
    return QString();
}

void TMainForm::enterWorkingMode() {
    if (demoCheck->isChecked())
        return;
    QWidget *focus = QApplication::focusWidget();
    // m_showingWork reads true only while the checkbox toggles, then gets its old value back.
    const bool wasShowing = std::exchange(m_showingWork, true);
    demoCheck->setChecked(true);
    m_showingWork = wasShowing;
    // Focus goes back where it was, unless it was on the grid or outside this window.
    if (focus && focus != DatGrid && isAncestorOf(focus))
        focus->setFocus();
}

void TMainForm::fitTableToCurrentQuantity() {
    if (!demoCheck->isChecked())
        return;
    // q is null when there is no valid current quantity, for example in an empty work.
    const Quantity *q = m_currentQuantity >= 0 && m_currentQuantity < m_work.quantities.size()
                            ? &m_work.quantities.at(m_currentQuantity)
                            : nullptr;
    const bool measured = q && q->kind == Quantity::Measured;
    DatGrid->store()->setEditable(measured);
    if (measured) {
        // A non-null m_tableHint holds the tooltip saved earlier; putting it back also clears it,
        // so it is saved again next time.
        if (!m_tableHint.isNull())
            DatGrid->setToolTip(std::exchange(m_tableHint, QString()));
        return;
    }
    if (m_tableHint.isNull())
        m_tableHint = DatGrid->toolTip();
    if (!q)
        DatGrid->setToolTip(
            QStringLiteral("В работе нет величин: добавьте величину на панели «Работа» (F7)."));
    else
        DatGrid->setToolTip(QStringLiteral("«%1» — данная величина: её значение и погрешность "
                                           "вводятся на панели «Работа» (F7).")
                                .arg(q->name));
}

void TMainForm::chooseQuantity(qsizetype index) {
    DatGrid->submitEdit();
    storeCurrentQuantity();
    // Storing runs before this check, so choosing the current quantity again still saves its
    // edits.
    if (index == m_currentQuantity || index < 0 || index >= m_work.quantities.size())
        return;
    m_currentQuantity = index;
    enterWorkingMode();
    showCurrentQuantity();
    refreshWorkPanel();
}

void TMainForm::addQuantity(Quantity::Kind kind) {
    DatGrid->submitEdit();
    storeCurrentQuantity();
    Quantity q;
    q.kind = kind;
    q.name = FreeQuantityName(m_work);
    m_work.quantities << q;
    // The new quantity goes at the end and becomes the current one.
    m_currentQuantity = m_work.quantities.size() - 1;
    enterWorkingMode();
    showCurrentQuantity();
    refreshWorkPanel();
    emit workChanged();
    if (kind == Quantity::Given && !WorkPnl->isHidden())
        WorkPnl->edValue->setFocus();
}

void TMainForm::addIndirect() {
    DatGrid->submitEdit();
    storeCurrentQuantity();
    m_work.indirect << IndirectQuantity();
    refreshWorkPanel();
    // The panel is refreshed first, so its list already holds the new entry when it is chosen.
    WorkPnl->chooseIndirect(m_work.indirect.size() - 1);
    emit workChanged();
    if (!WorkPnl->isHidden())
        WorkPnl->IndirectEdit->edFormula->setFocus();
}

void TMainForm::DeleteQuantityExecute(QObject *) {
    DatGrid->submitEdit();
    storeCurrentQuantity();
    // An indirect quantity is deleted only while the panel is shown with one chosen; otherwise the
    // current quantity is deleted.
    if (const qsizetype indirect = WorkPnl->currentIndirect();
        indirect >= 0 && !WorkPnl->isHidden()) {
        const IndirectResult result = IndirectResultOf(m_work, m_work.indirect.at(indirect));
        // The computed name is used when the formula has an expression, else the raw formula text.
        const QString name =
            result.formula.expression ? result.name : m_work.indirect.at(indirect).formula;
        const QStringList answers{QStringLiteral("Удалить"), QStringLiteral("Отмена")};
        // Answer 0 is "Удалить"; any other answer cancels.
        if (QuestionBox::ask(this, QStringLiteral("Удалить величину «%1»?").arg(name.trimmed()),
                             answers, 1, 1) != 0)
            return;
        m_work.indirect.removeAt(indirect);
        // The choice stays on the same index or moves to the last one. With three entries,
        // deleting index 2 chooses 1; deleting the only one gives -1.
        WorkPnl->chooseIndirect(std::min(indirect, m_work.indirect.size() - 1));
        refreshWorkPanel();
        emit workChanged();
        return;
    }
    if (m_currentQuantity < 0)
        return;
    const QString name = m_work.quantities.at(m_currentQuantity).name;
    const QStringList answers{QStringLiteral("Удалить"), QStringLiteral("Отмена")};
    if (QuestionBox::ask(this, QStringLiteral("Удалить величину «%1»?").arg(name), answers, 1, 1) !=
        0)
        return;
    m_work.quantities.removeAt(m_currentQuantity);
    // Deleting the only quantity leaves -1, meaning no current quantity.
    m_currentQuantity = std::min(m_currentQuantity, m_work.quantities.size() - 1);
    enterWorkingMode();
    showCurrentQuantity();
    refreshWorkPanel();
    emit workChanged();
}
