#pragma once
// TMainForm, the program's one window. Its controls hold all state; its methods read the
// controls, call the rules of calc/ and write the controls. They are defined by subsystem:
//   Layout.cpp              the controls, built by a few create...() helpers
//   Wiring.cpp              which event runs which handler
//   CalculationMethods.cpp  the three calculation stages and the result list
//   TableMethods.cpp        the initial fill, demo and working mode, refresh, typed characters
//   HelpPanel.cpp           the help and about documents
//   ItogMethods.cpp         the panel "Итог" (class ItogPanel): shown, hidden and kept current
//   ExportMethods.cpp       copy, report, print and the chart picture (class ResultExport)
//   WorkMethods.cpp         the lab work the window edits: its current quantity in the table
//   WorkPanelMethods.cpp    the panel "Работа" (class WorkPanel): the quantities, chosen,
//                           added and removed
//   WorkFileMethods.cpp     the work's file: new, open, save, the question (class WorkFiles)
//   Recovery.cpp            the work kept for a restart after a crash (class WorkRecovery)
//   WindowHandlers.cpp      creation, show, resize, close, the link label, the snapshot

#include "calc/ResultWriter.h"
#include "calc/Work.h"

#include <QWidget>

#include <functional>
#include <optional>

class ChartSeries;
class DeviationChart;
class ItogPanel;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPainter;
class QSplitter;
class QStyleOptionViewItem;
class QTextEdit;
class QToolButton;
class LinkLabel;
class MeasurementGrid;
class ResultExport;
class ValueList;
class WorkFiles;
class WorkPanel;

// The table's readings as the work keeps them: without the empty rows after the last one.
QStringList WithoutEmptyEnd(QStringList readings);

class TMainForm : public QWidget {
    Q_OBJECT
public:
    // The window is given as an outer size of 760 x 462. Qt sizes the client area, so it gets
    // 752 x 435: what is left inside a typical frame of 4-px borders and a 19-px caption
    // (8 px across, 27 px down). The layout's own numbers assume this client area.
    static constexpr QSize OuterSize{760, 462};
    static constexpr QSize ClientSize{752, 435};

    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Controls, named as users and documents name them; each carries the same objectName.
    QFrame *TopPnl = nullptr;
    QFrame *LogoPnl = nullptr;
    QLabel *Image1 = nullptr;
    LinkLabel *URL = nullptr;
    QSplitter *RxSplitter2 = nullptr;
    QFrame *ToolPnl = nullptr;
    QLabel *LbResult = nullptr;
    QCheckBox *demoCheck = nullptr;
    QFrame *BottonPnl = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *Proba = nullptr;
    QToolButton *bbAbout = nullptr;
    QToolButton *bbHelp = nullptr;
    QToolButton *bbResult = nullptr;
    QToolButton *bbUpdate = nullptr;
    QToolButton *bbClose = nullptr;
    QToolButton *bbItog = nullptr;
    QToolButton *bbWork = nullptr;
    QFrame *LeftPnl = nullptr;
    QFrame *RightPnl = nullptr;
    QFrame *BasePnl = nullptr;
    QFrame *DatPnl = nullptr;
    QLabel *Panel1 = nullptr;
    MeasurementGrid *DatGrid = nullptr;
    QSplitter *RxSplitter1 = nullptr;
    QFrame *ResultPnl = nullptr;
    QFrame *Panel3 = nullptr;
    QLabel *Panel2 = nullptr;
    DeviationChart *Chart1 = nullptr;
    ChartSeries *Series1 = nullptr;
    ChartSeries *Series2 = nullptr;
    ValueList *ResList = nullptr;
    QTextEdit *HelpRed = nullptr;
    // The lab result over the result area, shown and hidden as HelpRed is.
    ItogPanel *ItogPnl = nullptr;
    // The work's quantities over the result area, shown and hidden as «Итог» is.
    WorkPanel *WorkPnl = nullptr;

