#pragma once
// The measurement table: 3 columns, RowCount rows (2..11). Row 0 holds the headers and is
// shown as the horizontal header; column 0 holds the row numbers and is drawn as a fixed
// column. The store always keeps all 11 x 3 texts, so hidden rows keep theirs.

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>

#include <array>

class GridStore : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int MaxRows = 11;
    static constexpr int Columns = 3;

    explicit GridStore(QObject *parent = nullptr);

    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString &text);
    int rowCount() const { return m_rowCount; }
    void setRowCountClamped(int n);
    void setEditable(bool editable);
    bool editable() const { return m_editable; }
    void setFixedColor(const QColor &color);

    // The model shows data rows 1..RowCount-1 as its rows 0..RowCount-2.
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

class MeasurementGrid : public QTableView {
    Q_OBJECT
public:
    explicit MeasurementGrid(QWidget *parent = nullptr);

    QString Cells(int col, int row) const { return m_store->cell(col, row); }
    void setCells(int col, int row, const QString &text) { m_store->setCell(col, row, text); }
    int RowCount() const { return m_store->rowCount(); }
    void setRowCount(int n);
    // The current row in grid numbering (1 = first data row); 0 when no cell is current.
    int Row() const;
    void setRow(int row);
    int Col() const;
    int ColCount() const { return GridStore::Columns; }
    void setDefaultColWidth(int width);
    int DefaultColWidth() const { return m_defaultColWidth; }
    int ColWidths(int col) const;

    GridStore *store() const { return m_store; }

private:
    GridStore *m_store;
    int m_defaultColWidth = 80;
};
