#include "table/CellDelegate.h"

#include "table/CellEditor.h"
#include "table/MeasurementGrid.h"

#include <QKeyEvent>

CellDelegate::CellDelegate(MeasurementGrid *grid) : CellTextDelegate(grid), m_grid(grid) {}

QWidget *CellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                    const QModelIndex &index) const {
    auto *editor = new CellEditor(parent);
    // A screen reader says which reading is being typed; model row 0 is data row 1.
    editor->setAccessibleName(QStringLiteral("Показание, строка %1").arg(index.row() + 1));
    editor->setFrame(
        editor->style()->styleHint(QStyle::SH_ItemView_DrawDelegateFrame, nullptr, editor));
    editor->setPasteHandler([grid = m_grid](CellEditor *target, const QString &text) {
        grid->pasteIntoEditor(target, text);
    });
    connect(editor, &QLineEdit::textEdited, m_grid, &MeasurementGrid::editorTextEdited);
    m_editor = editor;
    m_editedIndex = index;
    return editor;
}

void CellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                const QModelIndex &index) const {
    // Several lines that got into the editor after all are readings for the rows from here.
    if (const auto *line = qobject_cast<CellEditor *>(editor); line && IsPastedText(line->text())) {
        m_grid->pasteReadingsAt(index.row() + 1, line->text());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

QString CellDelegate::displayText(const QVariant &value, const QLocale &locale) const {
    return QStyledItemDelegate::displayText(CellDisplayText(value.toString()), locale);
}

void CellDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const {
    if (editor == m_editor)
        m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void CellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const {
    CellTextDelegate::paint(painter, option, index);
    m_grid->cellDrawn(painter, option, index);
}

// The view installs the delegate as the editor's event filter, so this runs before the editor
// handles a key, and before the delegate's own Enter/Esc/Tab handling.
bool CellDelegate::eventFilter(QObject *object, QEvent *event) {
    if (object == m_editor) {
        if (event->type() == QEvent::KeyPress &&
            m_grid->editorKeyPress(m_editor, static_cast<QKeyEvent *>(event)))
            return true;
        if (event->type() == QEvent::InputMethod &&
            m_grid->editorInputMethod(m_editor, static_cast<QInputMethodEvent *>(event)))
            return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
