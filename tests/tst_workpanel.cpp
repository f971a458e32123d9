// The panel "Работа" through the real widgets: opened and closed by its button, F7, Esc and the
// context menus; one of it, «Итог» and the documents at a time; the quantities' lines; a
// quantity chosen by mouse and keys, with a reading still being typed; new, given and deleted
// quantities; names that cannot be.

#include "support/ContextMenu.h"
#include "support/ErrorRecorder.h"
#include "support/IsolatedSettings.h"
#include "support/QuestionRecorder.h"
#include "support/Typing.h"
#include "support/WorkFixtures.h"
#include "table/GridStore.h"
#include "table/MeasurementGrid.h"
#include "window/ItogPanel.h"
#include "window/UInaccur.h"
#include "window/WorkPanel.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <memory>

using namespace WorkFixture;

using namespace Typing;

namespace {

// A cylinder: D and h read, m weighed once.
Work cylinder() {
    Work work;
    work.student = QStringLiteral("Иванова А.");
    work.group = QStringLiteral("ФИ-21");
    // Item 1 of the Proba combo is the probability the constant lines below show as p = 0,95;
    // linesFollowTheWorkWhileOpen shows index 2 giving 0,99 and index 0 giving 0,90.
    work.probabilityItem = 1;
    // Two measured quantities and one given one. In the grid, Cells(1, n) is reading n, and
    // RowCount is one more than the number of readings, so D shows 6 rows and h shows 4.
    work.quantities = {
        measured("D", "мм", {"12,31", "12,35", "12,29", "12,33", "12,30"},
                 classAndLimit("1,5", "2")),
        measured("h", "мм", {"30,1", "30,3", "30,2"}, classAndLimit("1,5", "50")),
        given("m", "г", "52,3", "0,1"),
    };
    return work;
}

// The third column's exact text for each quantity of cylinder() at item 1. The given m carries no
// p, because its error is typed, not computed from readings.
const QString LineD = QStringLiteral("D = (12,32 ± 0,04) мм;  ε = 0,34 %;  p = 0,95");
const QString LineH = QStringLiteral("h = (30,2 ± 0,8) мм;  ε = 2,6 %;  p = 0,95");
const QString LineM = QStringLiteral("m = (52,30 ± 0,10) г;  ε = 0,19 %");

// Readings into the table's current row on, Enter between them; the last one stays in the cell
// editor.
void typeReadings(const QStringList &readings) {
    // Each reading but the first is preceded by Enter, so the last one is left uncommitted in the
    // cell editor. An empty list types nothing.
    for (const QString &reading : readings) {
        // Comparing addresses rather than values keeps a repeated reading, such as "5" twice, from
        // being taken for the first one.
        if (&reading != &readings.first())
            QTest::keyClick(focused(), Qt::Key_Return);
        type(reading);
    }
}

} // namespace

// Every test slot runs between init and cleanup against a freshly built main window, so no test
// sees another test's quantities, focus or open panel.
class WorkPanelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensAndCloses_data();
    void opensAndCloses();
    void oneOfThePanels();
    void listsTheQuantities();
    void linesFollowTheWorkWhileOpen();
    void switchingKeepsTheReadingBeingTyped_data();
    void switchingKeepsTheReadingBeingTyped();
    void readingsOfTwoQuantitiesStayApart();
    void demoModeKeepsTheWork_data();
    void demoModeKeepsTheWork();
    void newQuantityIsMeasuredUnderAFreeName();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void withoutQuantitiesTheTableTakesNone();
    void givenQuantityIsTypedInThePanel();
    void badNameIsSaidAndKeptInTheField_data();
    void badNameIsSaidAndKeptInTheField();
    void tabOrder();
    void namedForAssistiveTechnology();
    void fileCommandsAndRecentWorks();

private:
    WorkPanel *panel() const { return form->WorkPnl; }
    QTreeView *list() const { return form->WorkPnl->QuantityList; }
    // The list's rows as "name | unit | line".
    QStringList rows() const;
    // Clicks the centre of the row's first cell, in viewport coordinates, as a mouse would. An
    // invalid rect means the row is not shown.
    void clickRow(int row);
    void click(QAction *command);
    void openPanel() {
        QTest::mouseClick(form->bbWork, Qt::LeftButton);
        QVERIFY(panel()->isVisible());
    }
    // Types a name into «Итог»'s field as a user does: F6, select all, the keys, F7 back.
    void rename(const QString &name);
    // Opens source's context menu on the main window and returns it, or null if there is none.
    QMenu *openMenu(QWidget *source);

    // The recorders are made before the window in init and dropped after it in cleanup. They hold
    // the error texts and questions the window produces, and questions also answers from its
    // queued answers list.
    std::unique_ptr<ErrorRecorder> errors;
    std::unique_ptr<QuestionRecorder> questions;
    std::unique_ptr<TMainForm> form;
};

