/*
 * Turns the GridStore into a spreadsheet-like view: a QTableView over the store, with a
 * CellDelegate that supplies the in-place editors. Keystrokes and input-method commits, whether
 * aimed at the view or at the open editor, pass through handleTyped, which runs each character
 * through the key-press handler. A replacement event is then delivered with m_dispatching set, so
 * no character reaches the handler twice. Text that holds several lines or fields counts as a
 * paste, and pasteReadingsAt writes it into the value column, adding rows as needed. Grid rows are
 * model rows plus one throughout.
 */
#include "table/MeasurementGrid.h"

#include "calc/PastedReadings.h"
#include "table/CellDelegate.h"
#include "table/CellEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QToolTip>

#include <algorithm>

MeasurementGrid::MeasurementGrid(QWidget *parent)
    : QTableView(parent), m_store(new GridStore(this)), m_delegate(new CellDelegate(this)) {
    setModel(m_store);
    setItemDelegate(m_delegate);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(24);
    verticalHeader()->setMinimumSectionSize(24);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setFixedHeight(24);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(1);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    // Typing, F2, a double click or a click on the current cell edit it; moving does not.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    setDefaultColWidth(m_defaultColWidth);
    // The cursor starts on the first data row's value column rather than on the fixed number
    // column.
    setCurrentIndex(m_store->index(0, 1));
    // The selected cells look different with and without the focus, so a focus change
    // anywhere near the table redraws it.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        connect(app, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            // Focus moving into or out of the table or its editor counts; moves elsewhere in the
            // window do not.
            const auto near = [this](QWidget *w) { return w && (w == this || isAncestorOf(w)); };
            if (near(old) || near(now))
                viewport()->update();
        });
    }
}

void MeasurementGrid::setRowCount(int n) {
    // The position is taken before the row count changes; column 0 is never kept as the current
    // column.
    const int col = std::max(Col(), 1);
    const int row = Row();
    m_store->setRowCountClamped(n);
    // A current row that was removed moves to the last remaining data row, e.g. after shrinking
    // from 11 to 5 grid rows, row 7 becomes row 4. Otherwise the same cell is set again under the
    // new model rows; with no current cell (row 0), nothing is selected.
    if (row >= RowCount())
        setRow(RowCount() - 1);
    else if (row > 0)
        setCurrentIndex(m_store->index(row - 1, col));
}

int MeasurementGrid::Row() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

int MeasurementGrid::Col() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : 0;
}

void MeasurementGrid::setRow(int row) {
    // Clamped to the data rows 1..RowCount-1, because the header row has no model row.
    row = std::clamp(row, 1, RowCount() - 1);
    setCurrentIndex(m_store->index(row - 1, std::max(Col(), 1)));
}

void MeasurementGrid::setDefaultColWidth(int width) {
    m_defaultColWidth = width;
    horizontalHeader()->setDefaultSectionSize(width);
    // setDefaultSectionSize only applies to sections made later, so each existing column is
    // resized explicitly.
    for (int c = 0; c < ColCount(); ++c)
        setColumnWidth(c, width);
}

int MeasurementGrid::ColWidths(int col) const {
    return columnWidth(col);
}

QColor MeasurementGrid::Color() const {
    return viewport()->palette().color(viewport()->backgroundRole());
}

QColor MeasurementGrid::FontColor() const {
    return palette().color(QPalette::Text);
}

