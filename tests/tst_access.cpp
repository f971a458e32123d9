// The window from the keyboard alone and through assistive technology: the command keys,
// what a screen reader is told (roles, key bindings, row headers, change events), Qt's own
// texts in Russian, and a smallest window that still shows every command.

#include "support/AccessibilityEvents.h"
#include "support/ErrorRecorder.h"
#include "support/Fixtures.h"
#include "support/QuestionRecorder.h"
#include "support/UrlRecorder.h"
#include "table/MeasurementGrid.h"
#include "widgets/LinkLabel.h"
#include "widgets/Translations.h"
#include "widgets/ValueList.h"
#include "window/UInaccur.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Collects each action's text in menu order, mnemonic ampersands included;
// standardMenusSpeakRussian strips them before it matches.
QStringList actionTexts(QMenu *menu) {
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    return texts;
}

} // namespace

// Each case runs on a new main window that init shows and makes active and that cleanup destroys.
// The Russian Qt translation and the accessibility recorder are set up once in initTestCase and
// last for the whole program.
class AccessTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandKeys_data();
    void commandKeys();
    void commandKeysAreAnnounced_data();
    void commandKeysAreAnnounced();
    void lockedCommandIgnoresItsKey();
    void windowIsAFrame();
    void linkIsALinkThatCanBePressed();
    void resultsAreReadWithTheirKeys();
    void calculationAnnouncesItsResults();
    void cellEditorNamesItsRow();
    void standardMenusSpeakRussian_data();
    void standardMenusSpeakRussian();
    void smallestWindowShowsEveryCommand();

private:
    void enterReadings(const QStringList &readings);

    std::unique_ptr<AccessibilityEvents> accessibility;
    std::unique_ptr<ErrorRecorder> errors;
    // cleanup resets form before errors, so the window is destroyed while the error recorder still
    // exists.
    std::unique_ptr<TMainForm> form;
};

void AccessTest::initTestCase() {
    // standardMenusSpeakRussian depends on this: without the translation, the standard context
    // menus offer English texts such as Paste.
    QVERIFY(InstallRussianQtTranslation(qApp));
    accessibility = std::make_unique<AccessibilityEvents>();
}

void AccessTest::init() {
    errors = std::make_unique<ErrorRecorder>();
    form = std::make_unique<TMainForm>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Qt fires window shortcuts only while their window is active, so the command-key cases need
    // an active window.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Events caused by showing and activating the window are dropped, so each case sees only the
    // events its own steps cause.
    AccessibilityEvents::events().clear();
}

void AccessTest::cleanup() {
    form.reset();
    errors.reset();
}

void AccessTest::enterReadings(const QStringList &readings) {
    // Rows 1 to n of column 1 take the readings and row 0 is skipped, so three readings need four
    // rows.
    QTest::mouseClick(form->demoCheck, Qt::LeftButton);
    form->DatGrid->setRowCount(static_cast<int>(readings.size()) + 1);
    for (int r = 1; r <= readings.size(); ++r)
        form->DatGrid->setCells(1, r, readings.at(r - 1));
}

void AccessTest::commandKeys_data() {
    // modifiers is stored as an int and turned back into Qt::KeyboardModifiers at the click;
    // effect names the check that commandKeys runs.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("effect");
    QTest::newRow("F9 calculates") << int(Qt::Key_F9) << 0 << "calculated";
    QTest::newRow("Ctrl+Return calculates")
        << int(Qt::Key_Return) << int(Qt::ControlModifier) << "calculated";
    QTest::newRow("F5 refreshes") << int(Qt::Key_F5) << 0 << "refreshed";
    QTest::newRow("F1 opens the help") << int(Qt::Key_F1) << 0 << "help";
    QTest::newRow("Shift+F1 opens the about text")
        << int(Qt::Key_F1) << int(Qt::ShiftModifier) << "about";
    QTest::newRow("Ctrl+Q closes") << int(Qt::Key_Q) << int(Qt::ControlModifier) << "closed";
}

