// The panel "Итог" through the real widgets: opened and closed by its button, F6, Esc and the
// context menus; one of it and the documents at a time; the fields typed as a user types
// them; the final line after a calculation, a change of probability, a change of the
// instrument error and an error that stops the calculation; Tab order, names, announcements.

#include "chart/DeviationChart.h"
#include "support/AccessibilityEvents.h"
#include "support/ContextMenu.h"
#include "support/ErrorRecorder.h"
#include "table/MeasurementGrid.h"
#include "widgets/Announcer.h"
#include "widgets/ValueList.h"
#include "window/ItogPanel.h"
#include "window/UInaccur.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Drives the main window TMainForm through real mouse clicks and keystrokes to check ItogPanel,
// the panel that covers the result area. It checks how the panel opens and closes, how it trades
// places with the help and about documents, and the final line it builds from the last calculation
// and its own fields. It also checks Tab order, accessible names and descriptions, and
// announcements. For each test, init shows and activates a new window, makes a new ErrorRecorder
// for error texts and clears the accessibility log; cleanup destroys the window before the
// recorder. The helpers put readings into the grid, press the calculate button, give the panel's
// command in any of its ways and type key by key. Most tests end by expecting no recorded errors.
const QStringList ExampleReadings{"12,31", "12,35", "12,29", "12,33", "12,30"};
// The final line expected after the example readings are calculated at probability item 1 and the
// panel gets name d, unit мм, class 1,5 and limit 2. Class 1,5 on limit 2 gives Δx пр = 0,03, and
// with Δx сл = 0,0299 this makes Δx = 0,0424. Its first digit 4 keeps one digit, 0,04, so the mean
// 12,316 becomes 12,32. Then ε = 0,0424 / 12,316 · 100 % ≈ 0,34 %.
const QString ExampleLine = QStringLiteral("d = (12,32 ± 0,04) мм;  ε = 0,34 %;  p = 0,95");

} // namespace

// Each private slot is a Qt Test function, run in declaration order with init before it and
// cleanup after it. Each _data slot supplies the rows for the slot of the same name without the
// suffix.
class ItogPanelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void saysWhatToDoFirst();
    void opensAndCloses_data();
    void opensAndCloses();
    void escInTheTableStillRemovesARow();
    void oneOfItAndTheDocuments_data();
    void oneOfItAndTheDocuments();
    void followsTheFieldsAndTheCalculation();
    void computesOnlyWhileOpen();
    void keepsItsResultWhenAReadingDoesNotRead();
    void zeroMeanLeavesEpsilonUndefined();
    void badInstrumentTextIsSaidInThePanel_data();
    void badInstrumentTextIsSaidInThePanel();
    void tabOrder_data();
    void tabOrder();
    void solutionIsReadByKeyboard();
    void fieldsAreNamed();
    void fieldsDescribeTheResult();
    void announcesTheFinalLine();
    void defaultNameIsSelected_data();
    void defaultNameIsSelected();
    void helpSaysWhereTheInstrumentErrorGoes();

private:
    void enter(const QStringList &readings, int probability);
    void calculate() { QTest::mouseClick(form->bbResult, Qt::LeftButton); }
    void open(const QString &way);
    void type(QLineEdit *edit, const QString &text);
    // A click on the choice's round box, which with its caption is what takes the click.
    void choose(QRadioButton *choice) {
        QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
    }
    QMenu *openMenu(QWidget *source);
    ItogPanel *panel() const { return form->ItogPnl; }
    // The announcements made since the events were last cleared, as a screen reader gets them.
    QStringList announcements() const;

    // Made once in initTestCase and kept for the whole run, while errors and form are made anew in
    // init and dropped in cleanup.
    std::unique_ptr<AccessibilityEvents> accessibility;
    std::unique_ptr<ErrorRecorder> errors;
    // The window under test; cleanup resets it before errors, so the recorder still exists while
    // the window is destroyed.
    std::unique_ptr<TMainForm> form;
};

void ItogPanelTest::initTestCase() {
    accessibility = std::make_unique<AccessibilityEvents>();
}