// The recent works the panel lists are the test's own.
void WorkPanelTest::initTestCase() {
    // Done once for the whole run, so every test's recent works and settings come from the same
    // isolated store.
    QVERIFY(IsolatedSettings::begin());
}

// Key clicks are sent to focused(), so the window must be exposed and active before a test starts.
void WorkPanelTest::init() {
    errors = std::make_unique<ErrorRecorder>();
    questions = std::make_unique<QuestionRecorder>();
    form = std::make_unique<TMainForm>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

// Checked before the window goes, so a test that leaves an unexpected error text fails. A test
// that expects one, such as fileCommandsAndRecentWorks, clears it itself.
void WorkPanelTest::cleanup() {
    QCOMPARE(errors->texts, QStringList());
    form.reset();
    questions.reset();
    errors.reset();
}

// Every column of each row is joined. An empty unit therefore gives two spaces between the bars,
// as in "x |  | …".
QStringList WorkPanelTest::rows() const {
    QStringList texts;
    const QAbstractItemModel *model = list()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        texts << cells.join(QStringLiteral(" | "));
    }
    return texts;
}

void WorkPanelTest::clickRow(int row) {
    const QRect cell = list()->visualRect(list()->model()->index(row, 0));
    QVERIFY(cell.isValid());
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
}

