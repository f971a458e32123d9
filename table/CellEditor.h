#pragma once
// The readings table's cell editor: a line edit through which every pasted text (Ctrl+V, the
// context menu's paste, a middle click's selection, a drop) goes to the table's paste rules
// rather than straight into the text; an edit that still brings in several lines or fields
// goes to them too. It keeps a reading of any length.

#include <QLineEdit>

#include <functional>

class QMenu;

// A text only a paste brings into a cell: several lines or several fields.
bool IsPastedText(const QString &text);

class CellEditor : public QLineEdit {
    Q_OBJECT
public:
    // Receives each text pasted into the editor, which inserts nothing itself.
    using PasteHandler = std::function<void(CellEditor *editor, const QString &text)>;

    explicit CellEditor(QWidget *parent = nullptr);

    void setPasteHandler(PasteHandler handler) { m_paste = std::move(handler); }
    void pasteText(const QString &text);
    // The standard menu of a line edit, its paste going to pasteText.
    QMenu *createContextMenu();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    PasteHandler m_paste;
};
