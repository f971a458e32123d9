/*
 * Turns the work the window hands over into the panel's list and fields. setWork keeps the work
 * and, while the panel is hidden, only marks it stale; present then builds one row per measured or
 * given quantity and one per indirect quantity after them, so a list row at or past the quantity
 * count is an indirect index. Programmatic selection sets m_selecting so the selection handler
 * does not take it for the user's choice. The user's choices and typing leave only as signals, and
 * the panel changes its own work only when setWork hands it a new one.
 */
#include "window/WorkPanel.h"

#include "calc/Fields.h"
#include "calc/IndirectResult.h"
#include "widgets/Look.h"
#include "window/IndirectEditor.h"
#include "window/PanelFields.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace PanelFields;

namespace {

// Each quantity command is added to the panel with WidgetWithChildrenShortcut, so its key works
// only while the focus is inside the panel. Its tooltip appends the key in the platform's own
// spelling.
QAction *command(QWidget *owner, const char *name, const QString &text, const QKeySequence &key) {
    auto *action = named(new QAction(text, owner), name);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    action->setToolTip(text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + u')');
    owner->addAction(action);
    return action;
}

// Any kind other than Given is listed as Measured. The unit is trimmed for display only, and the
// line with its reached flag comes from QuantityFinalLine.
WorkListModel::Row rowOf(const Work &work, const Quantity &quantity) {
    WorkListModel::Row row;
    row.kind = quantity.kind == Quantity::Given ? WorkListModel::Kind::Given
                                                : WorkListModel::Kind::Measured;
    row.name = quantity.name;
    row.unit = quantity.unit.trimmed();
    const QuantityLine line = QuantityFinalLine(work, quantity);
    row.line = line.text;
    row.reached = line.reached;
    return row;
}

// A formula that does not read names no quantity: it stands for itself, with its problem.
WorkListModel::Row rowOf(const Work &work, const IndirectQuantity &indirect) {
    WorkListModel::Row row;
    row.kind = WorkListModel::Kind::Indirect;
    row.unit = indirect.unit.trimmed();
    // A formula with a problem stops here: its trimmed text stands as the name and `reached` stays
    // false, so the line is drawn in maroon.
    if (const std::optional<FormulaProblem> problem = CheckFormula(work, indirect.formula)) {
        row.name = indirect.formula.trimmed();
        row.line = problem->message;
        return row;
    }
    const IndirectResult result = IndirectResultOf(work, indirect);
    row.name = result.name;
    row.reached = result.reached;
    // A result that is reached shows its final line; otherwise its message takes the line's place
    // and is coloured as a stop.
    row.line = result.reached ? result.finalLine : result.message;
    return row;
}

// setText moves the cursor to the end, so the text is set only when it differs. present rewrites
// these fields after each edit, and rewriting the same text would move the cursor while the user
// is typing.
void setTextKeepingCursor(QLineEdit *edit, const QString &text) {
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

// Tries "x", then "x2", "x3", and so on. For example, with x and x2 taken, "x" and then "x2" are
// found, and "x3" is returned.
QString FreeQuantityName(const Work &work) {
    QString name = QStringLiteral("x");
    for (int n = 2; work.indexOf(name) >= 0; ++n)
        name = QStringLiteral("x%1").arg(n);
    return name;
}

// A change in the row count resets the model, which loses the view's selection until present
// reselects it. With the same count, only the rows that differ emit dataChanged across all their
// columns.
void WorkListModel::setRows(const QList<Row> &rows) {
    if (rows.size() != m_rows.size()) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == m_rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        const int r = static_cast<int>(i);
        emit dataChanged(index(r, 0), index(r, ColumnCount - 1));
    }
}

int WorkListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int WorkListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// Display, accessible text and tooltip give the same text for each column; an invalid index or a
// row past the list gives an empty value.
QVariant WorkListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        if (index.column() == NameColumn)
            return row.name;
        if (index.column() == UnitColumn)
            return row.unit;
        return row.line;
    case Qt::ForegroundRole:
        // What stops a quantity reads apart from the lines.
        return index.column() == LineColumn && !row.reached ? Look::Maroon : Look::Navy;
    default:
        return {};
    }
}

// Only horizontal headers with display or accessible text have a label; any section other than
// name or unit gets the final line's label.
QVariant WorkListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    switch (section) {
    case NameColumn:
        return Field::Quantity.label;
    case UnitColumn:
        return QStringLiteral("Единица");
    default:
        return Field::Final.label;
    }
}

