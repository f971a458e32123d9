#pragma once
// The panel "Работа": the lab work's quantities as a list (name, unit, and the final line or
// what stops it), the indirect ones after the measured and given ones, the commands that add
// and remove quantities, the editor of the indirect quantity chosen in the list, the value and
// error of a given quantity, the work's file commands and its recent files. The panel knows the
// work only as the window hands it over; choosing a row or a command is a signal for the window to
// act on. The lines are computed while the panel is open, and when it opens.

#include "calc/Work.h"

#include <QAbstractTableModel>
#include <QFrame>

class IndirectEditor;
class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;
class QTreeView;

// The name a new quantity is offered: "x" while no quantity has it, else the first free of
// "x2", "x3", …
QString FreeQuantityName(const Work &work);

// One row a quantity: measured and given ones now, the indirect ones (a formula and its
// result) as they come.
class WorkListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, UnitColumn, LineColumn, ColumnCount };
    enum class Kind { Measured, Given, Indirect };
    struct Row {
        Kind kind = Kind::Measured;
        QString name;
        QString unit;
        // The final line, or with `reached` false what stops the quantity.
        QString line;
        bool reached = false;
        bool operator==(const Row &) const = default;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // Rows that change in place tell only of their change, so a selection in the view stays.
    void setRows(const QList<Row> &rows);
    const QList<Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<Row> m_rows;
};

class WorkPanel : public QFrame {
    Q_OBJECT
public:
    explicit WorkPanel(QWidget *parent = nullptr);

    QTreeView *QuantityList = nullptr;
    QAction *NewQuantity = nullptr;
    QAction *NewGiven = nullptr;
    QAction *NewIndirect = nullptr;
    QAction *DeleteQuantity = nullptr;
    QLineEdit *edValue = nullptr;
    QLineEdit *edError = nullptr;
    // What the table and «Итог» edit of the current quantity, or what to do without one.
    QLabel *lbCurrent = nullptr;
    QListWidget *RecentList = nullptr;
    // Shown in place of the given quantity's fields while an indirect quantity is chosen.
    IndirectEditor *IndirectEdit = nullptr;

    // Shows `work` with `current` selected (-1: none). While the panel is hidden it only keeps
    // them. `nameProblem`, when not empty, is what is wrong with the name typed for the
    // current quantity (which keeps its last good name): its row says it in place of the line.
    void setWork(const Work &work, qsizetype current, const QString &nameProblem = QString());
    qsizetype currentRow() const;
    // The indirect quantity chosen in the list (an index of the work's indirect ones), or -1
    // while the row of the current quantity is.
    qsizetype currentIndirect() const { return m_indirect; }
    // Chooses indirect quantity `index`, or with -1 the current quantity's row again.
    void chooseIndirect(qsizetype index);
    const WorkListModel &list() const { return m_model; }

    // A file command's button, in the order added, in the row above the list.
    void addCommand(QAction *action);
    // The recent work files, newest first; the list is hidden while there are none.
    void setRecentWorks(const QStringList &paths);

    // The fields in the order Tab visits them.
    QList<QWidget *> tabChain() const;

signals:
    // The user chose the quantity in row `index` (mouse, keys or assistive technology).
    void quantityChosen(qsizetype index);
    // The value or the error of the current, given quantity was typed.
    void givenEdited(const QString &value, const QString &error);
    // The formula or the unit of indirect quantity `index` was typed.
    void indirectEdited(qsizetype index, const IndirectQuantity &quantity);
    void recentWorkChosen(const QString &path);

protected:
    bool event(QEvent *event) override;

private:
    void present(bool compute);
    void selectRow(qsizetype row);
    QToolButton *commandButton(QAction *action);

    WorkListModel m_model;
    Work m_work;
    qsizetype m_current = -1;
    qsizetype m_indirect = -1;
    QString m_nameProblem;
    bool m_stale = false;
    bool m_selecting = false;
    QHBoxLayout *m_fileCommands = nullptr;
    QWidget *m_givenRow = nullptr;
    QWidget *m_fileRow = nullptr;
    QLabel *m_recentLabel = nullptr;
    QList<QWidget *> m_commandButtons;
};
