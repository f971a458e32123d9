// The work's indirect quantities in the window, through the real widgets: the density
// ρ = 4·m/(π·D²·h) beside what the command line prints for the same inputs; formulas typed
// with errors, the message and the marked character, then mended; a quantity changed under
// the formula; the fields' names, descriptions, announcements and Tab order. Then in the
// window's panel «Работа»: the indirect quantities listed after the others, one chosen and
// edited there, following the table and «Итог», added, deleted and kept in the work.

#include "calc/WorkFile.h"
#include "support/AccessibilityEvents.h"
#include "support/ErrorRecorder.h"
#include "support/ProgramRun.h"
#include "support/QuestionRecorder.h"
#include "support/WorkFixtures.h"
#include "table/MeasurementGrid.h"
#include "widgets/Announcer.h"
#include "window/IndirectEditor.h"
#include "window/ItogPanel.h"
#include "window/UInaccur.h"
#include "window/WorkPanel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

using namespace WorkFixture;

namespace {

// The formula used throughout: its names D, h and m are the quantities densityWork builds, so it
// reads without a problem, and ρ is a new name that belongs to none of them.
const QString Density = QStringLiteral("ρ = 4*m/(π*D^2*h)");

// D and h read five times with their instruments' errors, or given as the command line takes
// them; m given on the balance's scale.
Work densityWork(bool measuredLengths) {
    Work work;
    // The final lines checked below end with "p = 0,95", the probability the command line is also
    // given at its --probability option.
    work.probabilityItem = 1;
    if (measuredLengths) {
        // D is quantity 0 and h quantity 1; the tests reach them by these indices, as they reach m
        // at index 2.
        work.quantities << measured(u"D"_s, QStringLiteral("мм"),
                                    {u"12,31"_s, u"12,35"_s, u"12,29"_s, u"12,33"_s, u"12,30"_s},
                                    direct(u"0,01"_s))
                        << measured(u"h"_s, QStringLiteral("мм"),
                                    {u"30,10"_s, u"30,15"_s, u"30,12"_s, u"30,11"_s, u"30,12"_s},
                                    direct(u"0,05"_s));
    } else {
        // The given values are the means of the readings above: D
        // (12,31+12,35+12,29+12,33+12,30)/5 = 12,316, shown as 12,32; h 150,60/5 = 30,12. They are
        // the same numbers the command line is given at --value.
        work.quantities << given(u"D"_s, u"мм"_s, u"12,32"_s, u"0,04"_s)
                        << given(u"h"_s, u"мм"_s, u"30,12"_s, u"0,05"_s);
    }
    work.quantities << given(u"m"_s, u"г"_s, u"52,3"_s, u"0,1"_s);
    // The only indirect quantity, index 0 in work.indirect; the panel lists it after the three
    // others, as row 3.
    work.indirect << IndirectQuantity{Density, u"г/мм³"_s};
    return work;
}

// The program is started with the environment withoutDisplay gives; the Run holds what it printed,
// its error text and its exit code, as the tests read them.
Run runProgram(const QStringList &arguments) {
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    process.start(QStringLiteral(MIRELO_PROGRAM), arguments);
    return finishRun(process);
}

// The columns of a line edit's picture that hold the problem's red mark.
QList<int> redColumns(QLineEdit *edit) {
    // A column is added once, at its first strongly red pixel (red above 180, green and blue below
    // 90), so the list rises from left to right; a mark over x 40..47 gives eight entries.
    const QImage picture = edit->grab().toImage();
    QList<int> columns;
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            const QColor c = picture.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) {
                columns << x;
                break;
            }
        }
    }
    return columns;
}