WorkPanel::WorkPanel(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("WorkPnl"));
    setFrameStyle(QFrame::Box | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    setFont(Look::font("MS Sans Serif", 11));
    setAccessibleName(QStringLiteral("Работа"));

    QuantityList = named(new QTreeView(this), "QuantityList");
    QuantityList->setModel(&m_model);
    QuantityList->setRootIsDecorated(false);
    QuantityList->setItemsExpandable(false);
    QuantityList->setUniformRowHeights(true);
    QuantityList->setAllColumnsShowFocus(true);
    QuantityList->setSelectionMode(QAbstractItemView::SingleSelection);
    QuantityList->setSelectionBehavior(QAbstractItemView::SelectRows);
    QuantityList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QuantityList->setTextElideMode(Qt::ElideRight);
    QuantityList->setAccessibleName(QStringLiteral("Величины работы"));
    QuantityList->setAccessibleDescription(
        QStringLiteral("Выбранная величина — текущая: её показания в таблице, её имя, единица и "
                       "погрешность прибора на панели «Итог»"));
    QuantityList->header()->setStretchLastSection(true);
    QuantityList->header()->setSectionsMovable(false);
    QuantityList->setColumnWidth(WorkListModel::NameColumn, 70);
    QuantityList->setColumnWidth(WorkListModel::UnitColumn, 60);
    Look::setTextColor(QuantityList, Look::Navy);
    Look::setHighlight(QuantityList, Look::LightHighlight, Look::Navy);

    NewQuantity = command(this, "NewQuantity", QStringLiteral("Новая величина"),
                          QKeySequence(Qt::Key_Insert));
    NewGiven = command(this, "NewGiven", QStringLiteral("Данная величина"),
                       QKeySequence(Qt::ALT | Qt::Key_Insert));
    NewIndirect = command(this, "NewIndirect", QStringLiteral("Косвенная величина"),
                          QKeySequence(Qt::CTRL | Qt::Key_Insert));
    DeleteQuantity = named(new QAction(QStringLiteral("Удалить…"), this), "DeleteQuantity");
    // Only in the list: in a field Delete deletes a character.
    DeleteQuantity->setShortcut(QKeySequence(Qt::Key_Delete));
    DeleteQuantity->setShortcutContext(Qt::WidgetShortcut);
    DeleteQuantity->setToolTip(QStringLiteral("Удалить величину (Delete в списке)"));
    // Added to the list rather than the panel, so with WidgetShortcut Delete fires only while the
    // list itself has the focus.
    QuantityList->addAction(DeleteQuantity);

    edValue = field(this, "edValue", QStringLiteral("Значение"), 80);
    edError = field(this, "edError", QStringLiteral("Погрешность"), 80);
    lbCurrent = named(new QLabel(this), "lbCurrent");
    lbCurrent->setWordWrap(true);
    lbCurrent->setTextFormat(Qt::PlainText);
    Look::setTextColor(lbCurrent, Look::Navy);

    RecentList = named(new QListWidget(this), "RecentList");
    RecentList->setAccessibleName(QStringLiteral("Последние работы"));
    RecentList->setMaximumHeight(64);
    Look::setTextColor(RecentList, Look::Navy);
    Look::setHighlight(RecentList, Look::LightHighlight, Look::Navy);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(4);
    column->addWidget(labelFor(this, QStringLiteral("Величины работы"), QuantityList));
    column->addWidget(QuantityList, 1);

    auto *commands = new QHBoxLayout;
    commands->setSpacing(4);
    // These four are the first entries of m_commandButtons; tabChain and addCommand count on that,
    // since every later button is a file command.
    for (QAction *action : {NewQuantity, NewGiven, NewIndirect, DeleteQuantity})
        commands->addWidget(commandButton(action));
    commands->addStretch(1);
    column->addLayout(commands);

    m_givenRow = new QWidget(this);
    auto *given = new QHBoxLayout(m_givenRow);
    given->setContentsMargins(0, 0, 0, 0);
    given->setSpacing(6);
    given->addWidget(labelFor(this, QStringLiteral("Значение"), edValue));
    given->addWidget(edValue);
    given->addSpacing(10);
    given->addWidget(labelFor(this, QStringLiteral("Погрешность"), edError));
    given->addWidget(edError);
    given->addStretch(1);
    column->addWidget(m_givenRow);
    column->addWidget(lbCurrent);
    IndirectEdit = new IndirectEditor(this);
    IndirectEdit->hide();
    column->addWidget(IndirectEdit, 2);

    m_fileRow = new QWidget(this);
    m_fileCommands = new QHBoxLayout(m_fileRow);
    m_fileCommands->setContentsMargins(0, 0, 0, 0);
    m_fileCommands->setSpacing(4);
    // The stretch is the layout's last item; addCommand inserts each button just before it, so
    // buttons stay left-aligned in the order added.
    m_fileCommands->addStretch(1);
    // The file row stays hidden until addCommand adds a button; the recent list stays hidden until
    // setRecentWorks gets a path.
    m_fileRow->hide();
    column->addWidget(m_fileRow);
    m_recentLabel = labelFor(this, QStringLiteral("Последние работы"), RecentList);
    column->addWidget(m_recentLabel);
    column->addWidget(RecentList);
    m_recentLabel->hide();
    RecentList->hide();

    // Selections made by selectRow are ignored. For a user's single-row choice, a row past the
    // quantities chooses an indirect quantity: with 3 quantities, row 4 is indirect 1. Otherwise
    // any indirect choice is left first, and quantityChosen is emitted only for a row other than
    // the current one.
    connect(QuantityList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_selecting)
            return;
        const QModelIndexList rows = QuantityList->selectionModel()->selectedRows();
        if (rows.size() != 1)
            return;
        const qsizetype row = rows.first().row();
        if (row >= m_work.quantities.size()) {
            chooseIndirect(row - m_work.quantities.size());
            return;
        }
        if (m_indirect >= 0)
            chooseIndirect(-1);
        if (row != m_current)
            emit quantityChosen(row);
    });
    // Edits reach the window only while an indirect quantity is chosen, tagged with its index.
    connect(IndirectEdit, &IndirectEditor::edited, this, [this] {
        if (m_indirect >= 0)
            emit indirectEdited(m_indirect, IndirectEdit->quantity());
    });
    // textEdited fires only on the user's typing, not on setTextKeepingCursor in present, so
    // showing a value does not send it back. Both fields are always sent together.
    for (QLineEdit *edit : {edValue, edError})
        connect(edit, &QLineEdit::textEdited, this,
                [this] { emit givenEdited(edValue->text(), edError->text()); });
    // The full path was stored in UserRole by setRecentWorks; the visible text is only the file
    // name.
    connect(RecentList, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        emit recentWorkChosen(item->data(Qt::UserRole).toString());
    });
    // Starts with an empty list and marks the panel stale, so nothing is computed before the first
    // time it is shown.
    present(false);
}