void ItogPanelTest::init() {
    errors = std::make_unique<ErrorRecorder>();
    form = std::make_unique<TMainForm>();
    form->show();
    // The keystroke helpers send keys to QApplication::focusWidget(), which is null until the
    // window is active, so init waits for both exposure and activation before any test input.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Clears the events the window's showing produced, so announcements() and the child-event
    // checks see only what the test itself causes.
    AccessibilityEvents::events().clear();
}

void ItogPanelTest::cleanup() {
    form.reset();
    errors.reset();
}

void ItogPanelTest::enter(const QStringList &readings, int probability) {
    {
        // The blocker keeps Proba's change signal quiet, so choosing the probability before the
        // readings exist starts no recalculation. The tests show item 0 as p = 0,90, item 1 as p =
        // 0,95 and item 2 as p = 0,99.
        const QSignalBlocker quiet(form->Proba);
        form->Proba->setCurrentIndex(probability);
    }
    // One row more than the readings because the readings go into column 1 of rows 1 to n. Five
    // readings give six rows, which opensAndCloses checks with RowCount() == 6.
    form->DatGrid->setRowCount(static_cast<int>(readings.size()) + 1);
    for (int r = 1; r <= readings.size(); ++r)
        form->DatGrid->setCells(1, r, readings[r - 1]);
}

// Types as a keyboard does, one character a key; keyClicks would send Latin-1 alone.
void ItogPanelTest::type(QLineEdit *edit, const QString &text) {
    // Ctrl+A then Delete empties the field first, so the typed text replaces what it held, such as
    // the default name x.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    // Each character goes as Key_unknown with its text, so Cyrillic letters and symbols arrive as
    // typed text and each one is a separate edit the panel reacts to.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), {});
}

QMenu *ItogPanelTest::openMenu(QWidget *source) {
    // The window is passed as the menu's owner; open() treats a null menu as a failure.
    return openContextMenu(form.get(), source);
}

// Only ObjectShow events from Announcer objects whose accessible role is Notification count as
// spoken. Other kinds, such as NameChanged on lbFinal, are checked separately through
// AccessibilityEvents::children.
QStringList ItogPanelTest::announcements() const {
    QStringList said;
    for (const AccessibilityEvents::Event &event : AccessibilityEvents::events()) {
        if (event.type != QAccessible::ObjectShow || !qobject_cast<Announcer *>(event.object))
            continue;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(event.object);
        if (face && face->role() == QAccessible::Notification)
            said << event.name;
    }
    return said;
}

