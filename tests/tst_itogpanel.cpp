// The panel "Итог" through the real widgets: opened and closed by its button, F6, Esc and the
// context menus; one of it and the documents at a time; the fields typed as a user types
// them; the final line after a calculation, a change of probability, a change of the
// instrument error and an error that stops the calculation; Tab order, names, announcements.

#include "support/AccessibilityEvents.h"
#include "support/ErrorRecorder.h"
#include "table/MeasurementGrid.h"
#include "window/ItogPanel.h"
#include "window/UInaccur.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const QStringList ExampleReadings{"12,31", "12,35", "12,29", "12,33", "12,30"};
const QString ExampleLine = QStringLiteral("d = (12,32 ± 0,04) мм;  ε = 0,34 %;  p = 0,95");

} // namespace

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
    void keepsItsResultWhenAReadingDoesNotRead();
    void zeroMeanLeavesEpsilonUndefined();
    void badInstrumentTextIsSaidInThePanel_data();
    void badInstrumentTextIsSaidInThePanel();
    void tabOrder_data();
    void tabOrder();
    void fieldsAreNamed();
    void announcesTheFinalLine();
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

    std::unique_ptr<AccessibilityEvents> accessibility;
    std::unique_ptr<ErrorRecorder> errors;
    std::unique_ptr<TMainForm> form;
};

void ItogPanelTest::initTestCase() {
    accessibility = std::make_unique<AccessibilityEvents>();
}

void ItogPanelTest::init() {
    errors = std::make_unique<ErrorRecorder>();
    form = std::make_unique<TMainForm>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    AccessibilityEvents::events().clear();
}

void ItogPanelTest::cleanup() {
    form.reset();
    errors.reset();
}

void ItogPanelTest::enter(const QStringList &readings, int probability) {
    {
        const QSignalBlocker quiet(form->Proba);
        form->Proba->setCurrentIndex(probability);
    }
    form->DatGrid->setRowCount(static_cast<int>(readings.size()) + 1);
    for (int r = 1; r <= readings.size(); ++r)
        form->DatGrid->setCells(1, r, readings[r - 1]);
}

// Types as a keyboard does, one character a key; keyClicks would send Latin-1 alone.
void ItogPanelTest::type(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), {});
}

QMenu *ItogPanelTest::openMenu(QWidget *source) {
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {},
                      source->mapTo(form.get(), source->rect().center()));
    QMenu *menu = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); },
            2000))
        return nullptr;
    return menu;
}

// A way to give the command: the button, F6, Esc, or "Итог…" in a widget's context menu.
void ItogPanelTest::open(const QString &way) {
    if (way == u"button") {
        QTest::mouseClick(form->bbItog, Qt::LeftButton);
    } else if (way == u"F6") {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    } else if (way == u"Esc") {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        QMenu *menu = openMenu(form->findChild<QWidget *>(way));
        QVERIFY2(menu, "no context menu");
        for (QAction *action : menu->actions()) {
            if (action->text() == u"Итог…") {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        QFAIL("no item Итог…");
    }
}

void ItogPanelTest::saysWhatToDoFirst() {
    QVERIFY(panel()->isHidden());
    QCOMPARE(form->bbItog->text(), QStringLiteral("Итог"));
    QVERIFY(form->bbItog->autoRaise());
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
    QCOMPARE(QApplication::focusWidget(), form->DatGrid);
    // Nothing else changed on the way.
    QCOMPARE(form->DatGrid->RowCount(), 6);
    QVERIFY(form->bbResult->isEnabled());
    QCOMPARE(errors->texts, QStringList());
}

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
    for (QWidget *control : QList<QWidget *>{form->bbResult, form->bbUpdate, form->bbClose,
                                             form->Proba, other, documentButton})
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
    // A document opens over the panel.
    QTest::mouseClick(documentButton, Qt::LeftButton);
    QVERIFY(form->HelpRed->isVisible());
    QVERIFY(panel()->isHidden());
    QCOMPARE(errors->texts, QStringList());
}

void ItogPanelTest::followsTheFieldsAndTheCalculation() {
    enter(ExampleReadings, 1);
    calculate();
    QTest::mouseClick(form->bbItog, Qt::LeftButton);
    type(panel()->edName, "d");
    type(panel()->edUnit, "мм");
    choose(panel()->rbClass);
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

void ItogPanelTest::zeroMeanLeavesEpsilonUndefined() {
    enter({"-1", "0", "1"}, 0);
    calculate();
    QCOMPARE(errors->texts, QStringList{"Нецелочисленное деление на ноль."});
    QTest::keyClick(form->DatGrid, Qt::Key_F6);
    QCOMPARE(panel()->lbFinal->text(),
             QStringLiteral("x = (0,0 ± 1,7);  ε не определена: среднее равно нулю;  p = 0,90"));
    QCOMPARE(panel()->lbRelative->text(), QStringLiteral("ε = не определена: среднее равно нулю"));
}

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
                                         << "'' - неверное дробное значение.";
    QTest::newRow("negative limit") << true << "1,5"
                                    << "-2"
                                    << "'-2' - неверное дробное значение.";
}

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

void ItogPanelTest::tabOrder_data() {
    QTest::addColumn<bool>("classForm");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("instrument error directly")
        << false << QStringList{"edName",    "edUnit",  "rbInstrument", "edInstrument",
                                "edStudent", "edGroup", "SolutionMemo", "Proba"};
    QTest::newRow("class and limit")
        << true << QStringList{"edName",    "edUnit",  "rbClass",      "edClass", "edLimit",
                               "edStudent", "edGroup", "SolutionMemo", "Proba"};
}

void ItogPanelTest::tabOrder() {
    QFETCH(bool, classForm);
    QFETCH(QStringList, order);
    QTest::keyClick(form->DatGrid, Qt::Key_F6);
    if (classForm) {
        // Arrow keys move between the two forms, as in any group of choices.
        panel()->rbInstrument->setFocus();
        QTest::keyClick(panel()->rbInstrument, Qt::Key_Down);
        QVERIFY(panel()->rbClass->isChecked());
        panel()->edName->setFocus();
    }
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, order);
}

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
    enter(ExampleReadings, 1);
    calculate();
    // The final line is read as its text.
    QAccessibleInterface *line = QAccessible::queryAccessibleInterface(panel()->lbFinal);
    QCOMPARE(line->text(QAccessible::Name),
             QStringLiteral("x = (12,316 ± 0,030);  ε = 0,24 %;  p = 0,95"));
}

void ItogPanelTest::announcesTheFinalLine() {
    enter(ExampleReadings, 1);
    QTest::keyClick(form->DatGrid, Qt::Key_F6);
    AccessibilityEvents::events().clear();
    calculate();
    QVERIFY(!AccessibilityEvents::children(panel()->lbFinal, QAccessible::NameChanged).isEmpty());
    // A field that changes nothing in the line announces nothing.
    AccessibilityEvents::events().clear();
    type(panel()->edGroup, "Ф-101");
    QVERIFY(AccessibilityEvents::children(panel()->lbFinal, QAccessible::NameChanged).isEmpty());
    type(panel()->edUnit, "мм");
    QVERIFY(!AccessibilityEvents::children(panel()->lbFinal, QAccessible::NameChanged).isEmpty());
}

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
