#pragma once
// The result list: ordered (key, value) text pairs under the title row "Параметр" /
// "Значение". Setting a key's value replaces it in the row with that key; otherwise the pair
// takes the current row when that row is an empty pair, or is appended.

#include <QAbstractTableModel>
#include <QTableView>

#include <utility>
#include <vector>

class ValueListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    std::vector<std::pair<QString, QString>> pairs{{QString(), QString()}};

    int rowCount(const QModelIndex &parent) const override;
    int columnCount(const QModelIndex &parent) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void setValue(int row, const QString &value);
    void append(const QString &key, const QString &value);
    void setPair(int row, const QString &key, const QString &value);
};

class ValueList : public QTableView {
    Q_OBJECT
public:
    explicit ValueList(QWidget *parent = nullptr);

    QString Values(const QString &key) const;
    void setValues(const QString &key, const QString &value);
    // Rows as the list counts them: the title row plus one per pair.
    int RowCount() const { return static_cast<int>(m_model->pairs.size()) + 1; }
    QString Keys(int row) const;
    QString Cells(int col, int row) const;

private:
    int findKey(const QString &key) const;
    ValueListModel *m_model;
};