// A way to give the command: the button, F6, Esc, or "Итог…" in a widget's context menu.
void ItogPanelTest::open(const QString &way) {
    if (way == u"button") {
        QTest::mouseClick(form->bbItog, Qt::LeftButton);
    } else if (way == u"F6") {
        // F6 and Esc go to whichever widget has focus, so the command is tested from wherever the
        // keyboard is, not from the panel itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    } else if (way == u"Esc") {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        QMenu *menu = openMenu(form->findChild<QWidget *>(way));
        QVERIFY2(menu, "no context menu");
        // The item is found by its text and clicked at the centre of its geometry, so the menu
        // handles it as a real click and not as a direct trigger of the action.
        for (QAction *action : menu->actions()) {
            if (action->text() == u"Итог…") {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        // Reached only when no item in the menu matches the text.
        QFAIL("no item Итог…");
    }
}

// Before any calculation, the panel opens with the prompt to calculate, an empty final line and
// solution, the default name x, no unit and the direct instrument-error form chosen.
void ItogPanelTest::saysWhatToDoFirst() {
    QVERIFY(panel()->isHidden());
    QCOMPARE(form->bbItog->text(), QStringLiteral("Итог"));
    QVERIFY(form->bbItog->autoRaise());
    // With NoFocus the button stays out of the Tab chain, which is why no button appears in
    // tabOrder's lists.
    QCOMPARE(form->bbItog->focusPolicy(), Qt::NoFocus);
    // Within the bar, right of every described button.
    QVERIFY(form->bbItog->geometry().left() > form->bbClose->geometry().right());
    QVERIFY(form->BottonPnl->rect().contains(form->bbItog->geometry()));
    QTest::mouseClick(form->bbItog, Qt::LeftButton);
    QVERIFY(panel()->isVisible());
    QCOMPARE(panel()->lbTotal->text(),
             QStringLiteral("Сначала выполните расчёт: введите не менее трёх результатов "
                            "измерений и нажмите «Расчитать» (F9)."));
    QCOMPARE(panel()->lbFinal->text(), QString());
    QCOMPARE(panel()->SolutionMemo->toPlainText(), QString());
    QCOMPARE(panel()->edName->text(), QStringLiteral("x"));
    QCOMPARE(panel()->edUnit->text(), QString());
    QVERIFY(panel()->rbInstrument->isChecked());
    QCOMPARE(errors->texts, QStringList());
}

// Each row pairs a way of opening with a way of closing. Names other than button, F6 and Esc are
// object names of widgets whose context menus carry the command.
void ItogPanelTest::opensAndCloses_data() {
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("closing");
    QTest::newRow("button, button") << "button"
                                    << "button";
    QTest::newRow("F6, F6") << "F6"
                            << "F6";
    QTest::newRow("F6, Esc") << "F6"
                             << "Esc";
    QTest::newRow("result list's menu, button") << "ResList"
                                                << "button";
    QTest::newRow("caption's menu, Esc") << "LbResult"
                                         << "Esc";
    QTest::newRow("chart's menu, F6") << "Chart1"
                                      << "F6";
}

// The example readings at p = 0,95 give Δx сл = 0,0299. With no instrument error that is the whole
// Δx, and its first digit 2 keeps two digits, 0,030. The mean 12,316 is rounded to that same third
// decimal, and ε = 0,0299 / 12,316 · 100 % ≈ 0,24 %.
void ItogPanelTest::opensAndCloses() {
    QFETCH(QString, opening);
    QFETCH(QString, closing);
    enter(ExampleReadings, 1);
    calculate();
    QCOMPARE(errors->texts, QStringList());
    open(opening);
    QTRY_VERIFY(panel()->isVisible());
    // It covers the result area, and the keyboard is in its first field.
    QCOMPARE(panel()->geometry(), form->ResultPnl->geometry());
    QCOMPARE(QApplication::focusWidget(), panel()->edName);
    QCOMPARE(panel()->lbFinal->text(),
             QStringLiteral("x = (12,316 ± 0,030);  ε = 0,24 %;  p = 0,95"));
    open(closing);
    QTRY_VERIFY(panel()->isHidden());
    // Closing gives focus back to the table, whichever command closed the panel.
    QCOMPARE(QApplication::focusWidget(), form->DatGrid);
    // Nothing else changed on the way.
    QCOMPARE(form->DatGrid->RowCount(), 6);
    QVERIFY(form->bbResult->isEnabled());
    QCOMPARE(errors->texts, QStringList());
}

// With the panel open, Esc in the grid belongs to the grid and not to the panel's close command.
// On a new window the grid is expected to hold 10 rows afterwards while the panel stays open.
void ItogPanelTest::escInTheTableStillRemovesARow() {
    QTest::mouseClick(form->bbItog, Qt::LeftButton);
    form->DatGrid->setFocus();
    QTest::keyClick(form->DatGrid, Qt::Key_Escape);
    QCOMPARE(form->DatGrid->RowCount(), 10);
    QVERIFY(panel()->isVisible());
}

void ItogPanelTest::oneOfItAndTheDocuments_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("otherButton");
    QTest::newRow("help") << "bbHelp"
                          << "bbAbout";
    QTest::newRow("about") << "bbAbout"
                           << "bbHelp";
}

// Both documents appear in HelpRed, so both rows check the same view and the same commands the
// document disables.
void ItogPanelTest::oneOfItAndTheDocuments() {
    QFETCH(QString, document);
    QFETCH(QString, otherButton);
    auto *documentButton = form->findChild<QToolButton *>(document);
    auto *other = form->findChild<QToolButton *>(otherButton);
    // The panel opens over a document and gives back the commands the document locked.
    QTest::mouseClick(documentButton, Qt::LeftButton);
    QVERIFY(form->HelpRed->isVisible());
    QVERIFY(!form->bbResult->isEnabled());
    QTest::keyClick(form->DatGrid, Qt::Key_F6);
    QVERIFY(panel()->isVisible());
    QVERIFY(form->HelpRed->isHidden());
    // Every command the document disabled must be enabled again once the panel has taken its
    // place, including both document buttons.
    for (QWidget *control : QList<QWidget *>{form->bbResult, form->bbUpdate, form->bbClose,
                                             form->Proba, other, documentButton})
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
    // A document opens over the panel.
    QTest::mouseClick(documentButton, Qt::LeftButton);
    QVERIFY(form->HelpRed->isVisible());
    QVERIFY(panel()->isHidden());
    QCOMPARE(errors->texts, QStringList());
}

// Typing goes through the real fields one key at a time, and each check reads the panel after the
// last key.
void ItogPanelTest::followsTheFieldsAndTheCalculation() {
    enter(ExampleReadings, 1);
    calculate();
    QTest::mouseClick(form->bbItog, Qt::LeftButton);
    type(panel()->edName, "d");
    type(panel()->edUnit, "мм");
    choose(panel()->rbClass);
    // Choosing the class form disables the direct field but keeps its text, as checked again at
    // the end.
    QVERIFY(!panel()->edInstrument->isEnabled());
    type(panel()->edClass, "1,5");
    type(panel()->edLimit, "2");
    QCOMPARE(panel()->lbFinal->text(), ExampleLine);
    QCOMPARE(panel()->lbTotal->text(),
             QStringLiteral("Δx = 0,0424 (погрешности отличаются меньше чем в 10 раз: Δx = √(Δx "
                            "сл² + Δx пр²))"));
    QCOMPARE(panel()->lbRelative->text(), QStringLiteral("ε = 0,34 %"));
    const QStringList solution = panel()->SolutionMemo->toPlainText().split(u'\n');
    QVERIFY(solution.first().startsWith(u"1. Среднее арифметическое n = 5 измерений"));
    QVERIFY(solution.contains(u"   Погрешность прибора по классу точности K = 1,5 % и пределу "
                              u"измерений A = 2: Δx пр = K · A / 100 % = 1,5 % · 2 / 100 % = "
                              u"0,03 мм."));
    QCOMPARE(solution.last(), "   Результат: " + ExampleLine + ".");

    // A change of probability recalculates, and the panel follows.
    form->Proba->setCurrentIndex(2);
    QCOMPARE(panel()->lbFinal->text(),
             QStringLiteral("d = (12,32 ± 0,06) мм;  ε = 0,47 %;  p = 0,99"));

    // The instrument error given directly instead.
    choose(panel()->rbInstrument);
    QVERIFY(panel()->rbInstrument->isChecked());
    QVERIFY(panel()->edInstrument->isEnabled());
    type(panel()->edInstrument, "0,5");
    QCOMPARE(panel()->edInstrument->text(), QStringLiteral("0,5"));
    QCOMPARE(panel()->lbFinal->text(),
             QStringLiteral("d = (12,3 ± 0,5) мм;  ε = 4,1 %;  p = 0,99"));
    QVERIFY(panel()->lbTotal->text().contains(u"случайной погрешностью пренебрегают"));
    // The typed texts stay, whichever form is chosen.
    QCOMPARE(panel()->edClass->text(), QStringLiteral("1,5"));
    QCOMPARE(errors->texts, QStringList());
}

// Closed, the panel keeps the calculation and computes nothing; opened, it shows the result of
// the last one.
void ItogPanelTest::computesOnlyWhileOpen() {
    // The spy counts finalLineChanged, showing that the closed panel computes and emits nothing.
    QSignalSpy lines(panel(), &ItogPanel::finalLineChanged);
    enter(ExampleReadings, 1);
    calculate();
    QCOMPARE(lines.count(), 0);
    // While the panel is closed, result() is not available even after a successful calculation.
    QVERIFY(!panel()->result().available);
    QCOMPARE(panel()->lbFinal->text(), QString());
    QCOMPARE(panel()->SolutionMemo->toPlainText(), QString());

    QTest::keyClick(form->DatGrid, Qt::Key_F6);
    const QString first = QStringLiteral("x = (12,316 ± 0,030);  ε = 0,24 %;  p = 0,95");
    QCOMPARE(panel()->lbFinal->text(), first);
    QCOMPARE(panel()->result().finalLine, first);
    QVERIFY(panel()->SolutionMemo->toPlainText().startsWith(u"1. Среднее арифметическое"));
    QCOMPARE(lines.count(), 1);

    // Closed again: a new calculation, a new probability and a cleared table change nothing
    // in it until it opens.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QVERIFY(panel()->isHidden());
    form->DatGrid->setCells(1, 2, QStringLiteral("12,45"));
    calculate();
    form->Proba->setCurrentIndex(2);
    QCOMPARE(lines.count(), 1);
    QCOMPARE(panel()->lbFinal->text(), first);
    QCOMPARE(panel()->result().finalLine, first);
    QTest::mouseClick(form->bbItog, Qt::LeftButton);
    // The expected line is worked out with LabResultOf from the window's shown calculation and the
    // panel's inputs, so it follows the same rules without a fixed text. The test only requires it
    // to end in p = 0,99 and to differ from the first line.
    const QString second =
        LabResultOf(form->ShownCalculation().calculation, panel()->inputs()).finalLine;
    QVERIFY(second.endsWith(u"p = 0,99") && second != first);
    QCOMPARE(panel()->lbFinal->text(), second);
    QCOMPARE(lines.count(), 2);

    // The panel is closed while the update button runs. When reopened it shows the prompt and an
    // empty line, and nothing was emitted while it was closed.
    QTest::mouseClick(form->bbItog, Qt::LeftButton);
    QTest::mouseClick(form->bbUpdate, Qt::LeftButton);
    QCOMPARE(lines.count(), 2);
    QTest::mouseClick(form->bbItog, Qt::LeftButton);
    QCOMPARE(panel()->lbFinal->text(), QString());
    QVERIFY(panel()->lbTotal->text().startsWith(u"Сначала выполните расчёт"));
    QCOMPARE(errors->texts, QStringList());
}

// The panel is filled as in followsTheFieldsAndTheCalculation, then row 3 gets the unreadable
// 12,2x. The calculation reports exactly that error, and the panel still shows ExampleLine from
// the calculation before it.
void ItogPanelTest::keepsItsResultWhenAReadingDoesNotRead() {
    enter(ExampleReadings, 1);
    calculate();
    QTest::mouseClick(form->bbItog, Qt::LeftButton);
    type(panel()->edName, "d");
    type(panel()->edUnit, "мм");
    choose(panel()->rbClass);
    type(panel()->edClass, "1,5");
    type(panel()->edLimit, "2");
    form->DatGrid->setCells(1, 3, "12,2x");
    calculate();
    QCOMPARE(errors->texts, QStringList{"'12,2x' - неверное дробное значение."});
    // As the result list, the panel keeps the last calculation.
    QCOMPARE(panel()->lbFinal->text(), ExampleLine);
}

// The readings −1, 0, 1 at p = 0,90 have mean 0. The window's calculation records a division by
// zero, and the panel shows ε as undefined instead. S = √(2 / 6) ≈ 0,577 and t = 2,92 give Δx ≈
// 1,69, two digits 1,7, so the mean is 0,0.
void ItogPanelTest::zeroMeanLeavesEpsilonUndefined() {
    enter({"-1", "0", "1"}, 0);
    calculate();
    QCOMPARE(errors->texts, QStringList{"Нецелочисленное деление на ноль."});
    QTest::keyClick(form->DatGrid, Qt::Key_F6);
    QCOMPARE(panel()->lbFinal->text(),
             QStringLiteral("x = (0,0 ± 1,7);  ε не определена: среднее равно нулю;  p = 0,90"));
    QCOMPARE(panel()->lbRelative->text(), QStringLiteral("ε = не определена: среднее равно нулю"));
}

// Each row gives the form, the text for the first field (the direct error, or the class), the
// limit, and the message expected after the panel's prefix.
void ItogPanelTest::badInstrumentTextIsSaidInThePanel_data() {
    QTest::addColumn<bool>("classForm");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");
    QTest::newRow("a minus alone") << false << "-"
                                   << ""
                                   << "'-' - неверное дробное значение.";
    QTest::newRow("negative") << false << "-0,1"
                              << ""
                              << "'-0,1' - неверное дробное значение.";
    QTest::newRow("a full stop is a comma, so two do not read")
        << false << "0.1.2"
        << ""
        << "'0.1.2' - неверное дробное значение.";
    QTest::newRow("class without limit") << true << "1,5"
                                         << ""
                                         << "Укажите предел измерений A.";
    QTest::newRow("negative limit") << true << "1,5"
                                    << "-2"
                                    << "'-2' - неверное дробное значение.";
    // Quoted by its first 60 characters, as the error box quotes a reading.
    const QString longText = QStringLiteral("12,5").repeated(100);
    QTest::newRow("a long text") << false << longText << ""
                                 << "'" + longText.left(60) + "…' - неверное дробное значение.";
}

// A bad instrument text is shown only in lbTotal with a fixed prefix. The final line and the
// solution are emptied, the typed text stays, and no error is recorded, so no message box is
// involved.
void ItogPanelTest::badInstrumentTextIsSaidInThePanel() {
    QFETCH(bool, classForm);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    enter(ExampleReadings, 1);
    calculate();
    QTest::mouseClick(form->bbItog, Qt::LeftButton);
    if (classForm) {
        choose(panel()->rbClass);
        type(panel()->edClass, first);
        type(panel()->edLimit, second);
    } else {
        type(panel()->edInstrument, first);
    }
    QCOMPARE(panel()->lbTotal->text(), "Погрешность прибора Δx пр: " + message);
    QCOMPARE(panel()->lbFinal->text(), QString());
    QCOMPARE(panel()->SolutionMemo->toPlainText(), QString());
    // What was typed stays, and no box interrupts the typing.
    QCOMPARE((classForm ? panel()->edClass : panel()->edInstrument)->text(), first);
    QCOMPARE(errors->texts, QStringList());
}

// Each row lists, in order, the object names focus must reach by Tab, or by Shift+Tab when
// backwards is set, starting from where the focus is.
void ItogPanelTest::tabOrder_data() {
    QTest::addColumn<bool>("classForm");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QStringList>("order");
    // Round the window and back into the panel: the result list under it is never reached.
    QTest::newRow("instrument error directly")
        << false << false
        << QStringList{"edName",  "edUnit",       "rbInstrument", "edInstrument", "edStudent",
                       "edGroup", "SolutionMemo", "Proba",        "demoCheck",    "DatGrid"};
    QTest::newRow("class and limit")
        << true << false
        << QStringList{"edName",  "edUnit",       "rbClass", "edClass",   "edLimit", "edStudent",
                       "edGroup", "SolutionMemo", "Proba",   "demoCheck", "DatGrid"};
    // From the table's first reading: the result list under the panel is not there.
    QTest::newRow("backwards from the table")
        << false << true << QStringList{"DatGrid", "demoCheck", "Proba", "SolutionMemo", "edGroup"};
}

// The panel is opened by F6 from the grid, so focus starts in edName, the first name of both
// forward rows.
void ItogPanelTest::tabOrder() {
    QFETCH(bool, classForm);
    QFETCH(bool, backwards);
    QFETCH(QStringList, order);
    enter(ExampleReadings, 1);
    calculate();
    QTest::keyClick(form->DatGrid, Qt::Key_F6);
    if (classForm) {
        // Arrow keys move between the two forms, as in any group of choices.
        panel()->rbInstrument->setFocus();
        QTest::keyClick(panel()->rbInstrument, Qt::Key_Down);
        QVERIFY(panel()->rbClass->isChecked());
        panel()->edName->setFocus();
    }
    if (backwards) {
        // Row 0, column 1 of the model is the table's first reading, so Shift+Tab starts from the
        // grid.
        form->DatGrid->setCurrentIndex(form->DatGrid->model()->index(0, 1));
        form->DatGrid->setFocus();
    }
    // Nothing under the panel is there to be reached.
    QVERIFY(!form->ResList->isVisible());
    QVERIFY(!form->Chart1->isVisible());
    // The first entry is the widget focused before any key; order.size() − 1 presses follow, each
    // adding the newly focused name.
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, order);
    // Closed, the panel gives the result list back to Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QVERIFY(form->ResList->isVisible());
    form->demoCheck->setFocus();
    QTest::keyClick(form->demoCheck, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->ResList);
}