// The columns of a line edit's picture that hold its text's dark strokes.
int darkColumns(QLineEdit *edit) {
    const QImage picture = edit->grab().toImage();
    int columns = 0;
    // Four pixels are left out at each edge so the field's frame is not taken for text; each
    // column with a pixel darker than lightness 100 counts once.
    for (int x = 4; x < picture.width() - 4; ++x) {
        for (int y = 4; y < picture.height() - 4; ++y) {
            if (picture.pixelColor(x, y).lightness() < 100) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

} // namespace

// Each test gets a fresh lone IndirectEditor from init; the window tests close it and put a
// TMainForm with its panel «Работа» in its place through openWindow.
class IndirectPanelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showsWhatTheCommandLinePrints_data();
    void showsWhatTheCommandLinePrints();
    void formulaProblems_data();
    void formulaProblems();
    void typedWithAnErrorAndMended();
    void problemIsMarkedInTheField();
    void followsAQuantityChangedUnderIt();
    void keepsTheCursorWhenTheWorkChanges();
    void noQuantityTakesNoInput();
    void fieldsAreNamedAndDescribeTheResult();
    void announcesTheFinalLine();
    void tabOrder();
    void listedAndChosenInThePanel();
    void followsTheTableAndItogInTheWindow();
    void typedAddedAndDeletedInTheWindow();

private:
    void type(QLineEdit *edit, const QString &text);
    QStringList announcements() const;
    // The window with `work` and its panel «Работа» open, in place of the lone editor.
    void openWindow(const Work &work);
    // The panel's list as "name | unit | line" a row.
    QStringList rows() const;
    void clickRow(int row);
    void click(QAction *command);
    IndirectEditor *panelEditor() const { return form->WorkPnl->IndirectEdit; }

    // Made once for the whole run; its events are cleared in init and inside tests, so
    // announcements() sees only what happened since.
    std::unique_ptr<AccessibilityEvents> accessibility;
    // Made again for every test; cleanup fails the test if it recorded any text.
    std::unique_ptr<ErrorRecorder> errors;
    std::unique_ptr<IndirectEditor> editor;
    // Exists only while the window is open; the answers queued in it are given, in order, to the
    // questions a deletion asks.
    std::unique_ptr<QuestionRecorder> questions;
    std::unique_ptr<TMainForm> form;
};

void IndirectPanelTest::initTestCase() {
    accessibility = std::make_unique<AccessibilityEvents>();
}

void IndirectPanelTest::init() {
    errors = std::make_unique<ErrorRecorder>();
    editor = std::make_unique<IndirectEditor>();
    editor->resize(600, 300);
    editor->show();
    // The editor must be exposed and active, or the key clicks and focus checks would not reach
    // its fields.
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor.get()));
    // Showing the editor may already have raised events; they are cleared so no test counts them.
    AccessibilityEvents::events().clear();
}

void IndirectPanelTest::cleanup() {
    // The widgets are destroyed before the recorded errors are compared, so anything recorded
    // while they close still fails the test.
    editor.reset();
    form.reset();
    questions.reset();
    QCOMPARE(errors->texts, QStringList());
    errors.reset();
}

// Types as a keyboard does, one character a key, after the field's text is selected and
// deleted; keyClicks would send Latin-1 alone.
void IndirectPanelTest::type(QLineEdit *edit, const QString &text) {
    // Ctrl+A selects the whole text and Delete removes it, so the field starts empty whatever it
    // held.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    // Each character is its own key event with no key code and the character as text, so ρ, π and
    // ³ arrive too; the field passes through every prefix of the text, each one a separate edit.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), {});
}

QStringList IndirectPanelTest::announcements() const {
    QStringList said;
    for (const AccessibilityEvents::Event &event : AccessibilityEvents::events()) {
        // Only an Announcer being shown counts as something said, and the event's name is the text
        // said.
        if (event.type == QAccessible::ObjectShow && qobject_cast<Announcer *>(event.object))
            said << event.name;
    }
    return said;
}

void IndirectPanelTest::showsWhatTheCommandLinePrints_data() {
    QTest::addColumn<bool>("measuredLengths");
    QTest::newRow("D, h given") << false;
    QTest::newRow("D, h measured with their instruments") << true;
}

