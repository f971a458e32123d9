// The measurement table driven as a user drives it: the mode check box, typing into the table
// and its cell editor, Enter and Esc, refresh, copy and paste, and the selected cell's look.

#include "support/Contrast.h"
#include "support/ErrorRecorder.h"
#include "support/Fixtures.h"
#include "support/Typing.h"
#include "table/MeasurementGrid.h"
#include "widgets/ValueList.h"
#include "window/UInaccur.h"

#include "chart/ChartSeries.h"
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <memory>

using namespace Typing;

namespace {

// The working mode's hint: the table's tooltip holds it in working mode and is empty in demo mode.
const QString Hint =
    QStringLiteral("Введите ваши данные. Enter - добавить строку; Esc - убрать строку.");
// Matches a demonstration reading, which tells a demo-filled cell from a typed one.
const QRegularExpression &DemoReadingPattern = Fixture::DemoReading;

// Types `text` as an input method commits it, one character at a time.
void commit(const QString &text) {
    // Focus is looked up again for each character. When the first character opens the cell editor
    // and moves focus, the rest go to the editor.
    for (const QChar ch : text) {
        QWidget *target = focused();
        QVERIFY(target);
        QInputMethodEvent event;
        event.setCommitString(QString(ch));
        QApplication::sendEvent(target, &event);
    }
}

// Key presses go to whatever holds focus at that moment, which is the table or its open cell
// editor.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget *target = focused();
    QVERIFY(target);
    QTest::keyClick(target, key, modifiers);
}

// Runs an action of the check box's accessible interface, as an assistive tool does.
void accessibleAction(QCheckBox *box, const QString &action) {
    // The action goes through the accessibility interface, so no mouse or keyboard focus changes.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(action);
}

// Counts the runs of the mode handler: each run sets the table's hint once.
class HintChanges : public QObject {
public:
    // The filter returns false, so the ToolTipChange still reaches the table; it only counts.
    explicit HintChanges(QWidget *table) { table->installEventFilter(this); }
    int runs = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::ToolTipChange)
            ++runs;
        return false;
    }
};

} // namespace

// init and cleanup run around every test, so each test starts with a fresh form in demo mode and
// the table focused. cleanup fails any test that leaves error texts recorded. Tests that expect an
// error therefore compare the errors and then clear them.
class TableModesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void checkBoxSwitchesModes_data();
    void checkBoxSwitchesModes();
    void modeFollowsBoxOnceAfterEachChange_data();
    void modeFollowsBoxOnceAfterEachChange();
    void commandCommitsOpenEdit_data();
    void commandCommitsOpenEdit();
    void disabledCheckBoxCaptionIsGrey();
    void hintShowsOverTableInWorkingModeOnly();
    void rowLimitsHold_data();
    void rowLimitsHold();
    void rowComingBackKeepsItsTexts();
    void typedCharacterRules_data();
    void typedCharacterRules();
    void enterKeepsTypedReadingAndMovesOn();
    void escAbandonsEditThenRemovesRow();
    void leavingWorkingModeRefillsShownRowsOnly();
    void demoRefreshAfterEscFillsShownRowsOnly();
    void fiveTypedReadingsCalculate();
    void pasteFillsValueColumn_data();
    void pasteFillsValueColumn();
    void pasteIntoEditorFollowsTableRules_data();
    void pasteIntoEditorFollowsTableRules();
    void middleClickPastesSelectionByTableRules();
    void assistiveInsertOfSeveralLinesIsPasted();
    void longReadingKeptAndShownShort_data();
    void longReadingKeptAndShownShort();
    void pasteIgnoredInDemoMode();
    void copyPutsSelectedCellsOnClipboard();
    void tabLeavesTableAtItsEnds_data();
    void tabLeavesTableAtItsEnds();
    void selectedCellLook_data();
    void selectedCellLook();

private:
    void enterWorkingMode();
    // In working mode: each reading typed into the current row, then Enter.
    void typeReadings(const QStringList &readings);
    QStringList column(int col) const;

    // The form is owned here and destroyed in cleanup. grid points into it and is valid only
    // between init and cleanup.
    std::unique_ptr<TMainForm> form;
    MeasurementGrid *grid = nullptr;
    ErrorRecorder recorder;
    // This is an alias of the recorder's list, so clearing it clears what the recorder holds.
    QStringList &errors = recorder.texts;
};

// The closing focus check is the precondition the key helpers rely on: presses reach the table.
void TableModesTest::init() {
    errors.clear();
    form = std::make_unique<TMainForm>();
    grid = form->DatGrid;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Focus rules need the active window; without a window manager nobody else activates it.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(focused(), grid);
}

// Errors are checked before the form is destroyed, so messages raised during teardown are not
// counted.
void TableModesTest::cleanup() {
    QCOMPARE(errors, QStringList());
    form.reset();
}

// A checked box means working mode, as the caption check in checkBoxSwitchesModes shows.
void TableModesTest::enterWorkingMode() {
    QTest::mouseClick(form->demoCheck, Qt::LeftButton);
    QVERIFY(form->demoCheck->isChecked());
}

// Return after each reading commits it and moves to the next row, adding one in working mode.
void TableModesTest::typeReadings(const QStringList &readings) {
    for (const QString &reading : readings) {
        type(reading);
        press(Qt::Key_Return);
    }
}

// Row 0 is the header, so rows 1 up to MaxRows-1 are read; the tests expect ten entries. Rows past
// RowCount are read too, because the store keeps texts of hidden rows.
QStringList TableModesTest::column(int col) const {
    QStringList texts;
    for (int r = 1; r < GridStore::MaxRows; ++r)
        texts << grid->Cells(col, r);
    return texts;
}

void TableModesTest::checkBoxSwitchesModes_data() {
    QTest::addColumn<bool>("bySpaceBar");
    QTest::newRow("mouse click") << false;
    QTest::newRow("space bar") << true;
}