void AccessTest::commandKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, effect);
    // The readings typed are a change of the work: closing asks first.
    QuestionRecorder questions;
    // The answer is matched by button text. It lets the close go on without saving; the other rows
    // never use it.
    questions.answers = QStringList{u"Не сохранять"_s};
    enterReadings({"1,5", "1,6", "1,7"});
    // F5 can only be seen to clear something if a result is already there, so this row calculates
    // with F9 first and waits for the caption.
    if (effect == u"refreshed") {
        QTest::keyClick(form->DatGrid, Qt::Key_F9);
        QTRY_VERIFY(!form->LbResult->text().isEmpty());
    }
    // The key goes to the grid that holds focus, as a user's key press would, rather than to a
    // button.
    QVERIFY(form->DatGrid->hasFocus());
    QTest::keyClick(form->DatGrid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (effect == u"calculated") {
        // The readings 1,5, 1,6 and 1,7 give a mean of 1,6, a half-width of 0,17 and a relative
        // error of 0,11.
        QTRY_COMPARE(form->LbResult->text(), "Результат: X = 1,6 ± 0,17;  0,11");
    } else if (effect == u"refreshed") {
        QTRY_COMPARE(form->LbResult->text(), QString());
        QCOMPARE(form->ResList->Values(Fixture::Keys[0]), QString());
    } else if (effect == u"help") {
        // Help and about share the HelpRed panel: while one text is shown, its own button stays
        // enabled and the other button is disabled.
        QTRY_VERIFY(form->HelpRed->isVisible());
        QVERIFY(!form->bbAbout->isEnabled());
        QVERIFY(form->bbHelp->isEnabled());
    } else if (effect == u"about") {
        QTRY_VERIFY(form->HelpRed->isVisible());
        QVERIFY(!form->bbHelp->isEnabled());
        QVERIFY(form->bbAbout->isEnabled());
    } else if (effect == u"closed") {
        QTRY_VERIFY(!form->isVisible());
    }
    // Only the close asks a question, because the typed readings are unsaved; every other key must
    // ask nothing and report no error.
    QCOMPARE(questions.texts.size(), effect == u"closed" ? 1 : 0);
    QCOMPARE(errors->texts, QStringList());
}

void AccessTest::commandKeysAreAnnounced_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("binding");
    QTest::addColumn<QString>("tooltip");
    // Each row gives the button's object name, the one key its accessible press action must
    // announce, and its full tooltip.
    QTest::newRow("calculate") << "bbResult"
                               << "F9"
                               << "Расчитать (F9, Ctrl+Return)";
    QTest::newRow("refresh") << "bbUpdate"
                             << "F5"
                             << "Обновить (F5)";
    QTest::newRow("help") << "bbHelp"
                          << "F1"
                          << "Справка (F1)";
    QTest::newRow("about") << "bbAbout"
                           << "Shift+F1"
                           << "О программе (Shift+F1)";
    QTest::newRow("close") << "bbClose"
                           << "Ctrl+Q"
                           << "Закрыть (Ctrl+Q)";
}

void AccessTest::commandKeysAreAnnounced() {
    QFETCH(QString, button);
    QFETCH(QString, binding);
    QFETCH(QString, tooltip);
    auto *widget = form->findChild<QToolButton *>(button);
    QVERIFY(widget);
    QCOMPARE(widget->toolTip(), tooltip);
    // The tool buttons never take focus, so the announced key binding is how the keyboard reaches
    // them.
    QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(iface && iface->actionInterface());
    const QStringList bindings =
        iface->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction());
    // Only one key is announced: calculate lists F9 and Ctrl+Return in its tooltip, but its
    // binding list holds F9 alone.
    QCOMPARE(bindings, QStringList{binding});
}

// While the help text is shown, both calculate keys must do nothing and the window must stay open.
void AccessTest::lockedCommandIgnoresItsKey() {
    QTest::keyClick(form->DatGrid, Qt::Key_F1);
    QTRY_VERIFY(form->HelpRed->isVisible());
    QTest::keyClick(form->DatGrid, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(form->DatGrid, Qt::Key_F9);
    // The check is for something that must not happen, so a fixed wait gives a late reaction time
    // to appear; a QTRY loop would pass at once.
    QTest::qWait(200);
    QCOMPARE(form->LbResult->text(), QString());
    QVERIFY(form->isVisible());
}

void AccessTest::windowIsAFrame() {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(form.get());
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Window);
    // A frame announces its whole window title as its name.
    QCOMPARE(iface->text(QAccessible::Name),
             u"Новая работа — Расчет погрешностей прямых измерений"_s);
}

void AccessTest::linkIsALinkThatCanBePressed() {
    // While the recorder lives it takes http and https, so the press below is caught instead of
    // opening a browser.
    UrlRecorder recorder;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(form->URL);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Link);
    QCOMPARE(iface->text(QAccessible::Name), form->URL->text());
    QVERIFY(iface->actionInterface());
    QVERIFY(iface->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    // Pressing through the accessibility action must open MIRELO_URL exactly once.
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl(QStringLiteral(MIRELO_URL))});
}

void AccessTest::resultsAreReadWithTheirKeys() {
    enterReadings({"1,5", "1,6", "1,7"});
    QTest::keyClick(form->DatGrid, Qt::Key_F9);
    QTRY_VERIFY(!form->LbResult->text().isEmpty());
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(form->ResList);
    QVERIFY(list && list->tableInterface());
    // Rows 0 to 5 of the accessible table are the six results: the value sits in column 1 and its
    // key is the row header.
    for (int row = 0; row < 6; ++row) {
        QAccessibleInterface *cell = list->tableInterface()->cellAt(row, 1);
        QVERIFY(cell && cell->tableCellInterface());
        QCOMPARE(cell->text(QAccessible::Name), form->ResList->Values(Fixture::Keys[row]));
        const QList<QAccessibleInterface *> headers = cell->tableCellInterface()->rowHeaderCells();
        QCOMPARE(headers.size(), 1);
        // Qt hands out header cells it does not keep: the cache takes this one, to free it.
        const QAccessible::Id header = QAccessible::registerAccessibleInterface(headers.front());
        QCOMPARE(headers.front()->text(QAccessible::Name), Fixture::Keys[row]);
        QAccessible::deleteAccessibleInterface(header);
    }
}