void IndirectPanelTest::showsWhatTheCommandLinePrints() {
    QFETCH(bool, measuredLengths);
    // With lengths measured, the same command-line comparison is made only through the saved file,
    // since the command line's --value takes a value and its error, not readings.
    Work work = densityWork(measuredLengths);
    // The command line's values carry no unit.
    if (!measuredLengths) {
        for (Quantity &quantity : work.quantities)
            quantity.unit.clear();
    }
    // The formula is cleared so that it reaches the editor by typing, as a user would enter it.
    work.indirect.first().formula.clear();
    // The second argument chooses the indirect quantity by its index in work.indirect.
    editor->setWork(work, 0);
    type(editor->edFormula, Density);
    type(editor->edIndirectUnit, u"г/мм³"_s);
    QVERIFY(!editor->problem());
    const QString line = editor->lbIndirectFinal->text();
    // The line has the form "ρ = (…) г/мм³;  ε = … %;  p = 0,95", with two spaces after each
    // semicolon.
    QVERIFY2(line.startsWith(u"ρ = ("_s) && line.contains(u" г/мм³;  ε = "_s) &&
                 line.endsWith(u" %;  p = 0,95"_s),
             qPrintable(line));

    // The work file as saved, through the command line's list of works.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"density.mirelo"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The work is saved with the editor's quantity, the formula and unit as typed, in place of the
    // cleared one.
    work.indirect.first() = editor->quantity();
    QVERIFY(file.write(WorkToJson(work)) > 0);
    file.close();
    // With --calc the program reads the work file, and the last non-empty line it prints is the
    // indirect quantity's final line.
    const Run listed = runProgram({u"--calc"_s, path});
    QCOMPARE(listed.err, QString());
    QCOMPARE(listed.exitCode, 0);
    QCOMPARE(listed.out.split(u'\n', Qt::SkipEmptyParts).last(), line);

    if (measuredLengths)
        return;
    // The values in the work's order, which the solution follows.
    const Run printed =
        runProgram({u"--indirect"_s, Density, u"--value"_s, u"D = 12,32 ± 0,04"_s, u"--value"_s,
                    u"h = 30,12 ± 0,05"_s, u"--value"_s, u"m = 52,3 ± 0,1"_s, u"--unit"_s,
                    u"г/мм³"_s, u"--probability"_s, u"0,95"_s});
    QCOMPARE(printed.err, QString());
    QCOMPARE(printed.exitCode, 0);
    // Line by line, so that a difference names its line.
    const QString shown = line + u"\nРешение:\n"_s + editor->IndirectSolution->toPlainText();
    // chopped(1) drops the final newline, which the next line requires, so that splitting gives no
    // empty last line.
    QCOMPARE(shown.split(u'\n'), printed.out.chopped(1).split(u'\n'));
    QVERIFY(printed.out.endsWith(u'\n'));
}

void IndirectPanelTest::formulaProblems_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("position");
    // Positions count from 1: in "ρ = 4*m/(π*d^2*h)", ρ is 1, m is 7, π is 10 and d is 12.
    QTest::newRow("unknown name") << u"ρ = 4*m/(π*d^2*h)"_s
                                  << u"Формула: неизвестная величина «d» (символ 12)"_s << 12;
    QTest::newRow("parenthesis missing at the end")
        << u"ρ = 4*m/(π*D^2*h"_s << u"Формула: не хватает «)» (символ 17)"_s << 17;
    QTest::newRow("sign missing") << u"ρ = 4 m"_s
                                  << u"Формула: не хватает знака действия (символ 7)"_s << 7;
    QTest::newRow("computed quantity named as a measured one")
        << u"m = 4*D"_s << u"Формула: имя «m» уже носит величина работы (символ 1)"_s << 1;
    // A single space is placed at 2, again one past the end of the text.
    QTest::newRow("nothing but a space") << u" "_s << u"Формула: пустая строка (символ 2)"_s << 2;
}

void IndirectPanelTest::formulaProblems() {
    QFETCH(QString, formula);
    QFETCH(QString, message);
    QFETCH(int, position);
    // The lengths are given values, so every problem here comes from the formula and none from the
    // quantities.
    editor->setWork(densityWork(false), 0);
    type(editor->edFormula, formula);
    QVERIFY(editor->problem());
    QCOMPARE(editor->problem()->message, message);
    QCOMPARE(editor->problem()->position, position);
    QCOMPARE(editor->lbFormulaProblem->text(), message);
    QVERIFY(editor->lbFormulaProblem->isVisible());
    QCOMPARE(editor->lbIndirectFinal->text(), QString());
    QCOMPARE(editor->IndirectSolution->toPlainText(), QString());
    // The mark leaves the text and the cursor as typed.
    QCOMPARE(editor->edFormula->text(), formula);
    // Typing ends with the cursor after the last character; marking the problem must not move it.
    QCOMPARE(editor->edFormula->cursorPosition(), formula.size());
}