// The test calculates first in demo mode so that the switch has deviations, results and chart
// points to clear. Working mode keeps only the first reading (RowCount 2) and becomes editable
// with a pointing cursor. Switching back restores eleven rows, read-only, with the arrow cursor.
void TableModesTest::checkBoxSwitchesModes() {
    QFETCH(bool, bySpaceBar);
    QCheckBox *box = form->demoCheck;
    const auto toggle = [&] {
        if (bySpaceBar) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
        } else {
            QTest::mouseClick(box, Qt::LeftButton);
        }
    };
    QVERIFY(!box->isChecked());
    QCOMPARE(box->text(), QStringLiteral("Деморежим"));
    QTest::mouseClick(form->bbResult, Qt::LeftButton);
    QVERIFY(!grid->Cells(2, 1).isEmpty());
    QVERIFY(form->Series1->count() > 0);
    QVERIFY(!form->ResList->Cells(1, 6).isEmpty());
    const QString firstReading = grid->Cells(1, 1);

    toggle();
    QVERIFY(box->isChecked());
    QCOMPARE(box->text(), QStringLiteral("Рабочий режим"));
    QCOMPARE(grid->RowCount(), 2);
    QCOMPARE(grid->Cells(0, 1), QStringLiteral("1"));
    QCOMPARE(grid->Cells(1, 1), firstReading);
    // The deviations are cleared in all ten stored rows, not only the one shown.
    QCOMPARE(column(2), QStringList(10, QString()));
    QCOMPARE(form->ResList->RowCount(), 7);
    for (int row = 1; row <= 6; ++row)
        QCOMPARE(form->ResList->Cells(1, row), QString());
    QCOMPARE(form->LbResult->text(), QString());
    QCOMPARE(form->Series1->count(), 0);
    QCOMPARE(form->Series2->count(), 0);
    QCOMPARE(grid->Row(), 1);
    QCOMPARE(focused(), grid);
    QVERIFY(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable);
    QCOMPARE(grid->viewport()->cursor().shape(), Qt::PointingHandCursor);

    toggle();
    QVERIFY(!box->isChecked());
    QCOMPARE(box->text(), QStringLiteral("Деморежим"));
    QCOMPARE(grid->RowCount(), 11);
    QVERIFY(!(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable));
    QCOMPARE(grid->viewport()->cursor().shape(), Qt::ArrowCursor);
}

void TableModesTest::modeFollowsBoxOnceAfterEachChange_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("mouse click") << "click";
    QTest::newRow("space bar") << "space";
    QTest::newRow("accessible toggle action") << "toggle";
    QTest::newRow("accessible press action") << "press";
    QTest::newRow("setChecked") << "setChecked";
}

// Each of the five ways of changing the box must run the mode handler exactly once. A run sets the
// tooltip, so runs goes to 1, then 2. Programmatic setChecked counts the same as a click.
void TableModesTest::modeFollowsBoxOnceAfterEachChange() {
    QFETCH(QString, how);
    QCheckBox *box = form->demoCheck;
    HintChanges handler(grid);
    const auto change = [&] {
        const bool wasChecked = box->isChecked();
        if (how == "click") {
            QTest::mouseClick(box, Qt::LeftButton);
        } else if (how == "space") {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
        } else if (how == "toggle") {
            accessibleAction(box, QAccessibleActionInterface::toggleAction());
        } else if (how == "press") {
            accessibleAction(box, QAccessibleActionInterface::pressAction());
        } else {
            box->setChecked(!wasChecked);
        }
        // The press action clicks the box after a short show of the button going down.
        QTRY_VERIFY(box->isChecked() != wasChecked);
    };

    change();
    QCOMPARE(handler.runs, 1);
    QCOMPARE(box->text(), QStringLiteral("Рабочий режим"));
    QCOMPARE(grid->RowCount(), 2);
    QVERIFY(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable);
    QCOMPARE(grid->toolTip(), Hint);

    change();
    QCOMPARE(handler.runs, 2);
    QCOMPARE(box->text(), QStringLiteral("Деморежим"));
    QCOMPARE(grid->RowCount(), 11);
    QVERIFY(!(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable));
    QCOMPARE(grid->toolTip(), QString());
}

// The rows combine five commands with three edits of row 3, plus one mode row. After 10 and 11:
// typed 12 gives a mean of 11; retyped 15 gives 12. Emptied gives no mean and one conversion
// error, recorded with a closing full stop.
void TableModesTest::commandCommitsOpenEdit_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("mean");
    QTest::addColumn<QString>("error");
    struct Edit {
        const char *name, *cell, *mean, *error;
    };
    const Edit edits[] = {{"typed", "12", "11", ""},
                          {"retyped", "15", "12", ""},
                          {"emptied", "", "", "'' - неверное дробное значение."}};
    for (const char *command : {"calculate", "probability", "refresh", "help", "about"}) {
        for (const Edit &edit : edits) {
            const QString name = QStringLiteral("%1, %2 cell").arg(command, edit.name);
            QTest::newRow(qPrintable(name))
                << command << edit.name << edit.cell << edit.mean << QString::fromUtf8(edit.error);
        }
    }
    // Leaving working mode refills the shown rows: what matters is that no editor stays open
    // on a read-only cell.
    QTest::newRow("mode, typed cell") << "mode"
                                      << "typed"
                                      << ""
                                      << ""
                                      << "";
}