// The command's button in the panel, clicked as a mouse clicks it.
void WorkPanelTest::click(QAction *command) {
    // The first tool button whose default action is command gets the click. Finding none fails the
    // test.
    for (auto *button : panel()->findChildren<QToolButton *>()) {
        if (button->defaultAction() == command) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    QFAIL("no button for the command");
}

// F6 must put focus in «Итог»'s name field. Ctrl+A then Delete empties it, so an empty name leaves
// the field blank. F7 must bring the panel back.
void WorkPanelTest::rename(const QString &name) {
    QTest::keyClick(focused(), Qt::Key_F6);
    QLineEdit *edit = form->ItogPnl->edName;
    QCOMPARE(focused(), edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    type(name);
    QTest::keyClick(focused(), Qt::Key_F7);
    QVERIFY(panel()->isVisible());
}

QMenu *WorkPanelTest::openMenu(QWidget *source) {
    return openContextMenu(form.get(), source);
}

// Any opening other than button, F7 or Esc is the object name of a widget whose context menu has
// the item «Работа…».
void WorkPanelTest::opensAndCloses_data() {
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("closing");
    QTest::newRow("button, button") << "button"
                                    << "button";
    QTest::newRow("F7, F7") << "F7"
                            << "F7";
    QTest::newRow("F7, Esc") << "F7"
                             << "Esc";
    QTest::newRow("result list's menu, Esc") << "ResList"
                                             << "Esc";
    QTest::newRow("chart's menu, button") << "Chart1"
                                          << "button";
}

// Before anything, the panel is hidden, and its button sits in the bottom panel, takes no focus
// and names F7 in its tooltip.
void WorkPanelTest::opensAndCloses() {
    QFETCH(QString, opening);
    QFETCH(QString, closing);
    QVERIFY(panel()->isHidden());
    QCOMPARE(form->bbWork->text(), QStringLiteral("Работа"));
    QCOMPARE(form->bbWork->focusPolicy(), Qt::NoFocus);
    QCOMPARE(form->bbWork->toolTip(), QStringLiteral("Работа (F7)"));
    QVERIFY(form->BottonPnl->rect().contains(form->bbWork->geometry()));
    // Performs one way of toggling the panel. A menu way finds the widget by object name and
    // clicks the «Работа…» item's centre inside the menu.
    const auto give = [&](const QString &way) {
        if (way == u"button") {
            QTest::mouseClick(form->bbWork, Qt::LeftButton);
        } else if (way == u"F7") {
            QTest::keyClick(focused(), Qt::Key_F7);
        } else if (way == u"Esc") {
            QTest::keyClick(focused(), Qt::Key_Escape);
        } else {
            QMenu *menu = openMenu(form->findChild<QWidget *>(way));
            QVERIFY2(menu, "no context menu");
            for (QAction *action : menu->actions()) {
                if (action->text() == u"Работа…") {
                    QTest::mouseClick(menu, Qt::LeftButton, {},
                                      menu->actionGeometry(action).center());
                    return;
                }
            }
            QFAIL("no item Работа…");
        }
    };
    give(opening);
    // QTRY_VERIFY polls until the panel shows or the timeout passes.
    QTRY_VERIFY(panel()->isVisible());
    // The panel takes the result panel's exact place and hides it, and focus goes to the quantity
    // list.
    QCOMPARE(panel()->geometry(), form->ResultPnl->geometry());
    QVERIFY(form->ResultPnl->isHidden());
    QCOMPARE(focused(), list());
    // The new window's one quantity, read in demonstration mode: none of its readings yet.
    QCOMPARE(rows(), QStringList{"x |  | Нужно от 3 до 10 показаний, получено 0."});
    give(closing);
    QTRY_VERIFY(panel()->isHidden());
    QVERIFY(form->ResultPnl->isVisible());
    // Closing gives focus back to the data grid and shows the results again.
    QCOMPARE(focused(), form->DatGrid);
    // Esc in the table still removes a row, with the panel open or not.
    form->demoCheck->setChecked(true);
    // F7 pressed in the grid opens the panel. Esc pressed afterwards still goes to the grid, so
    // four rows become three and the panel stays open.
    QTest::keyClick(form->DatGrid, Qt::Key_F7);
    form->DatGrid->setFocus();
    form->DatGrid->setRowCount(4);
    QTest::keyClick(form->DatGrid, Qt::Key_Escape);
    QCOMPARE(form->DatGrid->RowCount(), 3);
    QVERIFY(panel()->isVisible());
}

// «Итог» (F6), the work panel (F7) and the results share one place, and only one shows at a time.
void WorkPanelTest::oneOfThePanels() {
    openPanel();
    QTest::keyClick(focused(), Qt::Key_F6);
    QVERIFY(form->ItogPnl->isVisible());
    QVERIFY(panel()->isHidden());
    QVERIFY(form->ResultPnl->isHidden());
    QTest::keyClick(focused(), Qt::Key_F7);
    QVERIFY(panel()->isVisible());
    QVERIFY(form->ItogPnl->isHidden());
    QCOMPARE(focused(), list());
    // A document opens over it, and it over the document, giving back what that locked.
    QTest::mouseClick(form->bbHelp, Qt::LeftButton);
    QVERIFY(form->HelpRed->isVisible());
    QVERIFY(panel()->isHidden());
    QVERIFY(!form->bbResult->isEnabled());
    QTest::mouseClick(form->bbWork, Qt::LeftButton);
    QVERIFY(panel()->isVisible());
    QVERIFY(form->HelpRed->isHidden());
    for (QWidget *control : QList<QWidget *>{form->bbResult, form->bbUpdate, form->bbClose,
                                             form->Proba, form->demoCheck, form->bbAbout})
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
    QVERIFY(form->ResultPnl->isHidden());
}

// Three extra quantities each stop with a different message: T has 2 readings, below the required
// 3; g's value '9,8.1' is not a decimal; k's error -1 is rejected.
void WorkPanelTest::listsTheQuantities() {
    Work work = cylinder();
    work.quantities << measured("T", "с", {"1,5", "1,6"}, classAndLimit(QString(), QString()));
    work.quantities << given("g", "", "9,8.1", "0,1");
    work.quantities << given("k", "", "2", "-1");
    form->setWork(work);
    openPanel();
    QCOMPARE(rows(), QStringList({"D | мм | " + LineD, "h | мм | " + LineH, "m | г | " + LineM,
                                  "T | с | Нужно от 3 до 10 показаний, получено 2.",
                                  "g |  | Значение: '9,8.1' - неверное дробное значение.",
                                  "k |  | Погрешность Δx: '-1' - неверное дробное значение."}));
    QStringList titles;
    for (int c = 0; c < list()->model()->columnCount(); ++c)
        titles << list()->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, QStringList({"Величина", "Единица", "Окончательный результат"}));
    // The first quantity is the current one, and what stops a quantity reads apart.
    QCOMPARE(panel()->currentRow(), 0);
    QVERIFY(list()->selectionModel()->isRowSelected(0, QModelIndex()));
    // Row 3 (T, a message) is drawn dark red, while row 0 (D, a result) is drawn dark blue.
    QCOMPARE(list()->model()->index(3, 2).data(Qt::ForegroundRole).value<QColor>(),
             QColor(128, 0, 0));
    QCOMPARE(list()->model()->index(0, 2).data(Qt::ForegroundRole).value<QColor>(),
             QColor(0, 0, 128));
    // The whole line fits beside the name and unit.
    QVERIFY(list()->visualRect(list()->model()->index(0, 2)).width() >=
            list()->fontMetrics().horizontalAdvance(LineD));
}

// Open, the panel follows every change of the work; closed, it computes nothing until it opens.
void WorkPanelTest::linesFollowTheWorkWhileOpen() {
    form->setWork(cylinder());
    openPanel();
    // Moving to 0,99 widens D's interval from ± 0,04 to ± 0,06 while the panel is open.
    form->Proba->setCurrentIndex(2);
    QCOMPARE(rows().first(),
             QStringLiteral("D | мм | D = (12,32 ± 0,06) мм;  ε = 0,47 %;  p = 0,99"));
    // A sixth reading typed into the table, and committed.
    form->DatGrid->setFocus();
    // Enter adds a row after the five readings, and type() opens its editor.
    QTest::keyClick(focused(), Qt::Key_Return);
    type("12,80");
    // Until it is committed the new row is empty, which is no reading yet.
    QCOMPARE(rows().first(),
             QStringLiteral("D | мм | D = (12,32 ± 0,06) мм;  ε = 0,47 %;  p = 0,99"));
    // Once committed, 12,80 among readings near 12,3 moves the mean to 12,4 and the error to ±
    // 0,3.
    form->DatGrid->submitEdit();
    QCOMPARE(rows().first(), QStringLiteral("D | мм | D = (12,4 ± 0,3) мм;  ε = 2,6 %;  p = 0,99"));
    // With the panel closed, changing Proba must leave the lines as they were. Reopening with F7
    // recomputes them at p = 0,90.
    QTest::keyClick(focused(), Qt::Key_F7);
    QVERIFY(panel()->isHidden());
    const QStringList shown = rows();
    form->Proba->setCurrentIndex(0);
    QCOMPARE(rows(), shown);
    QTest::keyClick(focused(), Qt::Key_F7);
    QVERIFY(rows().first().endsWith(u"p = 0,90"));
}

void WorkPanelTest::switchingKeepsTheReadingBeingTyped_data() {
    QTest::addColumn<bool>("byKeys");
    QTest::newRow("mouse") << false;
    QTest::newRow("keys") << true;
}

void WorkPanelTest::switchingKeepsTheReadingBeingTyped() {
    QFETCH(bool, byKeys);
    form->setWork(cylinder());
    openPanel();
    // A sixth reading of D, typed and not committed.
    form->DatGrid->setFocus();
    // Six rows for D's five readings. Enter then adds the seventh row, which holds the reading
    // left in the editor.
    QCOMPARE(form->DatGrid->RowCount(), 6);
    QTest::keyClick(focused(), Qt::Key_Return);
    type("12,4");
    QVERIFY(form->DatGrid->isEditing());
    if (byKeys) {
        // Pressing F7 twice closes and reopens the panel, which puts focus on the list so Down can
        // move the current row.
        QTest::keyClick(focused(), Qt::Key_F7);
        QTest::keyClick(focused(), Qt::Key_F7);
        QCOMPARE(focused(), list());
        QTest::keyClick(list(), Qt::Key_Down);
    } else {
        clickRow(1);
    }
    // Switching to h commits 12,4 into D first. D's line then averages six readings, giving 12,33
    // ± 0,05, and the grid and «Итог» show h: 4 rows and limit 50.
    QCOMPARE(form->currentQuantity(), 1);
    QCOMPARE(form->ItogPnl->edName->text(), QStringLiteral("h"));
    QCOMPARE(form->ItogPnl->edLimit->text(), QStringLiteral("50"));
    QCOMPARE(form->DatGrid->RowCount(), 4);
    QCOMPARE(form->DatGrid->Cells(1, 1), QStringLiteral("30,1"));
    const Work work = form->CurrentWork();
    QCOMPARE(work.quantities.at(0).readings,
             QStringList({"12,31", "12,35", "12,29", "12,33", "12,30", "12,4"}));
    QCOMPARE(work.quantities.at(1).readings, QStringList({"30,1", "30,3", "30,2"}));
    QCOMPARE(rows().first(),
             QStringLiteral("D | мм | D = (12,33 ± 0,05) мм;  ε = 0,42 %;  p = 0,95"));
    // Back to D: the reading is in the table.
    if (byKeys)
        QTest::keyClick(list(), Qt::Key_Up);
    else
        clickRow(0);
    // Back on D, the seventh row holds the reading committed on the way out.
    QCOMPARE(form->DatGrid->RowCount(), 7);
    QCOMPARE(form->DatGrid->Cells(1, 6), QStringLiteral("12,4"));
}

void WorkPanelTest::readingsOfTwoQuantitiesStayApart() {
    openPanel();
    // The new window's quantity, then one more, each typed as a user types readings.
    QTest::keyClick(list(), Qt::Key_Insert);
    QCOMPARE(form->currentQuantity(), 1);
    QVERIFY(form->demoCheck->isChecked());
    QCOMPARE(form->DatGrid->RowCount(), GridStore::MinRows);
    form->DatGrid->setFocus();
    typeReadings({"2,1", "2,2", "2,3"});
    // Clicking x commits 2,3 into the new quantity, and x's grid still has no readings.
    clickRow(0);
    QCOMPARE(form->DatGrid->Cells(1, 1), QString());
    form->DatGrid->setFocus();
    typeReadings({"5", "6", "7", "8"});
    // Enter leaves an empty row for the next reading: not a reading of the work.
    QTest::keyClick(focused(), Qt::Key_Return);
    QCOMPARE(form->DatGrid->RowCount(), 6);
    const Work work = form->CurrentWork();
    QCOMPARE(work.quantities.size(), 2);
    QCOMPARE(work.quantities.at(0).readings, QStringList({"5", "6", "7", "8"}));
    QCOMPARE(work.quantities.at(1).readings, QStringList({"2,1", "2,2", "2,3"}));
    clickRow(1);
    QCOMPARE(form->DatGrid->Cells(1, 3), QStringLiteral("2,3"));
    QCOMPARE(form->DatGrid->Cells(1, 4), QString());
    // Worked lines at p = 0,90: 5, 6, 7 and 8 average 6,5, and 2,1, 2,2 and 2,3 average 2,20.
    QCOMPARE(rows(), QStringList({"x |  | x = (6,5 ± 1,5);  ε = 23 %;  p = 0,90",
                                  "x2 |  | x2 = (2,20 ± 0,17);  ε = 7,7 %;  p = 0,90"}));
}

void WorkPanelTest::demoModeKeepsTheWork_data() {
    QTest::addColumn<bool>("editorOpen");
    QTest::newRow("committed reading") << false;
    QTest::newRow("reading still typed") << true;
}

// A look at the demonstration and back loses nothing typed, and is no change of the work.
void WorkPanelTest::demoModeKeepsTheWork() {
    // The editorOpen row leaves 12,4 in the editor when demonstration mode is entered; the other
    // row commits it with Enter first.
    QFETCH(bool, editorOpen);
    form->setWork(cylinder());
    form->DatGrid->setFocus();
    QTest::keyClick(focused(), Qt::Key_Return);
    type("12,4");
    if (!editorOpen)
        QTest::keyClick(focused(), Qt::Key_Return);
    QSignalSpy changes(form.get(), &TMainForm::workChanged);
    // Unchecking shows generated values of the form 10x,0 in the grid instead of the work's
    // readings.
    QTest::mouseClick(form->demoCheck, Qt::LeftButton);
    QVERIFY(!form->demoCheck->isChecked());
    QVERIFY(QRegularExpression(QStringLiteral("^10[0-9],0$"))
                .match(form->DatGrid->Cells(1, 1))
                .hasMatch());
    // Counted after the first click, since leaving may commit the typed reading and emit
    // workChanged. Coming back must emit none.
    const qsizetype afterCommit = changes.size();
    QTest::mouseClick(form->demoCheck, Qt::LeftButton);
    QVERIFY(form->demoCheck->isChecked());
    QCOMPARE(changes.size(), afterCommit);
    // The work's grid returns intact: seven rows, with 12,4 as the sixth reading whether it had
    // been committed or not.
    QCOMPARE(form->DatGrid->RowCount(), 7);
    QCOMPARE(form->DatGrid->Cells(1, 1), QStringLiteral("12,31"));
    QCOMPARE(form->DatGrid->Cells(1, 6), QStringLiteral("12,4"));
    QCOMPARE(form->CurrentWork().quantities.at(0).readings,
             QStringList({"12,31", "12,35", "12,29", "12,33", "12,30", "12,4"}));
}

void WorkPanelTest::newQuantityIsMeasuredUnderAFreeName() {
    Work work = cylinder();
    // With x and x3 already taken, the first new quantity is named x2 and the second x4, the next
    // unused suffix. Both are appended, at indexes 5 and 6.
    work.quantities << measured("x", "", {}, classAndLimit({}, {}))
                    << measured("x3", "", {}, classAndLimit({}, {}));
    form->setWork(work);
    openPanel();
    QSignalSpy changes(form.get(), &TMainForm::workChanged);
    click(panel()->NewQuantity);
    QCOMPARE(focused(), list());
    // One workChanged per new quantity, and focus stays on the list.
    QCOMPARE(changes.count(), 1);
    click(panel()->NewQuantity);
    const Work now = form->CurrentWork();
    QCOMPARE(now.quantities.size(), 7);
    QCOMPARE(now.quantities.at(5).name, QStringLiteral("x2"));
    QCOMPARE(now.quantities.at(6).name, QStringLiteral("x4"));
    QCOMPARE(now.quantities.at(6).kind, Quantity::Measured);
    QCOMPARE(form->currentQuantity(), 6);
    QVERIFY(list()->selectionModel()->isRowSelected(6, QModelIndex()));
    QCOMPARE(form->ItogPnl->edName->text(), QStringLiteral("x4"));
    QVERIFY(form->ItogPnl->edLimit->text().isEmpty());
    QVERIFY(form->DatGrid->store()->editable());
}

// An empty answer queues nothing for the question, and that row stands for Esc. Cancelling keeps
// h; Удалить leaves D and m.
void WorkPanelTest::deleteAsksFirst_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("button, Удалить") << "button"
                                     << "Удалить" << QStringList{"D", "m"};
    QTest::newRow("button, Отмена") << "button"
                                    << "Отмена" << QStringList{"D", "h", "m"};
    QTest::newRow("Delete, Esc") << "Delete"
                                 << "" << QStringList{"D", "h", "m"};
    QTest::newRow("Delete, Удалить") << "Delete"
                                     << "Удалить" << QStringList{"D", "m"};
}