    QAction *Step1 = nullptr;
    QAction *Step2 = nullptr;
    QAction *Step3 = nullptr;
    QAction *Help = nullptr;
    QAction *Itog = nullptr;
    QAction *WorkAction = nullptr;
    // Copy, report, print and the chart's picture (ExportMethods.cpp).
    ResultExport *Export = nullptr;
    // New, open, save and save as, the title and the recent works (WorkFileMethods.cpp).
    WorkFiles *Files = nullptr;

    // The current Student coefficient.
    double FStydent = 0.0;

    // Calculation. These throw the program's error kinds.
    double MiddleX();
    double Rasnost(int row);
    double sumSqrRasnost();
    double DispersX();
    int Trunc();
    double Stydent();
    void Step1Execute(QObject *Sender);
    void Step2Execute(QObject *Sender);
    void Step3Execute(QObject *Sender);
    void ClearList();
    void CorrectChart();
    void ProbaChange(QObject *Sender);

    // Measurement table.
    void FillGrid();
    void FitGridColumns();
    void ClearGrid();
    void bbUpdateClick(QObject *Sender);
    void demoCheckClick(QObject *Sender);
    void DatGridKeyPress(QObject *Sender, QChar &Key);
    // Cell: the rectangle, state, palette and font of the cell's standard drawing.
    void DatGridDrawCell(QObject *Sender, QPainter *Canvas, int ACol, int ARow,
                         const QStyleOptionViewItem &Cell);

    // Window.
    void FormCreate(QObject *Sender);
    void FormShow(QObject *Sender);
    void bbCloseClick(QObject *Sender);
    void URLMouseEnter(QObject *Sender);
    void URLMouseLeave(QObject *Sender);
    void URLClick(QObject *Sender);
    // Runs after the standard drawing of a result list cell; ARow 1 is the first pair.
    void ResListDrawCell(QObject *Sender, QPainter *Canvas, int ACol, int ARow,
                         const QStyleOptionViewItem &Cell);
    bool LoadResID(QTextEdit *edit, int id);
    void HelpExecute(QObject *Sender);
    void bbAboutClick(QObject *Sender);
    // Opens the panel "Итог" (closing the help or about document) or closes it.
    void ItogExecute(QObject *Sender);
    // Opens the panel "Работа" (closing what lies over the results) or closes it.
    void WorkExecute(QObject *Sender);
    // Makes quantity `index` the current one: what the table and «Итог» hold goes into the
    // quantity they showed, a reading being typed included, then they show the chosen one.
    void chooseQuantity(qsizetype index);
    // Adds a quantity of `kind` under a free name and makes it the current one.
    void addQuantity(Quantity::Kind kind);
    // Adds an indirect quantity with an empty formula and chooses it in the panel «Работа».
    void addIndirect();
    // Asks first, then removes the indirect quantity chosen in the open panel «Работа», else
    // the current quantity.
    void DeleteQuantityExecute(QObject *Sender);

    // The calculation whose results the window shows, as the exports describe it. Throws
    // ENoResults when nothing is calculated, EReadingsChanged when the table no longer holds
    // the readings it was computed from.
    const CalculationRecord &ShownCalculation() const;

    // The lab work. The table (in working mode) and «Итог» edit its current quantity; the
    // rest of the work is kept here.
    // The work with what the table and «Итог» hold now put into the current quantity, an open
    // cell editor committed first.
    Work CurrentWork();
    // The same work with an open cell editor's text in its cell, the editor left open: what
    // the user has typed so far, taken while they type.
    Work TypedWork();
    // Replaces the work: working mode, the work's first quantity in the table and «Итог».
    void setWork(const Work &work);
    // The index of the quantity the table and «Итог» edit, or -1 when the work has none.
    qsizetype currentQuantity() const { return m_currentQuantity; }

