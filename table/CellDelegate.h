#pragma once
// The measurement table's cells: their editor (CellEditor) and their drawing. Keys typed into
// the editor reach the table's key-press handler before the editor sees them, texts pasted into
// it go to the table's paste rules, and every cell goes to the table's draw-cell handler once
// the standard drawing is done.

#include "table/CellPainter.h"

#include <QPersistentModelIndex>
#include <QPointer>

class MeasurementGrid;

class CellDelegate : public CellTextDelegate {
    Q_OBJECT
public:
    explicit CellDelegate(MeasurementGrid *grid);

    // The editor open on a cell, or null.
    QWidget *editor() const { return m_editor; }
    // The cell the editor is open on; invalid when none is.
    QModelIndex editedIndex() const {
        return m_editor ? QModelIndex(m_editedIndex) : QModelIndex();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // Only what a cell can show of its text, so that a long reading is never laid out whole.
    QString displayText(const QVariant &value, const QLocale &locale) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    MeasurementGrid *m_grid;
    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_editedIndex;
};