// Down makes h, at index 1, current before the delete is asked for.
void WorkPanelTest::deleteAsksFirst() {
    QFETCH(QString, way);
    QFETCH(QString, answer);
    QFETCH(QStringList, left);
    form->setWork(cylinder());
    openPanel();
    QTest::keyClick(list(), Qt::Key_Down);
    QCOMPARE(form->currentQuantity(), 1);
    if (!answer.isEmpty())
        questions->answers << answer;
    if (way == u"button")
        click(panel()->DeleteQuantity);
    else
        QTest::keyClick(list(), Qt::Key_Delete);
    // The question names the quantity and offers exactly Удалить and Отмена.
    QCOMPARE(questions->texts, QStringList{"Удалить величину «h»?"});
    QCOMPARE(questions->offered, QList<QStringList>{QStringList({"Удалить", "Отмена"})});
    QStringList names;
    for (const Quantity &q : form->CurrentWork().quantities)
        names << q.name;
    QCOMPARE(names, left);
    // The quantity after the deleted one is current now, in the table and «Итог».
    const QString current = left.size() == 3 ? "h" : "m";
    QCOMPARE(form->ItogPnl->edName->text(), current);
    QCOMPARE(form->currentQuantity(), left.indexOf(current));
    QVERIFY(list()->selectionModel()->isRowSelected(left.indexOf(current), QModelIndex()));
}

