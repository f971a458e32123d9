/*
 * Keeps an ordered list of (key, value) text pairs in a two-column table model and shows it in a
 * read-only table view. The model always starts with one empty pair, and the view makes that
 * pair's value cell current. So the first new key set through setValues fills that row instead of
 * adding one. Keys and Cells count a title row at 0, so list row r reads pairs[r - 1].
 */
#include "ui/ValueList.h"

#include <QHeaderView>

int ValueListModel::rowCount(const QModelIndex &parent) const {
    // The table is flat: only the invisible root has rows, and a valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(pairs.size());
}

int ValueListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant ValueListModel::data(const QModelIndex &index, int role) const {
    // Only display and accessible-text requests get the cell text; every other role gets an empty
    // QVariant.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const auto &pair = pairs[static_cast<std::size_t>(index.row())];
    return index.column() == 0 ? pair.first : pair.second;
}

QVariant ValueListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section == 0 ? QStringLiteral("Параметр") : QStringLiteral("Значение");
    return {};
}

void ValueListModel::setValue(int row, const QString &value) {
    // `row` must already index a pair; only the value cell is reported as changed.
    pairs[static_cast<std::size_t>(row)].second = value;
    emit dataChanged(index(row, 1), index(row, 1));
}

void ValueListModel::setPair(int row, const QString &key, const QString &value) {
    pairs[static_cast<std::size_t>(row)] = {key, value};
    // The key and value both change, so both cells of the row are reported.
    emit dataChanged(index(row, 0), index(row, 1));
}

void ValueListModel::append(const QString &key, const QString &value) {
    const int row = static_cast<int>(pairs.size());
    // The insert is announced before the vector grows, so attached views see the new row at index
    // `row`. For example, with 3 pairs the new row is 3.
    beginInsertRows({}, row, row);
    pairs.emplace_back(key, value);
    endInsertRows();
}

ValueList::ValueList(QWidget *parent) : QTableView(parent), m_model(new ValueListModel(this)) {
    setModel(m_model);
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setColumnWidth(0, 200);
    horizontalHeader()->setStretchLastSection(true);
    // The current cell starts on the initial empty pair, which lets setValues fill it with the
    // first key.
    setCurrentIndex(m_model->index(0, 1));
}

int ValueList::findKey(const QString &key) const {
    // This is a linear search and the first matching key wins. A key found nowhere gives -1.
    for (std::size_t i = 0; i < m_model->pairs.size(); ++i) {
        if (m_model->pairs[i].first == key)
            return static_cast<int>(i);
    }
    return -1;
}

QString ValueList::Values(const QString &key) const {
    const int row = findKey(key);
    return row < 0 ? QString() : m_model->pairs[static_cast<std::size_t>(row)].second;
}

void ValueList::setValues(const QString &key, const QString &value) {
    // For a known key, only its value changes and the row keeps its place.
    if (const int row = findKey(key); row >= 0) {
        m_model->setValue(row, value);
        return;
    }
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        const auto &pair = m_model->pairs[static_cast<std::size_t>(current.row())];
        // The current row is reused only when both its key and value are empty. At startup,
        // setValues("a", "1") fills row 0 instead of appending row 1.
        if (pair.first.isEmpty() && pair.second.isEmpty()) {
            m_model->setPair(current.row(), key, value);
            return;
        }
    }
    m_model->append(key, value);
}

QString ValueList::Keys(int row) const {
    // Row 0 is the title row, so with 2 pairs only rows 1 and 2 give keys.
    if (row < 1 || row >= RowCount())
        return {};
    return m_model->pairs[static_cast<std::size_t>(row - 1)].first;
}

QString ValueList::Cells(int col, int row) const {
    // Row 0 gives the title text for any `col`. Cells(5, 0) returns the second title.
    if (row == 0)
        return m_model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    if (row < 1 || row >= RowCount() || col < 0 || col > 1)
        return {};
    const auto &pair = m_model->pairs[static_cast<std::size_t>(row - 1)];
    return col == 0 ? pair.first : pair.second;
}