void MeasurementGrid::submitEdit() {
    if (QWidget *editor = m_delegate->editor()) {
        commitData(editor);
        // Several lines committed are pasted, and the paste moves the current cell: the view
        // has then closed the editor of the cell it left.
        if (m_delegate->editor() == editor)
            closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void MeasurementGrid::cancelEdit() {
    if (QWidget *editor = m_delegate->editor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool MeasurementGrid::isEditing() const {
    return m_delegate->editor() != nullptr;
}

std::optional<MeasurementGrid::PendingEdit> MeasurementGrid::pendingEdit() const {
    const auto *editor = qobject_cast<const QLineEdit *>(m_delegate->editor());
    const QModelIndex index = m_delegate->editedIndex();
    if (!editor || !index.isValid())
        return std::nullopt;
    // The row is converted to grid numbering, like Row().
    return PendingEdit{index.column(), index.row() + 1, editor->text()};
}

bool MeasurementGrid::isActiveControl() const {
    const QWidget *focus = window()->focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

void MeasurementGrid::copySelection() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // The bounding rectangle of the selection is copied; a cell inside it that is not selected
    // becomes an empty field, so the columns stay aligned.
    int top = selected.first().row(), bottom = top;
    int left = selected.first().column(), right = left;
    for (const QModelIndex &index : selected) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
        left = std::min(left, index.column());
        right = std::max(right, index.column());
    }
    QStringList lines;
    for (int row = top; row <= bottom; ++row) {
        QStringList fields;
        for (int col = left; col <= right; ++col) {
            const bool isSelected = selectionModel()->isSelected(m_store->index(row, col));
            // Model row to grid row.
            fields << (isSelected ? Cells(col, row + 1) : QString());
        }
        lines << fields.join(u'\t');
    }
    QGuiApplication::clipboard()->setText(lines.join(u'\n'));
}

void MeasurementGrid::pasteReadings(const QString &text) {
    pasteReadingsAt(std::max(Row(), 1), text);
}

void MeasurementGrid::pasteReadingsAt(int first, const QString &text) {
    if (!m_store->editable())
        return;
    const QStringList readings = PastedReadings(text);
    if (readings.isEmpty())
        return;
    const int offered = static_cast<int>(readings.size());
    // Readings beyond grid row 10 are dropped: pasting 4 readings at row 9 gives last = min(12,
    // 10) = 10, so only rows 9 and 10 are filled and taken = 2.
    const int last = std::min(first + offered - 1, GridStore::MaxRows - 1);
    // The row count must exceed last for the last filled row to be visible.
    if (last >= RowCount())
        setRowCount(last + 1);
    for (int row = first; row <= last; ++row)
        setCells(1, row, readings.at(row - first));
    // The cursor ends on the last filled reading, which is model row last-1.
    setCurrentIndex(m_store->index(last - 1, 1));
    const int taken = last - first + 1;
    if (taken < offered) {
        // "из 21 показания", but "из 11 показаний".
        const bool singular = offered % 10 == 1 && offered % 100 != 11;
        const QString tip =
            QStringLiteral("Вставлено %1 из %2 %3: в таблице не больше 10.")
                .arg(taken)
                .arg(offered)
                .arg(singular ? QStringLiteral("показания") : QStringLiteral("показаний"));
        // Shown once the event that pasted is over: a context menu closing after its paste
        // would hide the tip at once.
        QMetaObject::invokeMethod(
            this,
            [this, tip] {
                const QRect cell = visualRect(currentIndex());
                QToolTip::showText(viewport()->mapToGlobal(cell.bottomLeft()), tip, this);
            },
            Qt::QueuedConnection);
    }
}

void MeasurementGrid::pasteIntoEditor(CellEditor *editor, const QString &text) {
    // An editor closed meanwhile (its context menu took the focus) pastes as the table does.
    if (editor != m_delegate->editor()) {
        pasteReadings(text);
        return;
    }
    const QStringList readings = PastedReadings(text);
    // A single reading is inserted into the editor as typing would insert it.
    if (readings.size() == 1) {
        editor->insert(readings.front());
        return;
    }
    if (readings.isEmpty())
        return;
    // The row is read while the editor is still open. The edit is then dropped, so the open editor
    // cannot later write its own text over the first pasted reading.
    const int row = std::max(Row(), 1);
    cancelEdit();
    pasteReadingsAt(row, text);
}

void MeasurementGrid::cellDrawn(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const {
    // The handler receives the row in grid numbering.
    if (m_drawCell)
        m_drawCell(painter, index.column(), index.row() + 1, option);
}

namespace {

// What a keystroke types as the key-press handler sees it. Shortcuts type nothing.
QString typedText(const QKeyEvent &event) {
    // Keystrokes with Ctrl, Alt or Meta, such as Ctrl+C, go on untouched.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return and Enter become the EnterKey character, so the handler sees them as text.
        return QString(MeasurementGrid::EnterKey);
    case Qt::Key_Escape:
        return QString(MeasurementGrid::EscKey);
    default:
        return event.text();
    }
}

// The key code that goes with a replacement text, for receivers that look at the code.
int keyFor(const QString &text) {
    // Only printable ASCII maps to a key code, upper-cased as Qt's letter key codes are; any other
    // text gets Key_unknown.
    if (text.size() == 1 && text.front() > u' ' && text.front() < QChar(0x7f))
        return text.front().toUpper().unicode();
    return Qt::Key_unknown;
}

} // namespace

QString MeasurementGrid::handleTyped(QObject *receiver, const QString &typed, bool &used) {
    QString remaining;
    used = false;
    for (const QChar ch : typed) {
        QChar key = ch;
        // The handler may rewrite key; a null key is dropped.
        m_keyPress(receiver, key);
        // As in any grid, Enter ends the edit keeping the text and Esc ends it dropping it;
        // neither goes further.
        if (key == EnterKey) {
            submitEdit();
            used = true;
        } else if (key == EscKey) {
            cancelEdit();
            used = true;
        } else if (!key.isNull()) {
            // Each other character, as the handler left it, is kept for typing on.
            remaining += key;
        }
    }
    return remaining;
}

bool MeasurementGrid::filterTypedKey(QObject *receiver, QKeyEvent *event,
                                     const std::function<void(QKeyEvent *)> &deliver) {
    // A redelivered event, or no handler installed: the event goes on as it is.
    if (m_dispatching || !m_keyPress)
        return false;
    const QString typed = typedText(*event);
    if (typed.isEmpty())
        return false;
    bool used = false;
    const QString remaining = handleTyped(receiver, typed, used);
    // When the handler changed nothing, the original event continues unaltered.
    if (!used && remaining == typed)
        return false;
    event->accept();
    // Once Enter or Esc has ended the edit, the rest of the keystroke's text is dropped. Otherwise
    // the rewritten text is sent as a new key event, with m_dispatching set so this filter lets it
    // through.
    if (!used && !remaining.isEmpty()) {
        QKeyEvent replacement(event->type(), keyFor(remaining), event->modifiers(), remaining,
                              event->isAutoRepeat(), event->count());
        const QScopedValueRollback guard(m_dispatching, true);
        deliver(&replacement);
    }
    return true;
}

bool MeasurementGrid::filterCommittedText(QObject *receiver, QInputMethodEvent *event,
                                          const std::function<void(QInputMethodEvent *)> &deliver) {
    const QString typed = event->commitString();
    if (m_dispatching || !m_keyPress || typed.isEmpty())
        return false;
    bool used = false;
    const QString remaining = handleTyped(receiver, typed, used);
    if (!used && remaining == typed)
        return false;
    event->accept();
    // Unlike the key path, the replacement goes out even when its commit text is empty or Enter or
    // Esc was used, so the preedit string and attributes still reach the receiver.
    QInputMethodEvent replacement(event->preeditString(), event->attributes());
    replacement.setCommitString(remaining, event->replacementStart(), event->replacementLength());
    const QScopedValueRollback guard(m_dispatching, true);
    deliver(&replacement);
    return true;
}

bool MeasurementGrid::leaveByTab(const QKeyEvent &event) {
    const bool backwards = event.key() == Qt::Key_Backtab ||
                           (event.key() == Qt::Key_Tab && (event.modifiers() & Qt::ShiftModifier));
    if (event.key() != Qt::Key_Tab && !backwards)
        return false;
    // Tab leaves only from the last row's last column. Shift+Tab leaves only from row 1 at column
    // 1 or 0. Ctrl leaves from any cell.
    const bool atEnd =
        backwards ? Row() <= 1 && Col() <= 1 : Row() >= RowCount() - 1 && Col() >= ColCount() - 1;
    if (!atEnd && !(event.modifiers() & Qt::ControlModifier))
        return false;
    // What was typed is committed before the focus moves away.
    submitEdit();
    // The window's Tab chain from the table, skipping the view's own Tab navigation.
    QWidget::focusNextPrevChild(!backwards);
    return true;
}

bool MeasurementGrid::editorKeyPress(QWidget *editor, QKeyEvent *event) {
    // A redelivered keystroke goes straight to the editor.
    if (m_dispatching)
        return false;
    if (leaveByTab(*event)) {
        event->accept();
        return true;
    }
    return filterTypedKey(
        editor, event, [editor](QKeyEvent *typed) { QCoreApplication::sendEvent(editor, typed); });
}

bool MeasurementGrid::editorInputMethod(QWidget *editor, QInputMethodEvent *event) {
    // Several lines or fields committed at once are a paste, not typing: a line break must not
    // act as Enter.
    if (auto *line = qobject_cast<CellEditor *>(editor);
        line && !m_dispatching && IsPastedText(event->commitString())) {
        event->accept();
        // The pasted text is taken out of the event and only the preedit part is delivered, with
        // m_dispatching set; the text itself goes through the editor's pasteText.
        QInputMethodEvent rest(event->preeditString(), event->attributes());
        {
            const QScopedValueRollback guard(m_dispatching, true);
            QCoreApplication::sendEvent(editor, &rest);
        }
        line->pasteText(event->commitString());
        return true;
    }
    return filterCommittedText(editor, event, [editor](QInputMethodEvent *typed) {
        QCoreApplication::sendEvent(editor, typed);
    });
}

void MeasurementGrid::inputMethodEvent(QInputMethodEvent *event) {
    const auto handle = [this](QInputMethodEvent *typed) {
        // This is worked out before the base class runs, because the base class may open the
        // editor.
        const bool opensEditor =
            !isEditing() && typed->preeditString().isEmpty() && !typed->commitString().isEmpty();
        QTableView::inputMethodEvent(typed);
        // The view opens the editor for text committed without composing but does not pass
        // the text on to it.
        if (QWidget *editor = m_delegate->editor(); opensEditor && editor)
            QCoreApplication::sendEvent(editor, typed);
    };
    // Pasted text committed outside an editor fills the rows from the current row down.
    if (!m_dispatching && IsPastedText(event->commitString())) {
        event->accept();
        pasteReadings(event->commitString());
        return;
    }
    if (filterCommittedText(this, event, handle))
        return;
    // The handler left the text as it was; the flag still stops the editor the view may open from
    // filtering the same text again.
    const QScopedValueRollback guard(m_dispatching, true);
    handle(event);
}

void MeasurementGrid::keyPressEvent(QKeyEvent *event) {
    if (!m_dispatching) {
        if (leaveByTab(*event)) {
            event->accept();
            return;
        }
        if (filterTypedKey(this, event,
                           [this](QKeyEvent *typed) { QTableView::keyPressEvent(typed); }))
            return;
        // Copy and Paste are checked only after the filter, which passes Ctrl keystrokes through
        // untouched.
        if (event->matches(QKeySequence::Copy)) {
            copySelection();
            return;
        }
        if (event->matches(QKeySequence::Paste)) {
            pasteReadings(QGuiApplication::clipboard()->text());
            return;
        }
    }
    // The view hands the keystroke on to a cell editor it opens; the handler has seen it.
    const QScopedValueRollback guard(m_dispatching, true);
    QTableView::keyPressEvent(event);
}

QModelIndex MeasurementGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    // A move that does not land on column 0 stands.
    if (!next.isValid() || next.column() != 0)
        return next;
    // Moving backwards from the first data column goes to the previous row's last column; on the
    // first row the cursor stays where it is.
    if (action == MovePrevious) {
        const int row = currentIndex().isValid() ? currentIndex().row() : 0;
        return row > 0 ? m_store->index(row - 1, ColCount() - 1) : currentIndex();
    }
    // Any other move onto column 0 lands on column 1 of the same row.
    return m_store->index(next.row(), 1);
}