// The new window's only quantity x is deleted, leaving a work with no quantities.
void WorkPanelTest::withoutQuantitiesTheTableTakesNone() {
    openPanel();
    questions->answers << QStringLiteral("Удалить");
    QTest::keyClick(list(), Qt::Key_Delete);
    QCOMPARE(questions->texts, QStringList{"Удалить величину «x»?"});
    QCOMPARE(rows(), QStringList());
    // With none left, the current index is -1, Delete is disabled and the grid is read-only, so
    // typing 5 opens no editor.
    QCOMPARE(form->currentQuantity(), -1);
    QVERIFY(!panel()->DeleteQuantity->isEnabled());
    QVERIFY(panel()->lbCurrent->text().startsWith(u"В работе нет величин"));
    QVERIFY(!form->DatGrid->store()->editable());
    form->DatGrid->setFocus();
    type("5");
    QVERIFY(!form->DatGrid->isEditing());
    QCOMPARE(form->DatGrid->Cells(1, 1), QString());
    // F7 twice closes and reopens the panel to put focus back on the list. Insert then adds x
    // again with zero readings.
    QTest::keyClick(focused(), Qt::Key_F7);
    QTest::keyClick(focused(), Qt::Key_F7);
    QTest::keyClick(list(), Qt::Key_Insert);
    QCOMPARE(rows(), QStringList{"x |  | Нужно от 3 до 10 показаний, получено 0."});
    QVERIFY(form->DatGrid->store()->editable());
}