// Tab brings the focus into the solution: a caret shows where it is, and the keys select and
// copy it as the mouse does.
void ItogPanelTest::solutionIsReadByKeyboard() {
    enter(ExampleReadings, 1);
    calculate();
    QTest::mouseClick(form->bbItog, Qt::LeftButton);
    panel()->edGroup->setFocus();
    QTest::keyClick(panel()->edGroup, Qt::Key_Tab);
    QPlainTextEdit *memo = panel()->SolutionMemo;
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(memo));
    QVERIFY(memo->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(memo->toPlainText().startsWith(u"1. Среднее арифметическое"));
    QVERIFY(memo->textCursor().hasSelection());
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), memo->toPlainText());
}

// rbClass and edClass share one accessible name; each field in the list must have an accessible
// interface.
void ItogPanelTest::fieldsAreNamed() {
    const QList<QPair<QWidget *, QString>> named{
        {panel()->edName, "Величина"},
        {panel()->edUnit, "Единица измерения"},
        {panel()->rbInstrument, "Δx пр"},
        {panel()->rbClass, "Класс точности K, %"},
        {panel()->edInstrument, "Погрешность прибора Δx пр"},
        {panel()->edClass, "Класс точности K, %"},
        {panel()->edLimit, "Предел измерений A"},
        {panel()->edStudent, "Выполнил(а)"},
        {panel()->edGroup, "Группа"},
        {panel()->SolutionMemo, "Решение"},
    };
    for (const auto &[widget, name] : named) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), name);
    }
    // This time the panel is opened before calculate, so the line comes from a calculation made
    // while it is open. Its accessible name must equal the text shown.
    enter(ExampleReadings, 1);
    QTest::keyClick(form->DatGrid, Qt::Key_F6);
    calculate();
    // The final line is read as its text.
    QAccessibleInterface *line = QAccessible::queryAccessibleInterface(panel()->lbFinal);
    QCOMPARE(line->text(QAccessible::Name),
             QStringLiteral("x = (12,316 ± 0,030);  ε = 0,24 %;  p = 0,95"));
}