void IndirectPanelTest::typedWithAnErrorAndMended() {
    QSignalSpy edits(editor.get(), &IndirectEditor::edited);
    editor->setWork(densityWork(false), 0);
    // setWork alone is not an edit; only typing emits edited.
    QCOMPARE(edits.count(), 0);
    const QString wrong = u"ρ = 4*m/(π*d^2*h)"_s;
    type(editor->edFormula, wrong);
    QCOMPARE(editor->lbFormulaProblem->text(), u"Формула: неизвестная величина «d» (символ 12)"_s);
    // A formula with a problem is still kept in the quantity as typed, so that nothing the user
    // typed is lost.
    QCOMPARE(editor->quantity().formula, wrong);
    QVERIFY(edits.count() > 0);

    // Mended with the keys: the letter after the cursor deleted, the right one typed.
    QLineEdit *edit = editor->edFormula;
    QTest::keyClick(edit, Qt::Key_Home);
    // Home and eleven steps right put the cursor before the 12th character, the "d" the message
    // names; Delete removes it.
    for (int i = 0; i < 11; ++i)
        QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, 'D');
    QCOMPARE(edit->text(), Density);
    QVERIFY(!editor->problem());
    QVERIFY(editor->lbFormulaProblem->isHidden());
    QVERIFY(editor->result().reached);
    QCOMPARE(editor->lbIndirectFinal->text(), editor->result().finalLine);
    // The solution text carries a line for ln ρ, so a result has been worked out in full.
    QVERIFY(editor->IndirectSolution->toPlainText().contains(u"ln ρ = "_s));
    QCOMPARE(editor->quantity().formula, Density);
}

void IndirectPanelTest::problemIsMarkedInTheField() {
    editor->setWork(densityWork(false), 0);
    QLineEdit *edit = editor->edFormula;
    type(edit, Density);
    // The text caret alone is a column or two.
    if (darkColumns(edit) < 10)
        QSKIP("this platform draws no text (Qt's offscreen platform for Windows has no font)");
    QVERIFY(redColumns(edit).isEmpty());
    const QString wrong = u"ρ = 4*m/(π*d^2*h)"_s;
    type(edit, wrong);
    // The red mark lies under the 12th character and nowhere else.
    edit->setCursorPosition(11);
    const int left = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    edit->setCursorPosition(12);
    const int right = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    // The cursor goes back to the end of the text, where the typing left it, before the picture is
    // taken.
    edit->setCursorPosition(wrong.size());
    const QList<int> red = redColumns(edit);
    QVERIFY2(!red.isEmpty(), "no character is marked");
    QVERIFY2(red.first() >= left - 1 && red.last() <= right + 1,
             qPrintable(u"marked %1..%2, the character %3..%4"_s.arg(red.first())
                            .arg(red.last())
                            .arg(left)
                            .arg(right)));
    // Mended, the mark is gone.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, 'D');
    QCOMPARE(edit->text(), Density);
    QVERIFY(redColumns(edit).isEmpty());
}

void IndirectPanelTest::followsAQuantityChangedUnderIt() {
    Work work = densityWork(true);
    editor->setWork(work, 0);
    const QString before = editor->lbIndirectFinal->text();
    QVERIFY(editor->result().reached);
    QSignalSpy lines(editor.get(), &IndirectEditor::finalLineChanged);
    QSignalSpy edits(editor.get(), &IndirectEditor::edited);

    // The mass rises from 52,3 to 60,1; the final line must change once and equal the one worked
    // out from the work itself.
    work.quantities[2].value = u"60,1"_s;
    editor->setWork(work, 0);
    const QString heavier = editor->lbIndirectFinal->text();
    QVERIFY(heavier != before);
    QCOMPARE(heavier, IndirectResultOf(work, work.indirect.first()).finalLine);
    QCOMPARE(lines.count(), 1);

    // The third reading of D can no longer be read as a number: no result is reached, the line
    // names D as what stops it, and there is no formula problem, since the formula is unchanged.
    work.quantities[0].readings[2] = u"12,2x"_s;
    editor->setWork(work, 0);
    QVERIFY(!editor->result().reached);
    QVERIFY2(editor->lbIndirectFinal->text().startsWith(u"D: "_s),
             qPrintable(editor->lbIndirectFinal->text()));
    QCOMPARE(editor->IndirectSolution->toPlainText(), QString());
    QVERIFY(!editor->problem());

    work.quantities[0].readings[2] = u"12,29"_s;
    work.quantities[2].value = u"52,3"_s;
    // With the reading and the mass restored, the line is again the first one.
    editor->setWork(work, 0);
    QCOMPARE(editor->lbIndirectFinal->text(), before);
    // None of it was the user's edit of the formula.
    QCOMPARE(edits.count(), 0);
}