QToolButton *WorkPanel::commandButton(QAction *action) {
    auto *button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    // Tab reaches it; a click leaves the focus where it was, as the window's buttons do.
    button->setFocusPolicy(Qt::TabFocus);
    Look::setTextColor(button, Look::Maroon);
    m_commandButtons << button;
    return button;
}

// The count is taken before the new button is added: with only the four quantity buttons, the new
// one follows the last widget of the indirect editor's chain; otherwise it follows the file
// command added before it.
void WorkPanel::addCommand(QAction *action) {
    // Tab reaches it after the fields and the commands added before it, wherever the window
    // has put the panel's fields in its chain.
    QWidget *previous =
        m_commandButtons.size() > 4 ? m_commandButtons.last() : IndirectEdit->tabChain().last();
    QToolButton *button = commandButton(action);
    setTabOrder(previous, button);
    m_fileCommands->insertWidget(m_fileCommands->count() - 1, button);
    m_fileRow->show();
}

void WorkPanel::setRecentWorks(const QStringList &paths) {
    RecentList->clear();
    for (const QString &path : paths) {
        // The list shows only the file name; the full path goes to the item's data, where
        // itemActivated reads it, and to its tooltip.
        auto *item = new QListWidgetItem(QFileInfo(path).fileName(), RecentList);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
    }
    m_recentLabel->setVisible(!paths.isEmpty());
    RecentList->setVisible(!paths.isEmpty());
}

// Mirrors the order addCommand sets: m_commandButtons holds the four quantity commands, then the
// file commands.
QList<QWidget *> WorkPanel::tabChain() const {
    QList<QWidget *> chain{QuantityList};
    // The quantity commands, then the fields, then the file commands in the order added.
    chain << m_commandButtons.mid(0, 4) << edValue << edError << IndirectEdit->tabChain()
          << m_commandButtons.mid(4) << RecentList;
    return chain;
}