void AccessTest::calculationAnnouncesItsResults() {
    enterReadings({"1,5", "1,6", "1,7"});
    AccessibilityEvents::events().clear();
    QTest::keyClick(form->DatGrid, Qt::Key_F9);
    QTRY_VERIFY(!form->LbResult->text().isEmpty());

    // seen(object, event) gives the child indexes the recorder saw for that event; for LbResult,
    // the only requirement is that the list is not empty.
    const auto seen = &AccessibilityEvents::children;
    QVERIFY(!seen(form->LbResult, QAccessible::NameChanged).isEmpty());
    // One announcement for each of the six values, each naming its cell.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(form->ResList);
    QList<int> cells;
    for (int row = 0; row < 6; ++row)
        cells << list->indexOfChild(list->tableInterface()->cellAt(row, 1));
    QList<int> announced = seen(form->ResList, QAccessible::NameChanged);
    // The list is sorted because the order of the six announcements does not matter, only that
    // each value cell is named.
    std::sort(announced.begin(), announced.end());
    QCOMPARE(announced, cells);
}

void AccessTest::cellEditorNamesItsRow() {
    enterReadings({"1,5", "1,6", "1,7"});
    // Row 3 holds the third reading, 1,7. F2 opens the editor on it, and the editor then takes
    // focus.
    form->DatGrid->setRow(3);
    QTest::keyClick(form->DatGrid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(editor);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Показание, строка 3"));
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("1,7"));
}

void AccessTest::standardMenusSpeakRussian_data() {
    QTest::addColumn<QString>("control");
    // Proba stands for the probability box's line edit, HelpRed for the help text, and DatGrid for
    // the editor that F2 opens in a reading cell.
    QTest::newRow("probability field") << "Proba";
    QTest::newRow("help panel") << "HelpRed";
    QTest::newRow("cell editor") << "DatGrid";
}

void AccessTest::standardMenusSpeakRussian() {
    QFETCH(QString, control);
    std::unique_ptr<QMenu> menu;
    if (control == u"Proba") {
        menu.reset(form->Proba->lineEdit()->createStandardContextMenu());
    } else if (control == u"HelpRed") {
        menu.reset(form->HelpRed->createStandardContextMenu());
    } else {
        // The editor exists only while a cell is being edited, so one reading is entered and F2
        // opens the editor before its menu is built.
        enterReadings({"1,5"});
        QTest::keyClick(form->DatGrid, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        menu.reset(editor->createStandardContextMenu());
    }
    // Ampersands are removed so that a text such as &Вставить matches. filter matches substrings,
    // so exactly one action may contain the Russian paste text and none the English one.
    const QStringList texts = actionTexts(menu.get()).replaceInStrings(u"&"_s, QString());
    QVERIFY2(texts.filter(QStringLiteral("Вставить")).size() == 1, qPrintable(texts.join(u'|')));
    QVERIFY2(texts.filter(QStringLiteral("Paste")).isEmpty(), qPrintable(texts.join(u'|')));
}

void AccessTest::smallestWindowShowsEveryCommand() {
    // A result with many digits makes the caption long.
    enterReadings({"12,3456789012", "12,3456789013", "12,3456789019"});
    QTest::keyClick(form->DatGrid, Qt::Key_F9);
    QTRY_VERIFY(!form->LbResult->text().isEmpty());
    // The window is shrunk to its minimum, and the test waits until the window system grants that
    // size; processEvents then lets the layouts settle before any geometry is read.
    form->resize(form->minimumSize());
    QTRY_COMPARE(form->size(), form->minimumSize());
    QCoreApplication::processEvents();
    const QRect window = form->rect();
    for (QWidget *widget : std::initializer_list<QWidget *>{
             form->bbAbout, form->bbHelp, form->bbResult, form->bbUpdate, form->bbClose,
             form->Proba, form->LbResult}) {
        // Each widget's rectangle, in window coordinates, must lie wholly inside the window; its
        // object name is printed when it does not.
        const QRect place(widget->mapTo(form.get(), QPoint(0, 0)), widget->size());
        QVERIFY2(window.contains(place), qPrintable(widget->objectName()));
    }
    // The caption must have at least its preferred width, so the long result is not cut.
    QVERIFY(form->LbResult->width() >= form->LbResult->sizeHint().width());
}

QTEST_MAIN(AccessTest)
#include "tst_access.moc"