    // Opens the work at `path` in place of the open one, asking first about unsaved changes;
    // false when the user cancelled or the file could not be read (the error box says why,
    // and the open work stays as it was).
    bool openWork(const QString &path);

    // Renders the window to a PNG file (for `make run` without a display); throws EWriteError
    // when the file cannot be written, leaving an old file as it was.
    void saveSnapshot(const QString &path);

signals:
    // The user changed the work: a reading, a row, a field of «Итог», the probability.
    void workChanged();
    // The window really closes: the question about unsaved changes, if any, allowed it.
    void workClosed();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Asks about unsaved changes first; "Отмена" keeps the window open.
    void closeEvent(QCloseEvent *event) override;

private:
    void createTopBar();
    void createBottomBar();
    void createBase();
    // HelpRed's settings.
    void setupHelpPanel();
    // Closes `panel` when open (the table gets the focus it had), or opens it over the result
    // area in place of a document, `beforeShow` run first, and gives `focus` the focus.
    void togglePanel(QWidget *panel, QWidget *focus, const std::function<void()> &beforeShow);
    // ItogPnl's Tab order, its Esc and its place beside HelpRed.
    void setupItogPanel();
    // WorkPnl's commands, Tab order, Esc, and its place beside «Итог».
    void setupWorkPanel();
    // Hands the work to WorkPnl, which computes its lines while open.
    void refreshWorkPanel();
    // What is wrong with the name typed into «Итог» for the current quantity, or empty.
    QString nameProblem() const;
    // Working mode, keeping the keyboard where it is.
    void enterWorkingMode();
    // The table takes readings only for a measured quantity; it says why not otherwise.
    void fitTableToCurrentQuantity();
    void createChart();
    void createActions();
    void connectHandlers();
    void connectGridHandlers();
    void setAccessibleTexts();
    // Lays the hidden window out at once: Qt would size the children only when shown, and
    // the initial fill reads the table's real width.
    void applyLayoutNow(QWidget *widget);
    // Makes `item` the selected probability; -1 selects none and keeps the typed text.
    void selectProbabilityItem(int item);
    // The value column's texts of the rows shown.
    QStringList readingTexts() const;
    // Writes what a calculation produced, in the order the stages write it; with
    // `emptyTheRest`, empties what it did not reach.
    void showCalculation(const Calculation &calculation, bool emptyTheRest);
    // The large result caption; assistive technology hears of the change.
    void setCaption(const QString &text);
    // The window can be made no narrower than its command buttons and result caption.
    void keepCommandsInside();
    // Puts the table's readings (in working mode) and «Итог»'s inputs into the current
    // quantity, and the probability, student and group into the work.
    void storeCurrentQuantity();
    // Shows the current quantity in the table and «Итог». The rows below its readings are
    // emptied, or with `keepHiddenRows` keep their texts as hidden rows always do.
    void showCurrentQuantity(bool keepHiddenRows = false);
    void connectWorkSignals();
    // Keeps the work whole across a change of the table's mode: leaving working mode stores
    // the table's readings, entering it shows the current quantity's.
    void tableModeChanging(bool working);
    // Refills both series: the deviations, and the zero line under them.
    void plotDeviations(const QList<double> &deviations);

    // The last calculation that wrote results; none once they are emptied.
    std::optional<CalculationRecord> m_lastCalculation;
    // "Обновить" emptied a calculation's results: the table is not what it was computed from.
    bool m_refreshedSinceCalculation = false;
    bool m_shownOnce = false;
    Work m_work;
    qsizetype m_currentQuantity = -1;
    // Set while the window itself fills the table and the fields, which is no user's change.
    bool m_showingWork = false;
    // The table shows the current quantity's readings (working mode), not demonstration ones.
    bool m_tableHoldsWork = false;
    bool m_keepInsidePending = false;
    // The table's working-mode hint while a tip of why it takes no readings replaces it.
    QString m_tableHint;
};