void IndirectPanelTest::keepsTheCursorWhenTheWorkChanges() {
    Work work = densityWork(false);
    editor->setWork(work, 0);
    editor->edFormula->setFocus();
    // setWork with an unchanged formula must leave the text and the cursor where the user had
    // them.
    editor->edFormula->setCursorPosition(5);
    work.quantities[2].value = u"60"_s;
    editor->setWork(work, 0);
    QCOMPARE(editor->edFormula->cursorPosition(), 5);
    QCOMPARE(editor->edFormula->text(), Density);
}

void IndirectPanelTest::noQuantityTakesNoInput() {
    editor->setWork(densityWork(false), 0);
    // Index 1 lies past the work's only indirect quantity, so the editor holds none: index() is
    // -1, and its fields are empty and disabled.
    editor->setWork(densityWork(false), 1);
    QCOMPARE(editor->index(), -1);
    QVERIFY(!editor->edFormula->isEnabled());
    QVERIFY(!editor->edIndirectUnit->isEnabled());
    QCOMPARE(editor->edFormula->text(), QString());
    QCOMPARE(editor->lbIndirectFinal->text(), QString());
    QVERIFY(editor->lbFormulaProblem->isHidden());
}

void IndirectPanelTest::fieldsAreNamedAndDescribeTheResult() {
    QCOMPARE(editor->edFormula->accessibleName(), u"Формула"_s);
    QCOMPARE(editor->edIndirectUnit->accessibleName(), u"Единица измерения косвенной величины"_s);
    QCOMPARE(editor->IndirectSolution->accessibleName(), u"Решение"_s);
    QCOMPARE(editor->lbIndirectFinal->accessibleDescription(), u"Окончательный результат"_s);
    editor->setWork(densityWork(false), 0);
    type(editor->edFormula, u"ρ = 4*m/(π*d^2*h)"_s);
    const QString problem = u"Формула: неизвестная величина «d» (символ 12)"_s;
    // statement() gives the problem while there is one, and the formula and unit fields both carry
    // it as their description.
    QCOMPARE(editor->statement(), problem);
    QCOMPARE(editor->edFormula->accessibleDescription(), problem);
    QCOMPARE(editor->edIndirectUnit->accessibleDescription(), problem);
    type(editor->edFormula, Density);
    const QString said = u"Окончательный результат: "_s + editor->lbIndirectFinal->text();
    // Once the formula is mended, the description becomes the final line, behind the same prefix
    // the announcement uses.
    QCOMPARE(editor->edFormula->accessibleDescription(), said);
    // The screen reader reads a label's text as its name.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(editor->lbIndirectFinal);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Name), editor->lbIndirectFinal->text());
}

void IndirectPanelTest::announcesTheFinalLine() {
    editor->setWork(densityWork(false), 0);
    // setWork announces the final line once, with its prefix.
    QCOMPARE(announcements(),
             QStringList(u"Окончательный результат: "_s + editor->lbIndirectFinal->text()));
    AccessibilityEvents::events().clear();
    // A formula being typed has a new problem at nearly every key: none is announced, only
    // the results of the formulas that read on the way, or what stops them.
    type(editor->edFormula, u"ρ = 4*m/(π*d^2*h)"_s);
    QVERIFY(!announcements().isEmpty());
    for (const QString &said : announcements())
        QVERIFY2(!said.startsWith(u"Формула:"_s), qPrintable(said));
    AccessibilityEvents::events().clear();
    type(editor->edFormula, Density);
    QCOMPARE(announcements().last(),
             u"Окончательный результат: "_s + editor->lbIndirectFinal->text());
    // Hidden, it computes when shown again and says nothing.
    editor->hide();
    // setWork is made while the editor is hidden; the result is worked out when it is shown again,
    // and showing it announces nothing.
    Work work = densityWork(false);
    work.quantities[2].value = u"60"_s;
    editor->setWork(work, 0);
    AccessibilityEvents::events().clear();
    editor->show();
    QVERIFY(announcements().isEmpty());
    QCOMPARE(editor->lbIndirectFinal->text(),
             IndirectResultOf(work, work.indirect.first()).finalLine);
}

void IndirectPanelTest::tabOrder() {
    editor->setWork(densityWork(false), 0);
    editor->edFormula->setFocus();
    QCOMPARE(QApplication::focusWidget(), editor->edFormula);
    // Tab takes the focus from the formula to the unit, then to the solution, and from there back
    // to the formula.
    QTest::keyClick(editor->edFormula, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), editor->edIndirectUnit);
    QTest::keyClick(editor->edIndirectUnit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), editor->IndirectSolution);
    QTest::keyClick(editor->IndirectSolution, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), editor->edFormula);
}

