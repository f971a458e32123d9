#include "table/MeasurementGrid.h"

#include <QHeaderView>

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
    if (target == text)
        return;
    target = text;
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    else if (row < m_rowCount)
        emit dataChanged(index(row - 1, col), index(row - 1, col));
}

void GridStore::setRowCountClamped(int n) {
    n = std::clamp(n, 2, MaxRows);
    if (n == m_rowCount)
        return;
    if (n > m_rowCount) {
        beginInsertRows({}, m_rowCount - 1, n - 2);
        m_rowCount = n;
        endInsertRows();
    } else {
        beginRemoveRows({}, n - 1, m_rowCount - 2);
        m_rowCount = n;
        endRemoveRows();
    }
}

void GridStore::setEditable(bool editable) {
    if (editable == m_editable)
        return;
    m_editable = editable;
    emit dataChanged(index(0, 0), index(m_rowCount - 2, Columns - 1));
}

void GridStore::setFixedColor(const QColor &color) {
    m_fixedColor = color;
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
        return cell(index.column(), index.row() + 1);
    case Qt::BackgroundRole:
        if (index.column() == 0 && m_fixedColor.isValid())
            return m_fixedColor;
        return {};
    default:
        return {};
    }
}

bool GridStore::setData(const QModelIndex &index, const QVariant &value, int role) {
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

MeasurementGrid::MeasurementGrid(QWidget *parent)
    : QTableView(parent), m_store(new GridStore(this)) {
    setModel(m_store);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(24);
    verticalHeader()->setMinimumSectionSize(24);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setFixedHeight(24);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setDefaultColWidth(m_defaultColWidth);
}

void MeasurementGrid::setRowCount(int n) {
    const int col = std::max(Col(), 1);
    const int row = Row();
    m_store->setRowCountClamped(n);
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
    row = std::clamp(row, 1, RowCount() - 1);
    setCurrentIndex(m_store->index(row - 1, std::max(Col(), 1)));
}

void MeasurementGrid::setDefaultColWidth(int width) {
    m_defaultColWidth = width;
    horizontalHeader()->setDefaultSectionSize(width);
    for (int c = 0; c < ColCount(); ++c)
        setColumnWidth(c, width);
}

int MeasurementGrid::ColWidths(int col) const {
    return columnWidth(col);
}
