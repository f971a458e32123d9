#include "table/CellEditor.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include <limits>

bool IsPastedText(const QString &text) {
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(u'\t');
}

CellEditor::CellEditor(QWidget *parent) : QLineEdit(parent) {
    // The default limit of 32767 characters would cut a long reading without a word.
    setMaxLength(std::numeric_limits<int>::max());
    // Whatever way several lines still got in (an undo, an assistive tool), they are pasted.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!IsPastedText(text))
            return;
        clear();
        pasteText(text);
    });
}

void CellEditor::pasteText(const QString &text) {
    if (isReadOnly())
        return;
    if (m_paste)
        m_paste(this, text);
    else
        insert(text);
}

QMenu *CellEditor::createContextMenu() {
    QMenu *menu = createStandardContextMenu();
    // The paste entry is the one wired to QLineEdit::paste; its text depends on the language.
    // QLineEdit wires its menu by signature, so only a disconnect by signature finds it.
    for (QAction *action : menu->actions()) {
        if (disconnect(action, SIGNAL(triggered()), this, SLOT(paste())))
            connect(action, &QAction::triggered, this,
                    [this] { pasteText(QGuiApplication::clipboard()->text()); });
    }
    return menu;
}

void CellEditor::keyPressEvent(QKeyEvent *event) {
    if (event->matches(QKeySequence::Paste)) {
        pasteText(QGuiApplication::clipboard()->text());
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CellEditor::mouseReleaseEvent(QMouseEvent *event) {
    // The press has put the cursor where the middle button went down.
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        pasteText(clipboard->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CellEditor::dropEvent(QDropEvent *event) {
    // Text moved within the editor has been through the rules already.
    if (event->source() == this || !event->mimeData()->hasText() || isReadOnly()) {
        QLineEdit::dropEvent(event);
        return;
    }
    deselect();
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    pasteText(event->mimeData()->text());
    event->acceptProposedAction();
}

void CellEditor::contextMenuEvent(QContextMenuEvent *event) {
    QMenu *menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