void IndirectPanelTest::openWindow(const Work &work) {
    // The lone editor is closed first, so that only the window is active and takes the keys.
    editor.reset();
    // The recorder exists before the window, so it can answer any question the window asks.
    questions = std::make_unique<QuestionRecorder>();
    form = std::make_unique<TMainForm>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->setWork(work);
    // The button bbWork opens the panel «Работа».
    QTest::mouseClick(form->bbWork, Qt::LeftButton);
    QVERIFY(form->WorkPnl->isVisible());
}

QStringList IndirectPanelTest::rows() const {
    QStringList texts;
    const QAbstractItemModel *model = form->WorkPnl->QuantityList->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        // An indirect row reads "ρ | г/мм³ | final line"; while its formula has a problem, the row
        // shows the formula, an empty unit and the problem instead.
        texts << cells.join(u" | "_s);
    }
    return texts;
}

void IndirectPanelTest::clickRow(int row) {
    QTreeView *list = form->WorkPnl->QuantityList;
    // The click lands at the centre of the row's first cell; a row not drawn gives an invalid
    // rectangle and fails the test.
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    QVERIFY(cell.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

void IndirectPanelTest::click(QAction *command) {
    // Commands are reached through the tool buttons that carry them, as a mouse would reach them;
    // a command with no button fails the test.
    for (auto *button : form->WorkPnl->findChildren<QToolButton *>()) {
        if (button->defaultAction() == command) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    QFAIL("no button for the command");
}

void IndirectPanelTest::listedAndChosenInThePanel() {
    const Work work = densityWork(true);
    openWindow(work);
    const QString line = IndirectResultOf(work, work.indirect.first()).finalLine;
    // Three measured or given quantities, then ρ last.
    QCOMPARE(rows().size(), 4);
    QCOMPARE(rows().last(), u"ρ | г/мм³ | "_s + line);
    QVERIFY(panelEditor()->isHidden());
    clickRow(3);
    QVERIFY(panelEditor()->isVisible());
    // While an indirect quantity is chosen, the panel shows its editor and hides the value field.
    QVERIFY(!form->WorkPnl->edValue->isVisible());
    QCOMPARE(form->WorkPnl->currentIndirect(), 0);
    QCOMPARE(panelEditor()->edFormula->text(), Density);
    QCOMPARE(panelEditor()->edIndirectUnit->text(), u"г/мм³"_s);
    QCOMPARE(panelEditor()->lbIndirectFinal->text(), line);
    QVERIFY(!panelEditor()->IndirectSolution->toPlainText().isEmpty());
    // The table and «Итог» still edit the quantity they did.
    QCOMPARE(form->currentQuantity(), 0);
    // Back to a measured quantity with the keys.
    QTest::keyClick(form->WorkPnl->QuantityList, Qt::Key_Up);
    QVERIFY(panelEditor()->isHidden());
    QCOMPARE(form->WorkPnl->currentIndirect(), -1);
    QCOMPARE(form->currentQuantity(), 2);
    // Another work opened: its first quantity is the current one, no indirect one is chosen.
    clickRow(3);
    QCOMPARE(form->WorkPnl->currentIndirect(), 0);
    // Opening another work drops the chosen indirect quantity and selects row 0.
    form->setWork(densityWork(false));
    QCOMPARE(form->WorkPnl->currentIndirect(), -1);
    QVERIFY(panelEditor()->isHidden());
    QVERIFY(form->WorkPnl->QuantityList->selectionModel()->isRowSelected(0, QModelIndex()));
}

void IndirectPanelTest::followsTheTableAndItogInTheWindow() {
    openWindow(densityWork(true));
    clickRow(3);
    const QString before = panelEditor()->lbIndirectFinal->text();
    // The line worked out afresh from the window's current work, which the panel must show after
    // every change.
    const auto shownNow = [this] {
        const Work work = form->CurrentWork();
        return IndirectResultOf(work, work.indirect.first()).finalLine;
    };

    // A sixth reading of D typed into the table while the panel is open.
    form->DatGrid->setFocus();
    // Return, then the characters of "12,80" sent to the focused widget, then submitEdit, give D a
    // sixth reading; the characters are plain Latin-1, so keyClick can send them.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    for (const QChar ch : u"12,80"_s)
        QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    form->DatGrid->submitEdit();
    QCOMPARE(form->CurrentWork().quantities.first().readings.size(), 6);
    const QString afterReading = panelEditor()->lbIndirectFinal->text();
    // A sixth reading of 12,80, far from the other five, changes ρ's line in the editor and in the
    // panel's list.
    QVERIFY(afterReading != before);
    QCOMPARE(afterReading, shownNow());
    QCOMPARE(rows().last(), u"ρ | г/мм³ | "_s + afterReading);

    // D's instrument error typed in «Итог», then back to the panel.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    type(form->ItogPnl->edInstrument, u"0,5"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    QVERIFY(panelEditor()->isVisible());
    QVERIFY(panelEditor()->lbIndirectFinal->text() != afterReading);
    QCOMPARE(panelEditor()->lbIndirectFinal->text(), shownNow());
}

void IndirectPanelTest::typedAddedAndDeletedInTheWindow() {
    Work work = densityWork(true);
    // The work starts with no indirect quantity, so the panel lists only three rows.
    work.indirect.clear();
    openWindow(work);
    QCOMPARE(rows().size(), 3);
    click(form->WorkPnl->NewIndirect);
    QCOMPARE(rows().size(), 4);
    // A new indirect quantity is chosen at once, with the focus in its formula field.
    QCOMPARE(form->WorkPnl->currentIndirect(), 0);
    QCOMPARE(QApplication::focusWidget(), panelEditor()->edFormula);

    const QString wrong = u"ρ = 4*m/(π*d^2*h)"_s;
    // The characters go to whichever widget has the focus, as real keys would, so the check on the
    // focus above matters.
    for (const QChar ch : wrong)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch),
                            {});
    const QString problem = u"Формула: неизвестная величина «d» (символ 12)"_s;
    QCOMPARE(panelEditor()->lbFormulaProblem->text(), problem);
    // The row shows the formula with an empty unit and the problem, since the quantity has neither
    // a name nor a result yet.
    QCOMPARE(rows().last(), wrong + u" |  | "_s + problem);
    // Mended: the cursor back behind "d", the letter rubbed out and retyped.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(panelEditor()->edFormula, Qt::Key_Left);
    QTest::keyClick(panelEditor()->edFormula, Qt::Key_Backspace);
    QTest::keyClick(panelEditor()->edFormula, 'D');
    QTest::keyClick(panelEditor()->edFormula, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), panelEditor()->edIndirectUnit);
    for (const QChar ch : u"г/мм³"_s)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch),
                            {});
    QVERIFY(panelEditor()->lbFormulaProblem->isHidden());
    const Work edited = form->CurrentWork();
    QCOMPARE(edited.indirect.size(), 1);
    QCOMPARE(edited.indirect.first().formula, Density);
    QCOMPARE(edited.indirect.first().unit, u"г/мм³"_s);
    QCOMPARE(rows().last(), u"ρ | г/мм³ | "_s + panelEditor()->lbIndirectFinal->text());
    // The data is that of densityWork(true), so the line must be the one worked out for it.
    QCOMPARE(panelEditor()->lbIndirectFinal->text(),
             IndirectResultOf(densityWork(true), densityWork(true).indirect.first()).finalLine);
    // Kept in the work file.
    const Work read = WorkFromJson(WorkToJson(edited), u"density.mirelo"_s);
    QCOMPARE(read.indirect.size(), 1);
    QCOMPARE(read.indirect.first().formula, Density);
    QCOMPARE(read.indirect.first().unit, u"г/мм³"_s);

    // The first deletion is cancelled and changes nothing; the second is confirmed. Both ask the
    // same question.
    questions->answers << u"Отмена"_s;
    click(form->WorkPnl->DeleteQuantity);
    QCOMPARE(form->CurrentWork().indirect.size(), 1);
    questions->answers << u"Удалить"_s;
    click(form->WorkPnl->DeleteQuantity);
    QCOMPARE(questions->texts, QStringList(2, u"Удалить величину «ρ»?"_s));
    QCOMPARE(form->CurrentWork().indirect.size(), 0);
    // Deleting the indirect quantity leaves the three others as they were.
    QCOMPARE(form->CurrentWork().quantities.size(), 3);
    QCOMPARE(rows().size(), 3);
    QVERIFY(panelEditor()->isHidden());
}

QTEST_MAIN(IndirectPanelTest)
#include "tst_indirectpanel.moc"