// Flat buttons take no focus, so a click on one leaves the cell editor open; the command
// must still use the reading as the user sees it.
void TableModesTest::commandCommitsOpenEdit() {
    // After two readings, row 3 is current. "typed" leaves an editor open over its demo reading.
    // The other edits first commit 12 there; Esc then drops the new empty row 4 and returns to row
    // 3. "retyped" opens a new edit, and "emptied" uses F2 and Backspace to leave the editor
    // empty.
    QFETCH(QString, command);
    QFETCH(QString, edit);
    QFETCH(QString, cell);
    QFETCH(QString, mean);
    QFETCH(QString, error);
    enterWorkingMode();
    typeReadings({QStringLiteral("10"), QStringLiteral("11")});
    // Row 3 still holds the demonstration reading it showed before.
    QCOMPARE(grid->Row(), 3);
    QVERIFY(grid->Cells(1, 3).contains(DemoReadingPattern));
    if (edit == "typed") {
        type(QStringLiteral("12"));
    } else {
        typeReadings({QStringLiteral("12")});
        press(Qt::Key_Escape);
        QCOMPARE(grid->Row(), 3);
        if (edit == "retyped") {
            type(QStringLiteral("15"));
        } else {
            press(Qt::Key_F2);
            press(Qt::Key_Backspace);
        }
    }
    QVERIFY(grid->isEditing());
    // Header plus three rows. The committed edit must not add a row; the later check of the same
    // count covers that.
    QCOMPARE(grid->RowCount(), 4);

    const bool calculates = command == "calculate" || command == "probability";
    if (command == "calculate") {
        QTest::mouseClick(form->bbResult, Qt::LeftButton);
    } else if (command == "probability") {
        // A change that moves no focus, as a shortcut or an assistive tool makes it.
        form->Proba->setCurrentIndex((form->Proba->currentIndex() + 1) % 3);
    } else if (command == "refresh") {
        QTest::mouseClick(form->bbUpdate, Qt::LeftButton);
    } else if (command == "help") {
        QTest::mouseClick(form->bbHelp, Qt::LeftButton);
        QVERIFY(form->HelpRed->isVisible());
    } else if (command == "about") {
        QTest::mouseClick(form->bbAbout, Qt::LeftButton);
        QVERIFY(form->HelpRed->isVisible());
    } else {
        // A click would focus the box and so end the edit anyway; this moves no focus.
        accessibleAction(form->demoCheck, QAccessibleActionInterface::toggleAction());
    }

    // Every command, focus-taking or not, ends the edit before it acts.
    QVERIFY(!grid->isEditing());
    if (command == "mode") {
        QVERIFY(!form->demoCheck->isChecked());
        QVERIFY2(grid->Cells(1, 3).contains(DemoReadingPattern), qPrintable(grid->Cells(1, 3)));
        return;
    }
    QCOMPARE(grid->Cells(1, 3), cell);
    QCOMPARE(grid->RowCount(), 4);
    if (calculates) {
        // The mean is read from the result list by its label.
        QCOMPARE(form->ResList->Values(QStringLiteral("Среднее арифметическое  <x>")), mean);
        QCOMPARE(errors, error.isEmpty() ? QStringList() : QStringList{error});
        errors.clear();
    }
}

// The disabled caption must change colour and become near grey: an HSV saturation under 30 of 255.
void TableModesTest::disabledCheckBoxCaptionIsGrey() {
    QCheckBox *box = form->demoCheck;
    // The caption's strongest ink: the pixel farthest from the background.
    const auto ink = [box] {
        const QImage image = box->grab().toImage();
        const QColor background = image.pixelColor(image.width() - 1, 0);
        QColor strongest = background;
        int best = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = image.width() / 3; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const int distance = std::abs(c.red() - background.red()) +
                                     std::abs(c.green() - background.green()) +
                                     std::abs(c.blue() - background.blue());
                if (distance > best) {
                    best = distance;
                    strongest = c;
                }
            }
        }
        return strongest;
    };
    const QColor enabledInk = ink();
    box->setEnabled(false);
    const QColor disabledInk = ink();
    QVERIFY2(disabledInk != enabledInk, qPrintable(disabledInk.name()));
    QVERIFY2(disabledInk.hsvSaturation() < 30, qPrintable(disabledInk.name()));
}

