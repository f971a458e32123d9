/*
 * Holds the table's texts in a fixed 3-column array and presents them to views as a Qt table
 * model. Grid row 0 becomes the horizontal header and grid row r becomes model row r-1, so each
 * model method shifts the row by one before it reaches m_cells. Column 0 is read-only and is
 * painted with the fixed colour when one is set; the other columns accept edits only while
 * m_editable is set. Writes go through setCell, which emits the header or data signal that matches
 * the row.
 */
#include "table/GridStore.h"

#include "table/CellPainter.h"

#include <algorithm>

GridStore::GridStore(QObject *parent) : QAbstractTableModel(parent) {}

QString GridStore::cell(int col, int row) const {
    if (col < 0 || col >= Columns || row < 0 || row >= MaxRows)
        return {};
    return m_cells[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)];
}

void GridStore::setCell(int col, int row, const QString &text) {
    if (col < 0 || col >= Columns || row < 0 || row >= MaxRows)
        return;
    QString &target = m_cells[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)];
    // Writing the same text again emits nothing, so repeated writes cause no redraw.
    if (target == text)
        return;
    target = text;
    // Row 0 only changes the header; a row at or beyond m_rowCount is hidden, so its text is
    // stored without any signal.
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    else if (row < m_rowCount)
        emit dataChanged(index(row - 1, col), index(row - 1, col));
}

void GridStore::setRowCountClamped(int n) {
    n = std::clamp(n, MinRows, MaxRows);
    if (n == m_rowCount)
        return;
    if (n > m_rowCount) {
        // Model rows are grid rows minus one: growing from 5 to 8 grid rows inserts model rows
        // 4..6.
        beginInsertRows({}, m_rowCount - 1, n - 2);
        m_rowCount = n;
        endInsertRows();
    } else {
        // Shrinking from 8 to 5 grid rows removes model rows 4..6; their texts stay in m_cells.
        beginRemoveRows({}, n - 1, m_rowCount - 2);
        m_rowCount = n;
        endRemoveRows();
    }
}

void GridStore::setEditable(bool editable) {
    if (editable == m_editable)
        return;
    m_editable = editable;
    // flags() depends on m_editable, so every visible cell is reported changed; m_rowCount is at
    // least MinRows (2), so the last model row index is never negative.
    emit dataChanged(index(0, 0), index(m_rowCount - 2, Columns - 1));
}

void GridStore::setFixedColor(const QColor &color) {
    m_fixedColor = color;
    // Only column 0 uses the fixed colour.
    emit dataChanged(index(0, 0), index(m_rowCount - 2, 0));
}

int GridStore::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_rowCount - 1;
}

int GridStore::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant GridStore::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Model row r reads grid row r+1, the row below the header.
        return cell(index.column(), index.row() + 1);
    case Qt::AccessibleTextRole:
        return CellDisplayText(cell(index.column(), index.row() + 1));
    case Qt::BackgroundRole:
        if (index.column() == 0 && m_fixedColor.isValid())
            return m_fixedColor;
        return {};
    default:
        return {};
    }
}

bool GridStore::setData(const QModelIndex &index, const QVariant &value, int role) {
    // Column 0 holds the row numbers and refuses edits; any role other than EditRole is refused
    // too.
    if (!index.isValid() || role != Qt::EditRole || index.column() == 0)
        return false;
    setCell(index.column(), index.row() + 1, value.toString());
    return true;
}

Qt::ItemFlags GridStore::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_editable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant GridStore::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return cell(section, 0);
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return cell(0, section + 1);
    return {};
}