void WorkPanelTest::givenQuantityIsTypedInThePanel() {
    openPanel();
    // The value field is disabled while the current quantity is measured.
    QVERIFY(!panel()->edValue->isEnabled());
    // Alt+Insert adds a given quantity after x and focuses its value field. Tab then moves to the
    // error field.
    QTest::keyClick(list(), Qt::Key_Insert, Qt::AltModifier);
    QCOMPARE(form->currentQuantity(), 1);
    QCOMPARE(focused(), panel()->edValue);
    type("52,3");
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), panel()->edError);
    type("0,1");
    rename("m");
    // From «Итог»'s name field, Tab reaches the next field, where the unit г is typed.
    QTest::keyClick(focused(), Qt::Key_F6);
    QTest::keyClick(form->ItogPnl->edName, Qt::Key_Tab);
    type("г");
    QTest::keyClick(focused(), Qt::Key_F7);
    // Typed as 52,3 ± 0,1 г, the line matches cylinder()'s given m exactly.
    QCOMPARE(rows().at(1), "m | г | " + LineM);
    QVERIFY(panel()->lbCurrent->text().contains(u"данная величина"));
    // The table has nothing of it to edit.
    QVERIFY(!form->DatGrid->store()->editable());
    QCOMPARE(form->DatGrid->RowCount(), GridStore::MinRows);
    QVERIFY(form->DatGrid->toolTip().contains(u"данная величина"));
    const Quantity q = form->CurrentWork().quantities.at(1);
    QCOMPARE(q.kind, Quantity::Given);
    QCOMPARE(q.value, QStringLiteral("52,3"));
    QCOMPARE(q.error, QStringLiteral("0,1"));
    QCOMPARE(q.unit, QStringLiteral("г"));
    // A measured quantity again: the table takes readings, the fields none.
    clickRow(0);
    QVERIFY(form->DatGrid->store()->editable());
    QVERIFY(form->DatGrid->toolTip().startsWith(u"Введите ваши данные"));
    QVERIFY(!panel()->edValue->isEnabled());
    QVERIFY(panel()->edValue->text().isEmpty());
}

