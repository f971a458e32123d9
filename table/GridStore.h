#pragma once
// The measurement table's texts: 3 columns by 11 rows, kept whatever RowCount is, so hidden
// rows keep theirs. Row 0 holds the headers, column 0 the row numbers. As a model it shows
// the data rows 1..RowCount-1 as its rows 0..RowCount-2.

#include "calc/Rules.h"

#include <QAbstractTableModel>
#include <QColor>

#include <array>

class GridStore : public QAbstractTableModel {
    Q_OBJECT
public:
    // One header row above one to ten readings.
    static constexpr int MinRows = 2;
    static constexpr int MaxRows = MaxReadings + 1;
    static constexpr int Columns = 3;

    explicit GridStore(QObject *parent = nullptr);

    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString &text);
    int rowCount() const { return m_rowCount; }
    void setRowCountClamped(int n);
    void setEditable(bool editable);
    bool editable() const { return m_editable; }
    void setFixedColor(const QColor &color);

    int rowCount(const QModelIndex &parent) const override;
    int columnCount(const QModelIndex &parent) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::array<std::array<QString, MaxRows>, Columns> m_cells;
    int m_rowCount = MaxRows;
    bool m_editable = false;
    QColor m_fixedColor;
};