// A current index out of range becomes -1, and an indirect choice beyond the new work's indirect
// list is dropped. While hidden, the lines are not computed; event computes them when the panel
// opens.
void WorkPanel::setWork(const Work &work, qsizetype current, const QString &nameProblem) {
    m_work = work;
    m_current = current >= 0 && current < work.quantities.size() ? current : -1;
    m_nameProblem = nameProblem;
    if (m_indirect >= work.indirect.size())
        m_indirect = -1;
    if (isHidden()) {
        m_stale = true;
        return;
    }
    present(true);
}

qsizetype WorkPanel::currentRow() const {
    return m_current;
}

void WorkPanel::chooseIndirect(qsizetype index) {
    // An index out of range means no indirect choice. A hidden panel only presents without
    // computing and so becomes stale.
    m_indirect = index >= 0 && index < m_work.indirect.size() ? index : -1;
    present(!isHidden());
}

bool WorkPanel::event(QEvent *event) {
    // Sent when the panel is opened, whether or not the window is shown yet.
    if (event->type() == QEvent::ShowToParent && m_stale)
        present(true);
    return QFrame::event(event);
}

// With compute false the rows are left empty and the panel is marked stale. A name problem
// replaces the current quantity's line and marks it as not reached; the indirect rows follow the
// quantities, matching the offset the selection handler uses.
void WorkPanel::present(bool compute) {
    m_stale = !compute;
    QList<WorkListModel::Row> rows;
    if (compute) {
        for (const Quantity &quantity : m_work.quantities)
            rows << rowOf(m_work, quantity);
        if (m_current >= 0 && !m_nameProblem.isEmpty()) {
            rows[m_current].line = m_nameProblem;
            rows[m_current].reached = false;
        }
        for (const IndirectQuantity &indirect : m_work.indirect)
            rows << rowOf(m_work, indirect);
    }
    m_model.setRows(rows);
    selectRow(m_indirect >= 0 ? m_work.quantities.size() + m_indirect : m_current);
    const bool indirect = m_indirect >= 0;
    m_givenRow->setVisible(!indirect);
    lbCurrent->setVisible(!indirect);
    IndirectEdit->setVisible(indirect);
    // The indirect editor gets the work only when lines are computed, so a stale panel does not
    // update it.
    if (compute)
        IndirectEdit->setWork(m_work, m_indirect);

    // m_current is kept within the quantity range by setWork, so at() stays in bounds.
    const Quantity *quantity = m_current >= 0 ? &m_work.quantities.at(m_current) : nullptr;
    const bool given = quantity && quantity->kind == Quantity::Given;
    edValue->setEnabled(given);
    edError->setEnabled(given);
    setTextKeepingCursor(edValue, given ? quantity->value : QString());
    setTextKeepingCursor(edError, given ? quantity->error : QString());
    // Delete applies to the chosen indirect quantity or the current one, and is disabled when
    // neither exists.
    DeleteQuantity->setEnabled(quantity != nullptr || indirect);
    QString current;
    if (!quantity) {
        current = QStringLiteral("В работе нет величин: добавьте величину (Insert) или данную "
                                 "величину (Alt+Insert).");
    } else if (given) {
        current = QStringLiteral("«%1» — данная величина: введите её значение и погрешность; "
                                 "показаний у неё нет, таблица пуста. Имя и единица — на панели "
                                 "«Итог» (F6).")
                      .arg(quantity->name);
    } else {
        current = QStringLiteral("Показания величины «%1» — в таблице; имя, единица и погрешность "
                                 "прибора — на панели «Итог» (F6).")
                      .arg(quantity->name);
    }
    lbCurrent->setText(current);
}

// m_selecting makes the selection handler ignore this change. The current index is set only when
// the row is not already current and selected, so a redundant call emits no selection change;
// ClearAndSelect with Rows selects the whole row and nothing else.
void WorkPanel::selectRow(qsizetype row) {
    const bool wasSelecting = std::exchange(m_selecting, true);
    if (row < 0 || row >= m_model.rowCount()) {
        QuantityList->selectionModel()->clearSelection();
    } else {
        const QModelIndex index = m_model.index(static_cast<int>(row), 0);
        if (QuantityList->currentIndex().row() != row ||
            !QuantityList->selectionModel()->isRowSelected(static_cast<int>(row)))
            QuantityList->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_selecting = wasSelecting;
}