void WorkPanelTest::badNameIsSaidAndKeptInTheField_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("problem");
    // The name the work keeps: the last good one, typed key by key.
    QTest::addColumn<QString>("kept");
    QTest::newRow("starts with a digit")
        << "2d"
        << "Имя «2d» не подходит: имя величины — буквы, цифры и «_», первой — не цифра."
        << "D";
    QTest::newRow("a space") << "d 1"
                             << "Имя «d 1» не подходит: имя величины — буквы, цифры и «_», "
                                "первой — не цифра."
                             << "d";
    QTest::newRow("another quantity's") << "m"
                                        << "Величина «m» в работе уже есть: дайте другое имя."
                                        << "D";
    QTest::newRow("none") << ""
                          << "Имя величины не указано: введите его в поле «Величина»."
                          << "D";
}

// After each bad name the field keeps what was typed, the problem label shows under it, and
// assistive technology reads the same problem as the field's description.
void WorkPanelTest::badNameIsSaidAndKeptInTheField() {
    QFETCH(QString, typed);
    QFETCH(QString, problem);
    QFETCH(QString, kept);
    form->setWork(cylinder());
    openPanel();
    rename(typed);
    QCOMPARE(form->ItogPnl->edName->text(), typed);
    QCOMPARE(form->ItogPnl->lbNameProblem->text(), problem);
    QVERIFY(form->ItogPnl->lbNameProblem->isVisibleTo(form->ItogPnl));
    QCOMPARE(QAccessible::queryAccessibleInterface(form->ItogPnl->edName)
                 ->text(QAccessible::Description),
             problem);
    // The work keeps the last good name, and the list says what is wrong.
    QCOMPARE(form->CurrentWork().quantities.first().name, kept);
    // The list row shows the kept name with the problem in place of its line.
    QCOMPARE(rows().first(), kept + " | мм | " + problem);
    // Switching away and back shows the good name again.
    clickRow(1);
    QCOMPARE(form->ItogPnl->lbNameProblem->text(), QString());
    clickRow(0);
    QCOMPARE(form->ItogPnl->edName->text(), kept);
    rename(typed);
    // A good name after a bad one hides the problem and renames the quantity. The line is still
    // D's result, now under ρ_1.
    rename("ρ_1");
    QVERIFY(form->ItogPnl->lbNameProblem->isHidden());
    QCOMPARE(form->CurrentWork().quantities.first().name, QStringLiteral("ρ_1"));
    QVERIFY(rows().first().startsWith(u"ρ_1 | мм | ρ_1 = (12,32 ± 0,04) мм;"));
    // The name problems appear only in the panel, never as error texts.
    QCOMPARE(errors->texts, QStringList());
}