void TableModesTest::hintShowsOverTableInWorkingModeOnly() {
    // Hiding any earlier tip first means only a tip raised by this synthetic hover over the first
    // value cell is returned.
    const auto hintOverCell = [this] {
        QToolTip::hideText();
        const QPoint pos = grid->visualRect(grid->model()->index(0, 1)).center();
        QHelpEvent help(QEvent::ToolTip, pos, grid->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(grid->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(hintOverCell(), QString());
    enterWorkingMode();
    QCOMPARE(grid->toolTip(), Hint);
    QCOMPARE(hintOverCell(), Hint);
    QTest::mouseClick(form->demoCheck, Qt::LeftButton);
    QCOMPARE(hintOverCell(), QString());
}

// A table holds one to ten readings, that is, a RowCount of 2 to 11, in both modes.
void TableModesTest::rowLimitsHold_data() {
    QTest::addColumn<bool>("workingMode");
    QTest::addColumn<int>("rowsBefore");
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("working mode: Enter at ten readings") << true << 11 << Qt::Key_Return;
    QTest::newRow("working mode: Esc at one reading") << true << 2 << Qt::Key_Escape;
    QTest::newRow("demo mode: Enter at ten readings") << false << 11 << Qt::Key_Return;
    QTest::newRow("demo mode: Esc at one reading") << false << 2 << Qt::Key_Escape;
}

void TableModesTest::rowLimitsHold() {
    QFETCH(bool, workingMode);
    QFETCH(int, rowsBefore);
    QFETCH(Qt::Key, key);
    if (workingMode)
        enterWorkingMode();
    // The test first walks to the limit under test: Return adds rows and Esc removes them, at most
    // ten presses. Working mode starts at 2 rows and demo mode at 11. The demo Esc case therefore
    // needs nine presses and the working Enter case nine.
    const Qt::Key towards = rowsBefore == 11 ? Qt::Key_Return : Qt::Key_Escape;
    for (int i = 0; i < 10 && grid->RowCount() != rowsBefore; ++i)
        press(towards);
    QCOMPARE(grid->RowCount(), rowsBefore);
    const QStringList values = column(1);
    const int current = grid->Row();

    // At a limit the key changes nothing: not the count, the values or the current row.
    press(key);
    QCOMPARE(grid->RowCount(), rowsBefore);
    QCOMPARE(column(1), values);
    QCOMPARE(grid->Row(), current);
}

// Four readings leave RowCount 6, counting the empty fifth row. Three Esc presses bring it to 3.
// Return then shows row 3 again with its stored 12, because hidden rows keep their texts.
void TableModesTest::rowComingBackKeepsItsTexts() {
    enterWorkingMode();
    typeReadings(
        {QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")});
    press(Qt::Key_Escape); // the empty fifth row
    QCOMPARE(grid->RowCount(), 5);
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    QCOMPARE(grid->RowCount(), 3);
    press(Qt::Key_Return);
    QCOMPARE(grid->RowCount(), 4);
    QCOMPARE(grid->Row(), 3);
    QCOMPARE(grid->Cells(0, 3), QStringLiteral("3"));
    QCOMPARE(grid->Cells(1, 3), QStringLiteral("12"));
    QCOMPARE(focused(), grid);
}

// Lowercase Latin a–z and Cyrillic а–я become 1, checked at both ends of each range. ё (U+0451)
// lies just past я (U+044F), so it is kept, as are capitals. A full stop becomes a comma.
void TableModesTest::typedCharacterRules_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byInputMethod");
    QTest::addColumn<QString>("cell");
    QTest::newRow("Latin q becomes 1") << "q" << false << "1";
    QTest::newRow("Latin a and z, the ends, become 1") << "az" << false << "11";
    QTest::newRow("Cyrillic zhe becomes 1") << "ж" << false << "1";
    QTest::newRow("Cyrillic a and ya, the ends, become 1") << "ая" << false << "11";
    QTest::newRow("Latin capital Q kept") << "Q" << false << "Q";
    QTest::newRow("Cyrillic capital ZHE kept") << "Ж" << false << "Ж";
    QTest::newRow("Cyrillic yo kept") << "ё" << false << "ё";
    QTest::newRow("full stop becomes comma") << "." << false << ",";
    QTest::newRow("full stop inside a reading") << "12.5" << false << "12,5";
    QTest::newRow("digits, comma and sign kept") << "-3,25" << false << "-3,25";
    QTest::newRow("input method: Cyrillic zhe becomes 1") << "ж" << true << "1";
    QTest::newRow("input method: full stop inside a reading") << "7.5" << true << "7,5";
    QTest::newRow("input method: Cyrillic yo kept") << "ё" << true << "ё";
}

void TableModesTest::typedCharacterRules() {
    QFETCH(QString, typed);
    QFETCH(bool, byInputMethod);
    QFETCH(QString, cell);
    enterWorkingMode();
    if (byInputMethod)
        commit(typed);
    else
        type(typed);
    // The first typed character must open the cell editor; Return then commits to row 1.
    QVERIFY(grid->isEditing());
    press(Qt::Key_Return);
    QCOMPARE(grid->Cells(1, 1), cell);
}

// Return commits the edit, closes the editor, adds row 2 (RowCount 3), makes it current and gives
// focus back to the table.
void TableModesTest::enterKeepsTypedReadingAndMovesOn() {
    enterWorkingMode();
    type(QStringLiteral("12,5"));
    auto *editor = qobject_cast<QLineEdit *>(focused());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("12,5"));
    press(Qt::Key_Return);
    QCOMPARE(grid->Cells(1, 1), QStringLiteral("12,5"));
    QCOMPARE(grid->RowCount(), 3);
    QCOMPARE(grid->Row(), 2);
    QCOMPARE(focused(), grid);
    QVERIFY(!grid->isEditing());

    // Row 2 still shows its demonstration reading; typing replaces it.
    QVERIFY(grid->Cells(1, 2).contains(DemoReadingPattern));
    type(QStringLiteral("13"));
    press(Qt::Key_Return);
    QCOMPARE(grid->Cells(1, 2), QStringLiteral("13"));
    QCOMPARE(grid->Cells(1, 1), QStringLiteral("12,5"));
    QCOMPARE(grid->Row(), 3);
}

// After 7 and 8, RowCount is 4 with an empty row 3. Esc first drops an open edit, then removes the
// last row, and the new last row becomes current.
void TableModesTest::escAbandonsEditThenRemovesRow() {
    enterWorkingMode();
    typeReadings({QStringLiteral("7"), QStringLiteral("8")});
    QCOMPARE(grid->RowCount(), 4);

    // An edit above the last row is dropped, not committed by the move to the new last row.
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    type(QStringLiteral("99"));
    QVERIFY(grid->isEditing());
    press(Qt::Key_Escape);
    QVERIFY(!grid->isEditing());
    QCOMPARE(grid->Cells(1, 1), QStringLiteral("7"));
    QCOMPARE(grid->RowCount(), 3);
    QCOMPARE(grid->Row(), 2);
    QCOMPARE(focused(), grid);

    // So is an edit in the last row, the one that goes.
    type(QStringLiteral("55"));
    press(Qt::Key_Escape);
    QCOMPARE(grid->Cells(1, 2), QStringLiteral("8"));
    QCOMPARE(grid->RowCount(), 2);

    // At one reading, Esc still drops the edit.
    type(QStringLiteral("44"));
    press(Qt::Key_Escape);
    QCOMPARE(grid->RowCount(), 2);
    QCOMPARE(grid->Cells(1, 1), QStringLiteral("7"));
}

// In working mode, three readings plus Esc leave rows 1–3 shown. Back in demo mode, only those
// three are refilled with demo readings. Rows 4–10 keep the values from before the switch, every
// deviation is cleared and the numbers run 1 to 10.
void TableModesTest::leavingWorkingModeRefillsShownRowsOnly() {
    QTest::mouseClick(form->bbResult, Qt::LeftButton);
    const QStringList before = column(1);
    enterWorkingMode();
    typeReadings({QStringLiteral("1,5"), QStringLiteral("1,6"), QStringLiteral("1,7")});
    press(Qt::Key_Escape);
    QCOMPARE(grid->RowCount(), 4);
    QTest::mouseClick(form->bbResult, Qt::LeftButton);
    // The same 80-bit residue as in the rules test, here in the table's deviation column.
    QCOMPARE(grid->Cells(2, 2), QStringLiteral("1,332E-16"));

    QTest::mouseClick(form->demoCheck, Qt::LeftButton);
    QCOMPARE(grid->RowCount(), 11);
    const QStringList after = column(1);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(after.at(i).contains(DemoReadingPattern), qPrintable(after.at(i)));
    QCOMPARE(after.mid(3), before.mid(3));
    QCOMPARE(column(2), QStringList(10, QString()));
    QCOMPARE(column(0), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
}

// Esc in demo mode shows nine readings. Refresh refills only those nine, so the tenth stored "old"
// stays and comes back with Return.
void TableModesTest::demoRefreshAfterEscFillsShownRowsOnly() {
    press(Qt::Key_Escape);
    QCOMPARE(grid->RowCount(), 10);
    for (int r = 1; r <= 10; ++r)
        grid->setCells(1, r, QStringLiteral("old"));
    QTest::mouseClick(form->bbUpdate, Qt::LeftButton);
    const QStringList values = column(1);
    for (int i = 0; i < 9; ++i)
        QVERIFY2(values.at(i).contains(DemoReadingPattern), qPrintable(values.at(i)));
    QCOMPARE(values.at(9), QStringLiteral("old"));
    press(Qt::Key_Return);
    QCOMPARE(grid->RowCount(), 11);
    QCOMPARE(grid->Cells(1, 10), QStringLiteral("old"));
}

// 12.29 is typed with a full stop and stored as 12,29. Esc drops the trailing empty row, leaving
// five readings. The mean, deviations and S match the rules test. The result line does not: 0,023
// against S = 0,0108 means a coefficient near 2,13, taken from the form's probability choice
// rather than 2,776.
void TableModesTest::fiveTypedReadingsCalculate() {
    form->demoCheck->setFocus();
    QTest::keyClick(form->demoCheck, Qt::Key_Space);
    QCOMPARE(focused(), grid);
    typeReadings({QStringLiteral("12,31"), QStringLiteral("12,35"), QStringLiteral("12.29"),
                  QStringLiteral("12,33"), QStringLiteral("12,30")});
    press(Qt::Key_Escape);
    QCOMPARE(grid->RowCount(), 6);
    QTest::mouseClick(form->bbResult, Qt::LeftButton);
    QCOMPARE(form->ResList->Values(QStringLiteral("Среднее арифметическое  <x>")),
             QStringLiteral("12,32"));
    QCOMPARE(column(2).mid(0, 5), QStringList({"-0,006", "0,034", "-0,026", "0,014", "-0,016"}));
    QCOMPARE(form->ResList->Values(QStringLiteral("Дисперсия  S")), QStringLiteral("0,0108"));
    QCOMPARE(form->ResList->Values(QStringLiteral("Результат")),
             QStringLiteral("x = 12,316 ± 0,023;   0,0019"));
    QCOMPARE(form->Series1->count(), 5);
}

// Each line gives its first field, trimmed, with full stops turned into commas. Blank trailing
// lines add nothing. Readings fill down from startRow, at most ten, and RowCount becomes startRow
// plus the pasted count. For example, 7 8 9 at row 2 fill rows 2–4 and give RowCount 5. A single
// line pasted during an edit joins it: "66" + ".5" gives 66,5.
void TableModesTest::pasteFillsValueColumn_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<bool>("whileEditing");
    QTest::addColumn<QStringList>("pasted");
    QTest::addColumn<int>("rowCount");
    QTest::newRow("spreadsheet column, full stops and CRLF")
        << "12.5\r\n13.25\r\n14\r\n"
        << 1 << false << QStringList{"12,5", "13,25", "14"} << 4;
    QTest::newRow("first field of each tab-separated line")
        << "1.5\tA\n1.6\tB\n"
        << 1 << false << QStringList{"1,5", "1,6"} << 3;
    QTest::newRow("from the current row down")
        << "7\n8\n9" << 2 << false << QStringList{"7", "8", "9"} << 5;
    QTest::newRow("a single line into the current cell")
        << " 3.75 " << 1 << false << QStringList{"3,75"} << 2;
    QTest::newRow("no more than ten readings")
        << "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n"
        << 1 << false << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"} << 11;
    QTest::newRow("a column replaces the edit in progress")
        << "4.5\n5.5" << 1 << true << QStringList{"4,5", "5,5"} << 3;
    QTest::newRow("a single reading goes into the edit in progress")
        << ".5\n"
        << 1 << true << QStringList{"66,5"} << 2;
}

void TableModesTest::pasteFillsValueColumn() {
    QFETCH(QString, clipboard);
    QFETCH(int, startRow);
    QFETCH(bool, whileEditing);
    QFETCH(QStringList, pasted);
    QFETCH(int, rowCount);
    enterWorkingMode();
    // Each Return from an empty row adds the next row in working mode, moving the cursor to
    // startRow.
    for (int r = 1; r < startRow; ++r)
        press(Qt::Key_Return);
    QCOMPARE(grid->Row(), startRow);
    if (whileEditing) {
        type(QStringLiteral("66"));
        QVERIFY(grid->isEditing());
    }
    QGuiApplication::clipboard()->setText(clipboard);
    press(Qt::Key_V, Qt::ControlModifier);
    press(Qt::Key_Tab); // ends an edit still in progress
    QCOMPARE(grid->RowCount(), rowCount);
    for (qsizetype i = 0; i < pasted.size(); ++i)
        QCOMPARE(grid->Cells(1, startRow + static_cast<int>(i)), pasted.at(i));
    // The cursor ends on the last pasted row.
    QCOMPARE(grid->Row(), startRow + static_cast<int>(pasted.size()) - 1);
}

// The rows combine four ways text can come in with five texts. The twelve-line text is cut to ten
// and must raise a tip naming both counts.
void TableModesTest::pasteIntoEditorFollowsTableRules_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pasted");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QString>("tip");
    struct Text {
        const char *name;
        QString text;
        QStringList pasted;
        int rowCount;
        QString tip;
    };
    QString twelve;
    for (int i = 1; i <= 12; ++i)
        twelve += QString::number(i) + u'\n';
    const Text texts[] = {{"full stop", "1.5", {"1,5"}, 2, ""},
                          {"three-line column", "1.5\n2.5\r\n3.5", {"1,5", "2,5", "3,5"}, 4, ""},
                          {"reading and blank lines", "9\n\n\n", {"9"}, 2, ""},
                          {"tab-separated line", "9\t1.5", {"9"}, 2, ""},
                          {"twelve lines",
                           twelve,
                           {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
                           11,
                           "Вставлено 10 из 12 показаний: в таблице не больше 10."}};
    for (const char *path : {"Ctrl+V", "context menu", "drop", "input method"}) {
        for (const Text &t : texts) {
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(path, t.name)))
                << path << t.text << t.pasted << t.rowCount << t.tip;
        }
    }
}

// Whatever way a text comes into an open cell editor, it goes by the rules of Ctrl+V on the
// table.
void TableModesTest::pasteIntoEditorFollowsTableRules() {
    QFETCH(QString, path);
    QFETCH(QString, text);
    QFETCH(QStringList, pasted);
    QFETCH(int, rowCount);
    QFETCH(QString, tip);
    enterWorkingMode();
    // F2 opens the editor and Backspace leaves it empty. Every path therefore starts from an empty
    // edit in row 1.
    press(Qt::Key_F2);
    press(Qt::Key_Backspace);
    auto *editor = qobject_cast<QLineEdit *>(focused());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QString());
    QToolTip::hideText();

    if (path == "Ctrl+V") {
        QGuiApplication::clipboard()->setText(text);
        press(Qt::Key_V, Qt::ControlModifier);
    } else if (path == "context menu") {
        QGuiApplication::clipboard()->setText(text);
        const QPoint at = editor->rect().center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, editor->mapToGlobal(at));
        QApplication::sendEvent(editor, &menuEvent);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction *paste = nullptr;
        // The paste entry of the editor's standard context menu is found by its text.
        for (QAction *action : menu->actions()) {
            if (action->text().startsWith(QStringLiteral("&Paste")))
                paste = action;
        }
        QVERIFY(paste);
        paste->trigger();
        if (pasted.size() == 1)
            QCOMPARE(editor->text(), pasted.front());
        menu->close();
        // Without a window manager the menu took the activation; give it back, and with it
        // goes any tip, so the tip is seen on the other paths.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        tip.clear();
        QToolTip::hideText();
    } else if (path == "drop") {
        QMimeData mime;
        mime.setText(text);
        const QPoint at = editor->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(editor, &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(editor, &drop);
    } else {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(editor, &event);
    }

    // For one line the edit stays open and holds the converted reading. The context-menu path
    // checked this earlier, before the menu closed and the window was activated again.
    if (pasted.size() == 1 && path != "context menu") {
        // A single reading goes into the edit, which goes on.
        QVERIFY(grid->isEditing());
        QCOMPARE(editor->text(), pasted.front());
    }
    const auto shownTip = [] { return QToolTip::isVisible() ? QToolTip::text() : QString(); };
    if (tip.isEmpty()) {
        // When no tip is expected, pending events run first, so a late tip would still be caught.
        // An expected tip is waited for.
        QCoreApplication::processEvents();
        QCOMPARE(shownTip(), QString());
    } else {
        QTRY_COMPARE(shownTip(), tip);
    }
    // Refresh ends the edit, which applies a multi-line text. The rows then hold the pasted
    // readings and the cursor is on the last one.
    QTest::mouseClick(form->bbUpdate, Qt::LeftButton);
    QVERIFY(!grid->isEditing());
    QCOMPARE(grid->RowCount(), rowCount);
    QCOMPARE(column(1).mid(0, pasted.size()), pasted);
    QCOMPARE(grid->Row(), static_cast<int>(pasted.size()));
}

