#pragma once
// The result list: ordered (key, value) text pairs under the title row "Параметр" /
// "Значение". Setting a key's value replaces it in the row with that key; otherwise the pair
// takes the current row when that row is an empty pair, or is appended. The key column is
// fixed: drawn in the fixed colour and never selected. Nothing in it is editable.

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>

#include <functional>
#include <utility>
#include <vector>

class QPainter;
class QStyleOptionViewItem;

class ValueListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    std::vector<std::pair<QString, QString>> pairs{{QString(), QString()}};

    int rowCount(const QModelIndex &parent) const override;
    int columnCount(const QModelIndex &parent) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void setValue(int row, const QString &value);
    void append(const QString &key, const QString &value);
    void setPair(int row, const QString &key, const QString &value);
    void setFixedColor(const QColor &color);

private:
    QColor m_fixedColor;
};

class ValueList : public QTableView {
    Q_OBJECT
public:
    // Runs after the standard drawing of a cell; `row` as the list counts rows (1 = first pair).
    using DrawCellHandler =
        std::function<void(QPainter *canvas, int col, int row, const QStyleOptionViewItem &cell)>;

    explicit ValueList(QWidget *parent = nullptr);

    QString Values(const QString &key) const;
    void setValues(const QString &key, const QString &value);
    // Rows as the list counts them: the title row plus one per pair.
    int RowCount() const { return static_cast<int>(m_model->pairs.size()) + 1; }
    QString Keys(int row) const;
    QString Cells(int col, int row) const;

    // The background of the key column and of the title row.
    void setFixedColor(const QColor &color);
    // The list's background colour and its font colour.
    QColor Color() const;
    QColor FontColor() const;
    // The window's keyboard focus is on the list.
    bool isActiveControl() const;

    void setDrawCellHandler(DrawCellHandler handler) { m_drawCell = std::move(handler); }

    // The key column's given width.
    static constexpr int KeyColumnWidth = 200;
    // The value column's width before it is stretched to the list's.
    static constexpr int MinimumValueWidth = 40;

protected:
    void changeEvent(QEvent *event) override;

private:
    // Widens the key column where the font makes a key wider than it.
    void fitKeyColumn();
    friend class ValueListDelegate;
    void cellDrawn(QPainter *painter, const QStyleOptionViewItem &option,
                   const QModelIndex &index) const;
    int findKey(const QString &key) const;
    // Tells assistive technology that the value of `row` (0 = first pair) changed.
    void announceValue(int row);

    ValueListModel *m_model;
    DrawCellHandler m_drawCell;
};