// Every field describes itself with what the panel says of the result, never with its
// placeholder: a screen reader reads it with the field's name and value.
void ItogPanelTest::fieldsDescribeTheResult() {
    const auto descriptions = [this] {
        QStringList texts;
        for (QWidget *field : panel()->tabChain()) {
            if (field != panel()->SolutionMemo)
                texts << QAccessible::queryAccessibleInterface(field)->text(
                    QAccessible::Description);
        }
        return texts;
    };
    const auto everyField = [](const QString &text) { return QStringList(9, text); };
    // A non-empty placeholder here shows that the description comes from the panel's statement and
    // not from the placeholder.
    QVERIFY(!panel()->edUnit->placeholderText().isEmpty());
    const QString first = QStringLiteral("Сначала выполните расчёт: введите не менее трёх "
                                         "результатов измерений и нажмите «Расчитать» (F9).");
    QCOMPARE(descriptions(), everyField(first));

    enter(ExampleReadings, 1);
    calculate();
    QTest::keyClick(form->DatGrid, Qt::Key_F6);
    QCOMPARE(descriptions(),
             everyField(QStringLiteral(
                 "Окончательный результат: x = (12,316 ± 0,030);  ε = 0,24 %;  p = 0,95")));
    // statement() is the text the descriptions repeat.
    QCOMPARE(panel()->statement(), descriptions().first());
    // A lone minus in the direct field turns every description into the instrument-error message.
    type(panel()->edInstrument, "-");
    QCOMPARE(descriptions(), everyField(QStringLiteral(
                                 "Погрешность прибора Δx пр: '-' - неверное дробное значение.")));
}