void WorkPanelTest::tabOrder() {
    form->setWork(cylinder());
    openPanel();
    // The starting point is the list. Eleven Tabs give twelve entries, and a tool button is
    // recorded by its action's object name.
    QStringList visited{focused()->objectName()};
    for (int i = 0; i < 11; ++i) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        auto *button = qobject_cast<QToolButton *>(focused());
        visited << (button && button->defaultAction() ? button->defaultAction()->objectName()
                                                      : focused()->objectName());
    }
    // The value and error take no Tab stop for a measured quantity, nor the recent works while
    // there are none; the results under the panel none at all.
    QCOMPARE(visited, QStringList({"QuantityList", "NewQuantity", "NewGiven", "NewIndirect",
                                   "DeleteQuantity", "NewWork", "OpenWork", "SaveWork",
                                   "SaveWorkAs", "Proba", "demoCheck", "DatGrid"}));
    // Row 2 is the given m, so its value and error fields join the chain right after the delete
    // button.
    clickRow(2);
    QToolButton *deleteButton = nullptr;
    for (auto *button : panel()->findChildren<QToolButton *>())
        if (button->defaultAction() == panel()->DeleteQuantity)
            deleteButton = button;
    deleteButton->setFocus();
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), panel()->edValue);
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), panel()->edError);
}

void WorkPanelTest::namedForAssistiveTechnology() {
    form->setWork(cylinder());
    openPanel();
    // Accessible names of the panel, its list and the given quantity's two fields.
    const QList<QPair<QWidget *, QString>> named{
        {panel(), "Работа"},
        {list(), "Величины работы"},
        {panel()->edValue, "Значение"},
        {panel()->edError, "Погрешность"},
    };
    for (const auto &[widget, name] : named)
        QCOMPARE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name), name);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(list());
    QAccessibleTableInterface *table = face->tableInterface();
    QVERIFY(table);
    // The list is also a table to assistive technology: three rows, with column 2 holding the line
    // text.
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->cellAt(2, 2)->text(QAccessible::Name), LineM);
    // Chosen through assistive technology, as a screen reader selects a row.
    QVERIFY(table->selectRow(1));
    QCOMPARE(form->currentQuantity(), 1);
    QCOMPARE(form->ItogPnl->edName->text(), QStringLiteral("h"));
    // Every tool button, including those showing only an icon, must have a non-empty accessible
    // name.
    for (auto *button : panel()->findChildren<QToolButton *>()) {
        QAccessibleInterface *b = QAccessible::queryAccessibleInterface(button);
        QVERIFY(!b->text(QAccessible::Name).isEmpty());
    }
}

void WorkPanelTest::fileCommandsAndRecentWorks() {
    // An extra command from the window is given its own button in the panel. Clicking that button
    // triggers the action once.
    auto *save = new QAction(QStringLiteral("Сохранить"), form.get());
    save->setObjectName(QStringLiteral("SaveWork"));
    QSignalSpy saved(save, &QAction::triggered);
    panel()->addCommand(save);
    QSignalSpy chosen(panel(), &WorkPanel::recentWorkChosen);
    panel()->setRecentWorks({"/home/a/ivanova.mirelo", "/home/a/petrov.mirelo"});
    openPanel();
    click(save);
    QCOMPARE(saved.count(), 1);
    // Tab reaches the command after the panel's own and the window's four file commands, and
    // the recent works after it.
    QToolButton *saveButton = nullptr;
    for (auto *button : panel()->findChildren<QToolButton *>())
        if (button->defaultAction() == save)
            saveButton = button;
    QVERIFY(saveButton);
    list()->setFocus();
    // Nine Tabs from the list: four quantity commands, then the four file commands, then this
    // command.
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), saveButton);
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), panel()->RecentList);
    QVERIFY(panel()->tabChain().contains(panel()->RecentList));
    QCOMPARE(panel()->RecentList->count(), 2);
    // The list shows only each file's name, while recentWorkChosen carries the full path of the
    // row chosen with Return.
    QCOMPARE(panel()->RecentList->item(0)->text(), QStringLiteral("ivanova.mirelo"));
    panel()->RecentList->setFocus();
    panel()->RecentList->setCurrentRow(1);
    QTest::keyClick(panel()->RecentList, Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toString(), QStringLiteral("/home/a/petrov.mirelo"));
    // The window opens it; there is no such file.
    QCOMPARE(
        errors->texts,
        QStringList{QStringLiteral("Не удалось прочитать работу «%1»: файла нет.")
                        .arg(QDir::toNativeSeparators(QStringLiteral("/home/a/petrov.mirelo")))});
    errors->texts.clear();
    // With no recent works, the list is hidden.
    panel()->setRecentWorks({});
    QVERIFY(panel()->RecentList->isHidden());
}

QTEST_MAIN(WorkPanelTest)
#include "tst_workpanel.moc"
