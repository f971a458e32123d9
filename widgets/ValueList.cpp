/*
 * A two-column key and value table. ValueListModel holds the pairs in `pairs`, which ValueList
 * reads directly and changes through the model's setters, and ValueListDelegate hands each painted
 * cell to the list's draw-cell handler. setValues updates a key's row, fills an empty current row,
 * or appends, then widens the key column to fit. A changed value is announced to assistive
 * technology as a name change of its cell. Keys, Cells and the draw handler count rows from 1,
 * after a header row 0, one more than the model's rows.
 */
#include "widgets/ValueList.h"

#include "table/CellPainter.h"

#include <QAccessible>
#include <QEvent>
#include <QHeaderView>
#include <QStyle>

// Hands every cell to the list's draw-cell handler once the standard drawing is done.
class ValueListDelegate : public CellTextDelegate {
public:
    explicit ValueListDelegate(ValueList *list) : CellTextDelegate(list), m_list(list) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        CellTextDelegate::paint(painter, option, index);
        // After the base drawing, so the handler paints over the standard cell.
        m_list->cellDrawn(painter, option, index);
    }

private:
    ValueList *m_list;
};

int ValueListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(pairs.size());
}

int ValueListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant ValueListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    const auto &pair = pairs[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // The accessible text is the display text, so a screen reader reads the same key or value.
        return index.column() == 0 ? pair.first : pair.second;
    case Qt::BackgroundRole:
        // Only the key column takes the fixed colour; with an invalid colour the view's own
        // background shows.
        if (index.column() == 0 && m_fixedColor.isValid())
            return m_fixedColor;
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags ValueListModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Keys are not selectable, so the selection stays in the value column.
    return index.column() == 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant ValueListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section == 0 ? QStringLiteral("Параметр") : QStringLiteral("Значение");
    // The keys are the rows' headers too, so that a screen reader reads each value with its key.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole && section >= 0 &&
        section < rowCount({}))
        return pairs[static_cast<std::size_t>(section)].first;
    return {};
}

// row must index an existing pair; an unchanged value emits nothing.
void ValueListModel::setValue(int row, const QString &value) {
    QString &target = pairs[static_cast<std::size_t>(row)].second;
    if (target == value)
        return;
    target = value;
    emit dataChanged(index(row, 1), index(row, 1));
}

void ValueListModel::setPair(int row, const QString &key, const QString &value) {
    pairs[static_cast<std::size_t>(row)] = {key, value};
    emit dataChanged(index(row, 0), index(row, 1));
}

void ValueListModel::append(const QString &key, const QString &value) {
    const int row = static_cast<int>(pairs.size());
    beginInsertRows({}, row, row);
    pairs.emplace_back(key, value);
    endInsertRows();
}

void ValueListModel::setFixedColor(const QColor &color) {
    m_fixedColor = color;
    // Only the key column's background role changes, so views redraw just that.
    emit dataChanged(index(0, 0), index(rowCount({}) - 1, 0), {Qt::BackgroundRole});
}

ValueList::ValueList(QWidget *parent) : QTableView(parent), m_model(new ValueListModel(this)) {
    setModel(m_model);
    setItemDelegate(new ValueListDelegate(this));
    // The keys already show in column 0; the vertical header data remains for assistive
    // technology.
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(true);
    // Tab goes on to the next control: the list has a single column to move in.
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The value column takes whatever width the key column leaves. A stretched last column
    // never gets narrower than the width it was given, so it is given little: a key column
    // widened for a wider face (Wine's) would otherwise push it out of the list.
    horizontalHeader()->setStretchLastSection(true);
    setColumnWidth(0, KeyColumnWidth);
    setColumnWidth(1, MinimumValueWidth);
    // Starts on the first row's value; with no rows yet the index is invalid and nothing is
    // current.
    setCurrentIndex(m_model->index(0, 1));
}

int ValueList::findKey(const QString &key) const {
    // The first row with the key wins when keys repeat.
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
    if (const int row = findKey(key); row >= 0) {
        // Compared before setValue, which makes them equal, so only a real change is announced.
        const bool changed = m_model->pairs[static_cast<std::size_t>(row)].second != value;
        m_model->setValue(row, value);
        if (changed)
            announceValue(row);
        return;
    }
    // An unlisted key fills the current row if both its key and value are empty, and otherwise
    // goes at the end.
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        const auto &pair = m_model->pairs[static_cast<std::size_t>(current.row())];
        if (pair.first.isEmpty() && pair.second.isEmpty()) {
            m_model->setPair(current.row(), key, value);
            fitKeyColumn();
            return;
        }
    }
    m_model->append(key, value);
    fitKeyColumn();
}

void ValueList::fitKeyColumn() {
    // The column is as wide as given unless a key needs more in the font there is: a wider
    // face (Windows', or Wine's) must not cut a key or push the values out of sight.
    int widest = 0;
    for (const auto &pair : m_model->pairs)
        widest = qMax(widest, fontMetrics().horizontalAdvance(pair.first));
    // With a margin metric of 1 this is 2 * (1 + 1) = 4, so a key 90 pixels wide asks for 90 + 4 +
    // 2 = 96, or KeyColumnWidth if that is larger.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    const int width = qMax(KeyColumnWidth, widest + margin + 2);
    // The column only widens here, so a width the user dragged wider stays.
    if (columnWidth(0) < width)
        setColumnWidth(0, width);
}

void ValueList::changeEvent(QEvent *event) {
    QTableView::changeEvent(event);
    // A new font or style changes how wide the keys are drawn.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitKeyColumn();
}

void ValueList::announceValue(int row) {
    // Nothing is built while no assistive technology listens.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface *table = list ? list->tableInterface() : nullptr;
    QAccessibleInterface *cell = table ? table->cellAt(row, 1) : nullptr;
    if (!cell)
        return;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    // The event names the cell by its child index in the list's interface.
    event.setChild(list->indexOfChild(cell));
    QAccessible::updateAccessibility(&event);
}

QString ValueList::Keys(int row) const {
    // Row 0 is the header, so row r is pair r - 1; row 0, negative rows and rows from RowCount()
    // on give an empty string.
    if (row < 1 || row >= RowCount())
        return {};
    return m_model->pairs[static_cast<std::size_t>(row - 1)].first;
}

QString ValueList::Cells(int col, int row) const {
    if (row == 0)
        return m_model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    if (row < 1 || row >= RowCount() || col < 0 || col > 1)
        return {};
    const auto &pair = m_model->pairs[static_cast<std::size_t>(row - 1)];
    return col == 0 ? pair.first : pair.second;
}

void ValueList::setFixedColor(const QColor &color) {
    m_model->setFixedColor(color);
    QPalette headerPalette = horizontalHeader()->palette();
    headerPalette.setColor(QPalette::Button, color);
    horizontalHeader()->setPalette(headerPalette);
}

QColor ValueList::Color() const {
    return viewport()->palette().color(viewport()->backgroundRole());
}

QColor ValueList::FontColor() const {
    return palette().color(QPalette::Text);
}

bool ValueList::isActiveControl() const {
    const QWidget *focus = window()->focusWidget();
    // True when focus is on the list or on any widget inside it.
    return focus && (focus == this || isAncestorOf(focus));
}

void ValueList::cellDrawn(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const {
    if (m_drawCell)
        m_drawCell(painter, index.column(), index.row() + 1, option);
}