// A change of what the panel says is announced wherever the keyboard is in it; a field that
// changes nothing in it, the panel's opening and a closed panel announce nothing.
void ItogPanelTest::announcesTheFinalLine() {
    enter(ExampleReadings, 1);
    calculate();
    QVERIFY(announcements().isEmpty());
    QTest::keyClick(form->DatGrid, Qt::Key_F6);
    QVERIFY(announcements().isEmpty());
    AccessibilityEvents::events().clear();
    // edGroup does not enter the final line, so typing into it causes no announcement and no
    // NameChanged on lbFinal.
    type(panel()->edGroup, "Ф-101");
    QVERIFY(announcements().isEmpty());
    QVERIFY(AccessibilityEvents::children(panel()->lbFinal, QAccessible::NameChanged).isEmpty());
    // The unit typed one key at a time changes the line twice, first to м and then to мм. Each
    // change gives one announcement, so exactly two are expected, in that order.
    type(panel()->edUnit, "мм");
    const QString line = QStringLiteral("x = (12,316 ± 0,030) мм;  ε = 0,24 %;  p = 0,95");
    // One announcement a key that changed it.
    QCOMPARE(announcements(),
             QStringList({"Окончательный результат: x = (12,316 ± 0,030) м;  ε = 0,24 %;  p = 0,95",
                          "Окончательный результат: " + line}));
    QVERIFY(!AccessibilityEvents::children(panel()->lbFinal, QAccessible::NameChanged).isEmpty());
    // The focus stays where the user types.
    QCOMPARE(QApplication::focusWidget(), panel()->edUnit);

    AccessibilityEvents::events().clear();
    // A probability change while the panel is open and focused elsewhere in it is also announced,
    // with the line's new text.
    form->Proba->setCurrentIndex(2);
    QVERIFY(panel()->lbFinal->text().endsWith(u"p = 0,99"));
    QCOMPARE(announcements(), QStringList{"Окончательный результат: " + panel()->lbFinal->text()});

    AccessibilityEvents::events().clear();
    // Esc from edUnit closes the panel. The probability change while it is closed, and the
    // reopening by F6, must announce nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    form->Proba->setCurrentIndex(0);
    QTest::keyClick(form->DatGrid, Qt::Key_F6);
    QVERIFY(announcements().isEmpty());
}