// Middle-click pastes the selection clipboard only where the platform has one. There the three
// lines fill rows 1–3. Elsewhere row 1 stays as emptied and RowCount stays 2.
void TableModesTest::middleClickPastesSelectionByTableRules() {
    enterWorkingMode();
    press(Qt::Key_F2);
    press(Qt::Key_Backspace);
    auto *editor = qobject_cast<QLineEdit *>(focused());
    QVERIFY(editor);
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("1.5\n2.5\n3.5"), QClipboard::Selection);
    QTest::mouseClick(editor, Qt::MiddleButton, {}, editor->rect().center());
    QTest::mouseClick(form->bbUpdate, Qt::LeftButton);
    if (clipboard->supportsSelection()) {
        QCOMPARE(grid->RowCount(), 4);
        QCOMPARE(column(1).mid(0, 3), QStringList({"1,5", "2,5", "3,5"}));
    } else {
        // No selection to paste on this platform: the cell is left as the user emptied it.
        QCOMPARE(grid->RowCount(), 2);
        QCOMPARE(grid->Cells(1, 1), QString());
    }
}

// An assistive tool sets the editor's text without any paste; the commit still pastes it.
void TableModesTest::assistiveInsertOfSeveralLinesIsPasted() {
    // The commit pastes and so moves the current cell, which closes the editor already.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("closeEditor")));
    // The inserted text has four lines. The second line's tab cuts it to its first field, 2,5, and
    // the trailing newline adds no reading.
    enterWorkingMode();
    press(Qt::Key_F2);
    press(Qt::Key_Backspace);
    QWidget *editor = focused();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(editor);
    QVERIFY(accessible && accessible->editableTextInterface());
    accessible->editableTextInterface()->insertText(0, QStringLiteral("1.5\n2.5\t7\n3.5\n"));
    QTest::mouseClick(form->bbUpdate, Qt::LeftButton);
    QVERIFY(!grid->isEditing());
    QCOMPARE(grid->RowCount(), 4);
    QCOMPARE(column(1).mid(0, 3), QStringList({"1,5", "2,5", "3,5"}));
}

