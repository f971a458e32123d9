#pragma once
// The measurement table: 3 columns, RowCount rows (2..11). Row 0 holds the headers and is
// shown as the horizontal header; column 0 holds the row numbers and is drawn as a fixed
// column. The store always keeps all 11 x 3 texts, so hidden rows keep theirs. The view edits
// its cells in place (CellDelegate), lets the window see and change every typed character,
// and copies and pastes readings as spreadsheet text.

#include "table/GridStore.h"

#include <QColor>
#include <QTableView>

#include <functional>
#include <optional>

class CellDelegate;
class CellEditor;
class QPainter;
class QStyleOptionViewItem;

class MeasurementGrid : public QTableView {
    Q_OBJECT
public:
    // Sees every character typed into the table or its cell editor before they handle it, and
    // may replace it; a null character drops it. Enter and Esc arrive as EnterKey and EscKey.
    using KeyPressHandler = std::function<void(QObject *sender, QChar &key)>;
    // Runs after the standard drawing of a data cell; `row` in grid numbering.
    using DrawCellHandler =
        std::function<void(QPainter *canvas, int col, int row, const QStyleOptionViewItem &cell)>;
    static constexpr QChar EnterKey{u'\r'};
    static constexpr QChar EscKey{u'\x1b'};

    explicit MeasurementGrid(QWidget *parent = nullptr);

    QString Cells(int col, int row) const { return m_store->cell(col, row); }
    void setCells(int col, int row, const QString &text) { m_store->setCell(col, row, text); }
    int RowCount() const { return m_store->rowCount(); }
    void setRowCount(int n);
    // The current row in grid numbering (1 = first data row); 0 when no cell is current.
    int Row() const;
    void setRow(int row);
    int Col() const;
    int ColCount() const { return GridStore::Columns; }
    void setDefaultColWidth(int width);
    int DefaultColWidth() const { return m_defaultColWidth; }
    int ColWidths(int col) const;
    // The table's background colour and its font colour.
    QColor Color() const;
    QColor FontColor() const;

    GridStore *store() const { return m_store; }

    void setKeyPressHandler(KeyPressHandler handler) { m_keyPress = std::move(handler); }
    void setDrawCellHandler(DrawCellHandler handler) { m_drawCell = std::move(handler); }
    // End the edit in progress, if any, keeping or dropping what was typed.
    void submitEdit();
    void cancelEdit();
    bool isEditing() const;
    // The text typed into the open cell editor, which its cell gets only when the edit ends;
    // none while no editor is open. Reading it leaves the edit as it is.
    struct PendingEdit {
        int col = 0;
        int row = 0;
        QString text;
    };
    std::optional<PendingEdit> pendingEdit() const;
    // The window's keyboard focus is on the table or on its cell editor.
    bool isActiveControl() const;

    // The selected cells as tab- and newline-separated text on the clipboard.
    void copySelection() const;
    // Writes the readings of `text` into the value column from the current row down, adding
    // rows up to ten readings; only while the cells are editable. Readings beyond the tenth
    // are dropped, and a tip at the table says how many were taken.
    void pasteReadings(const QString &text);

    // A grid does not jump to a cell by its text.
    void keyboardSearch(const QString &) override {}

signals:
    // The open cell editor's text was typed or pasted into; the cell does not have it yet.
    void editorTextEdited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The number column is fixed: the cursor moves over the data columns only. Tab does not
    // wrap: from the last row's last cell, or back from the first row's value cell, it leaves
    // the table for the window's next or previous control; Ctrl+Tab leaves it from any cell.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // Text committed by an input method is typed too.
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    friend class CellDelegate;
    void cellDrawn(QPainter *painter, const QStyleOptionViewItem &option,
                   const QModelIndex &index) const;
    bool editorKeyPress(QWidget *editor, QKeyEvent *event);
    // Moves the focus out of the table when `event` is a Tab that leaves it, ending an edit in
    // progress as Enter would; true when it did.
    bool leaveByTab(const QKeyEvent &event);
    // A single reading goes into the editor's text; several replace the edit and fill the
    // rows from the edited one down.
    void pasteIntoEditor(CellEditor *editor, const QString &text);
    void pasteReadingsAt(int first, const QString &text);
    bool editorInputMethod(QWidget *editor, QInputMethodEvent *event);
    // Runs the key-press handler over `typed` and returns what is left to type; `used` says
    // that Enter or Esc ended the keystroke.
    QString handleTyped(QObject *receiver, const QString &typed, bool &used);
    // Run the handler over what `event` types. False when `event` goes on as it is; true
    // when it has been dealt with, a replacement handed to `deliver`.
    bool filterTypedKey(QObject *receiver, QKeyEvent *event,
                        const std::function<void(QKeyEvent *)> &deliver);
    bool filterCommittedText(QObject *receiver, QInputMethodEvent *event,
                             const std::function<void(QInputMethodEvent *)> &deliver);

    GridStore *m_store;
    CellDelegate *m_delegate;
    KeyPressHandler m_keyPress;
    DrawCellHandler m_drawCell;
    // Set while a keystroke the handler has seen travels on, so that it is not seen twice.
    bool m_dispatching = false;
    int m_defaultColWidth = 80;
};