// Each row gives the way focus reaches edName, the name set beforehand, and the text expected
// after one k is typed.
void ItogPanelTest::defaultNameIsSelected_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::newRow("opened by F6") << "F6"
                                  << "x"
                                  << "k";
    QTest::newRow("Shift+Tab from the unit") << "Shift+Tab"
                                             << "x"
                                             << "k";
    QTest::newRow("a click") << "click"
                             << "x"
                             << "k";
    // A name of the user's own is edited where the click puts the cursor.
    QTest::newRow("a click into a name of the user's") << "click"
                                                       << "dd"
                                                       << "dkd";
}

// The panel is opened first so that edName exists on screen. Focus is then moved to edUnit, so
// each way has to bring it back.
void ItogPanelTest::defaultNameIsSelected() {
    QFETCH(QString, way);
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QLineEdit *edit = panel()->edName;
    QTest::keyClick(form->DatGrid, Qt::Key_F6);
    edit->setText(name);
    panel()->edUnit->setFocus();
    if (way == u"F6") {
        // The first F6 closes the panel from edUnit and the second, from the grid, opens it again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QTest::keyClick(form->DatGrid, Qt::Key_F6);
    } else if (way == u"Shift+Tab") {
        QTest::keyClick(panel()->edUnit, Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
        // Right after the first letter.
        QPoint at(0, edit->height() / 2);
        while (at.x() < edit->width() && edit->cursorPositionAt(at) < 1)
            at.rx() += 1;
        QTest::mouseClick(edit, Qt::LeftButton, {}, at);
    }
    QCOMPARE(QApplication::focusWidget(), edit);
    // Only the default name from LabInputs is selected on entry, so k replaces x. A name of the
    // user's own is not selected, and k goes in at the clicked cursor: dd becomes dkd.
    QCOMPARE(edit->hasSelectedText(), name == LabInputs().name);
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QStringLiteral("k"), {});
    QCOMPARE(edit->text(), typed);
}

// The help must point the instrument error to the panel and its F6 key, keep the text about steps
// 1–5, and no longer carry the line about the program not knowing the instrument error.
void ItogPanelTest::helpSaysWhereTheInstrumentErrorGoes() {
    QTest::mouseClick(form->bbHelp, Qt::LeftButton);
    const QString help = form->HelpRed->toPlainText();
    QVERIFY(help.contains(u"Погрешность прибора укажите на панели «Итог» (кнопка «Итог» или "
                          u"клавиша F6)"));
    // The steps themselves stay as they were.
    QVERIFY(help.contains(u"Шаги 1–5 программа выполняет сама"));
    QVERIFY(!help.contains(u"Погрешность прибора программа не знает"));
}

QTEST_MAIN(ItogPanelTest)
#include "tst_itogpanel.moc"