// The same long reading arrives by Ctrl+V on the table or into an open cell editor.
void TableModesTest::longReadingKeptAndShownShort_data() {
    QTest::addColumn<bool>("intoEditor");
    QTest::newRow("pasted on the table") << false;
    QTest::newRow("pasted into the cell editor") << true;
}

// A reading of a megabyte, unreadable as a number: kept to the last character, in the cell and
// in its editor, while the box and the cell's description show only its beginning.
void TableModesTest::longReadingKeptAndShownShort() {
    QFETCH(bool, intoEditor);
    // That is 2^18 copies of four characters: 1 048 576 characters, unreadable because of the
    // repeated commas.
    const QString reading = QStringLiteral("12,5").repeated(1 << 18);
    enterWorkingMode();
    // In the editor the single line goes into the edit. Return commits it, 100 and 101 follow, and
    // the last Esc drops the empty row. Both paths end with three readings (RowCount 4).
    if (intoEditor) {
        press(Qt::Key_F2);
        QGuiApplication::clipboard()->setText(reading);
        press(Qt::Key_V, Qt::ControlModifier);
        press(Qt::Key_Return);
        QCOMPARE(grid->Cells(1, 1), reading);
        typeReadings({QStringLiteral("100")});
        type(QStringLiteral("101"));
        press(Qt::Key_Return);
        press(Qt::Key_Escape);
    } else {
        QGuiApplication::clipboard()->setText(reading + QStringLiteral("\n100\n101"));
        press(Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(grid->RowCount(), 4);
    QCOMPARE(grid->Cells(1, 1), reading);

    grid->setRow(1);
    press(Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(focused());
    QVERIFY(editor);
    QCOMPARE(editor->text(), reading);
    // The click commits the open edit, then calculates.
    QTest::mouseClick(form->bbResult, Qt::LeftButton);
    QVERIFY(!grid->isEditing());
    QCOMPARE(grid->Cells(1, 1), reading);
    // The error quotes only the first 60 characters, followed by an ellipsis.
    const QString shown = "'" + reading.left(60) + "…' - неверное дробное значение.";
    QCOMPARE(errors, QStringList{shown});
    errors.clear();

    // Drawn and described by its beginning, focused and not.
    QVERIFY(!grid->viewport()->grab().isNull());
    form->Proba->setFocus();
    QVERIFY(!grid->viewport()->grab().isNull());
    // The cell's accessible name is the reading's beginning plus an ellipsis, under 300
    // characters.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    QVERIFY(table && table->tableInterface());
    QAccessibleInterface *cell = table->tableInterface()->cellAt(0, 1);
    QVERIFY(cell);
    const QString described = cell->text(QAccessible::Name);
    QVERIFY2(described.size() < 300, qPrintable(QString::number(described.size())));
    QVERIFY(described.endsWith(u'…'));
    QVERIFY(reading.startsWith(described.chopped(1)));
}

// In demo mode Ctrl+V leaves every stored value as it was.
void TableModesTest::pasteIgnoredInDemoMode() {
    const QStringList values = column(1);
    QGuiApplication::clipboard()->setText(QStringLiteral("1\n2\n"));
    press(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(column(1), values);
}

// Shift+Down and Shift+Right select the 2×2 block from row 1. The copy separates columns with a
// tab and rows with a newline, with no newline at the end.
void TableModesTest::copyPutsSelectedCellsOnClipboard() {
    grid->setRow(1);
    press(Qt::Key_Down, Qt::ShiftModifier);
    press(Qt::Key_Right, Qt::ShiftModifier);
    QGuiApplication::clipboard()->clear();
    press(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), grid->Cells(1, 1) + "\t" + grid->Cells(2, 1) +
                                                       "\n" + grid->Cells(1, 2) + "\t" +
                                                       grid->Cells(2, 2));
}

// Row 0 stands for the last row. nextRow and nextCol are checked only when the table keeps focus.
// Tab runs through cells row by row and leaves at the ends: forward to Proba, back to ResList.
// With the help shown, focus goes to HelpRed. Ctrl+Tab leaves from any cell. In working mode, two
// readings make row 3 the last row.
void TableModesTest::tabLeavesTableAtItsEnds_data() {
    QTest::addColumn<bool>("working");
    QTest::addColumn<int>("row"); // 0: the last row
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed"); // typed into the cell first, leaving its editor open
    QTest::addColumn<bool>("help");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("target"); // the control that gets the focus
    QTest::addColumn<int>("nextRow");    // where the table's cursor goes when it keeps the focus
    QTest::addColumn<int>("nextCol");
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier,
              ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("Tab from the last row's last cell to Proba")
        << false << 0 << 2 << "" << false << Qt::Key_Tab << none << "Proba" << 0 << 0;
    QTest::newRow("Tab from the last row's value cell to its deviation")
        << false << 0 << 1 << "" << false << Qt::Key_Tab << none << "DatGrid" << 10 << 2;
    QTest::newRow("Tab inside: deviation cell to the next row")
        << false << 1 << 2 << "" << false << Qt::Key_Tab << none << "DatGrid" << 2 << 1;
    QTest::newRow("Shift+Tab from the first value cell to ResList")
        << false << 1 << 1 << "" << false << Qt::Key_Backtab << none << "ResList" << 0 << 0;
    QTest::newRow("Shift+Tab inside: to the row above")
        << false << 2 << 1 << "" << false << Qt::Key_Backtab << none << "DatGrid" << 1 << 2;
    QTest::newRow("Tab from the last cell to the help shown")
        << false << 0 << 2 << "" << true << Qt::Key_Tab << none << "HelpRed" << 0 << 0;
    // The commands the help locks take no focus, and the result list lies under it.
    QTest::newRow("Shift+Tab from the first value cell round to the help shown")
        << false << 1 << 1 << "" << true << Qt::Key_Backtab << none << "HelpRed" << 0 << 0;
    QTest::newRow("Ctrl+Tab from a middle cell")
        << false << 3 << 1 << "" << false << Qt::Key_Tab << ctrl << "Proba" << 0 << 0;
    QTest::newRow("Ctrl+Shift+Tab from a middle cell")
        << false << 3 << 2 << "" << false << Qt::Key_Tab << ctrlShift << "ResList" << 0 << 0;
    QTest::newRow("Ctrl+Shift+Backtab from a middle cell")
        << false << 3 << 2 << "" << false << Qt::Key_Backtab << ctrlShift << "ResList" << 0 << 0;
    QTest::newRow("working mode: Tab from the last cell's editor")
        << true << 0 << 2 << "12" << false << Qt::Key_Tab << none << "Proba" << 0 << 0;
    QTest::newRow("working mode: Shift+Tab from the first value cell's editor")
        << true << 1 << 1 << "9" << false << Qt::Key_Backtab << none << "ResList" << 0 << 0;
    QTest::newRow("working mode: Ctrl+Tab from a middle cell's editor")
        << true << 2 << 1 << "8" << false << Qt::Key_Tab << ctrl << "Proba" << 0 << 0;
    QTest::newRow("working mode: Tab in the last row's value cell's editor moves on")
        << true << 0 << 1 << "8" << false << Qt::Key_Tab << none << "DatGrid" << 3 << 2;
}

// The keyboard reaches every control: Tab runs through the cells as before, then on.
void TableModesTest::tabLeavesTableAtItsEnds() {
    QFETCH(bool, working);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(bool, help);
    QFETCH(Qt::Key, key);
    QFETCH(int, modifiers);
    QFETCH(QString, target);
    QFETCH(int, nextRow);
    QFETCH(int, nextCol);
    if (working) {
        enterWorkingMode();
        typeReadings({QStringLiteral("10"), QStringLiteral("11")});
    }
    if (help) {
        QTest::mouseClick(form->bbHelp, Qt::LeftButton);
        QVERIFY(form->HelpRed->isVisible());
    }
    // The model has no header row, so model row cellRow-1 is table row cellRow.
    const int cellRow = row == 0 ? grid->RowCount() - 1 : row;
    grid->setCurrentIndex(grid->model()->index(cellRow - 1, col));
    grid->setFocus();
    if (!typed.isEmpty()) {
        type(typed);
        QVERIFY(grid->isEditing());
    }
    QCOMPARE(grid->Row(), cellRow);

    press(key, Qt::KeyboardModifiers(modifiers));
    QVERIFY(focused());
    // Leaving by Tab commits the typed text first.
    if (!typed.isEmpty())
        QCOMPARE(grid->Cells(col, cellRow), typed);
    if (target == "DatGrid") {
        // The table or the editor it opened on the next cell.
        QVERIFY(focused() == grid || grid->isAncestorOf(focused()));
        QCOMPARE(grid->Row(), nextRow);
        QCOMPARE(grid->Col(), nextCol);
    } else {
        // Leaving the table ends the edit, moves no cursor and adds no row.
        QCOMPARE(focused()->objectName(), target);
        QVERIFY(!grid->isEditing());
        QCOMPARE(grid->Row(), cellRow);
        // Demo mode keeps 11 rows. Working mode keeps 4: two readings plus the current row.
        QCOMPARE(grid->RowCount(), working ? 4 : 11);
    }
}

// Each mode is tested with the table focused and with Proba focused.
void TableModesTest::selectedCellLook_data() {
    QTest::addColumn<bool>("workingMode");
    QTest::addColumn<bool>("tableFocused");
    QTest::newRow("demo mode, focused: standard highlight") << false << true;
    QTest::newRow("demo mode, unfocused: like any cell") << false << false;
    QTest::newRow("working mode, focused: standard highlight") << true << true;
    QTest::newRow("working mode, unfocused: highlight, normal text") << true << false;
}

void TableModesTest::selectedCellLook() {
    QFETCH(bool, workingMode);
    QFETCH(bool, tableFocused);
    if (workingMode)
        enterWorkingMode();
    // A fixed column width makes the cell rectangles the same whatever width the columns had
    // before.
    grid->setDefaultColWidth(80);
    grid->setRow(1);
    if (!tableFocused)
        form->Proba->setFocus();
    QCOMPARE(grid->isActiveControl(), tableFocused);

    const QImage image = grid->viewport()->grab().toImage();
    const QRect selected = grid->visualRect(grid->model()->index(0, 1));
    // The row number beside it, drawn the standard way with the table's font colour.
    const QRect other = grid->visualRect(grid->model()->index(0, 0));
    // The background is sampled 2 pixels inside the bottom-right corner, clear of grid lines and
    // the focus frame.
    const auto backgroundOf = [&](const QRect &cell) {
        return image.pixelColor(cell.right() - 2, cell.bottom() - 2);
    };
    // How far below the cell's top the text's ink starts.
    const auto inkTop = [&](const QRect &cell, const QColor &ink) {
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (image.pixelColor(x, y) == ink)
                    return y - cell.top();
        return -1;
    };
    // Colours whose summed RGB difference is under 16 count as equal.
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue()) <
               16;
    };

    const QPalette palette = grid->palette();
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor background = backgroundOf(selected);
    if (tableFocused) {
        QVERIFY2(near(background, highlight), qPrintable(background.name()));
        // The standard drawing, whatever colour the style gives the highlighted text: centred
        // as the row number beside it (not redrawn at the top), and readable on the highlight.
        // Ink is what stands out from the cell's ground; the cell's edges hold the focus frame.
        const auto inside = [](const QRect &cell) { return cell.adjusted(2, 2, -2, -2); };
        const auto inkStart = [&](const QRect &cell) {
            const QColor ground = backgroundOf(cell);
            const QRect area = inside(cell);
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (Contrast::ratio(image.pixelColor(x, y), ground) >= 3)
                        return y - cell.top();
            return -1;
        };
        // The selected text must start at the same height as the row number beside it. Its
        // strongest pixel must reach a contrast of at least 4.5 against the highlight.
        const int top = inkStart(selected);
        QVERIFY(top >= 0);
        QCOMPARE(top, inkStart(other));
        double strongest = 1;
        const QRect area = inside(selected);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                strongest =
                    std::max(strongest, Contrast::ratio(image.pixelColor(x, y), background));
        QVERIFY2(strongest >= 4.5, qPrintable(QString::number(strongest)));
    } else {
        // Unfocused, the cell keeps the highlight in working mode but takes the table's own colour
        // in demo mode. The text is drawn in the font colour from 2 pixels below the top, above
        // the row number's centred text.
        QCOMPARE(background, workingMode ? highlight : grid->Color());
        // Drawn at the cell's top plus 2, above where the standard drawing centres the text.
        const int top = inkTop(selected, grid->FontColor());
        QVERIFY(top >= 2);
        QVERIFY2(top < inkTop(other, grid->FontColor()), qPrintable(QString::number(top)));
    }
}

// QTEST_MAIN creates the QApplication that the form's widgets need.
QTEST_MAIN(TableModesTest)
#include "tst_tablemodes.moc"
