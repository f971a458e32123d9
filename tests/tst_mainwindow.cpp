// The main window as a user meets it: the start state, the layout and the settings shown, each
// control running its handler, the probability list, the error box, the link label, resizing,
// focus and the order of Tab.

#include "calc/DecimalText.h"
#include "platform/Platform.h"
#include "support/Contrast.h"
#include "support/ErrorRecorder.h"
#include "support/Fixtures.h"
#include "support/UrlRecorder.h"
#include "table/MeasurementGrid.h"
#include "widgets/ErrorBox.h"
#include "widgets/LinkLabel.h"
#include "widgets/Look.h"
#include "widgets/ValueList.h"
#include "window/UInaccur.h"

#include "chart/ChartSeries.h"
#include "chart/DeviationChart.h"
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The six result-list keys in row order: startState matches them to ResList rows 1 to 6.
// Keys.at(0) holds the mean (readings 102, 100 and 101 give "101"), Keys.at(1) the Student
// coefficient, and Keys.at(5) the summary line "x = … ± …".
const QStringList &Keys = Fixture::Keys;

// Resting colour of the link and of most captions; linkHoverAndLeave expects the link to return to
// it once the pointer leaves.
const QColor Maroon(128, 0, 0);
// Text colour of the result caption, the data caption, the table and the result list.
const QColor Navy(0, 0, 128);

// Builds an enter event at local point (5, 5), mapping that one point to window and screen
// coordinates. It is delivered at once with sendEvent, so the link's hover handling runs with no
// pointer movement, and a test can send two enters in a row, which a real pointer never would.
void sendEnter(QWidget *widget) {
    const QPointF inside(5, 5);
    QEnterEvent enter(inside, widget->mapTo(widget->window(), inside), widget->mapToGlobal(inside));
    QApplication::sendEvent(widget, &enter);
}

// A bare Leave event carries no position, so nothing needs mapping; like sendEnter it is delivered
// at once.
void sendLeave(QWidget *widget) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

// Pops every override cursor still on the application's stack and returns how many there were. The
// stack is empty afterwards, so a cursor left over by one test cannot spill into the next. For
// example, two set calls with no restore give 2, and cleanup then fails the test that just ran.
int overrideCursorDepth() {
    int depth = 0;
    while (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
        ++depth;
    }
    return depth;
}

// The widget's own rectangle in the reference's coordinates. The reference must be an ancestor of
// the widget, as QWidget::mapTo requires.
QRect rectIn(const QWidget *widget, const QWidget *reference) {
    return QRect(widget->mapTo(reference, QPoint(0, 0)), widget->size());
}

// The given families and the installed faces that may stand in for them, nearest first.
const QMap<QString, QStringList> StandIns{
    {"MS Sans Serif", {"Microsoft Sans Serif", "Liberation Sans", "Arimo"}},
    {"System", {"Microsoft Sans Serif", "Liberation Sans", "Arimo"}},
    {"Arial", {"Liberation Sans", "Arimo"}},
    {"Times New Roman", {"Liberation Serif", "Tinos"}}};

// The family a control's font names: the given one where the system maps the given names
// itself, else the installed face nearest in shape.
QString askedFamily(const QString &given) {
    if (Platform::asksGivenFontFamilies() || QFontDatabase::families().contains(given))
        return given;
    for (const QString &face : StandIns.value(given)) {
        if (QFontDatabase::families().contains(face))
            return face;
    }
    return given;
}

// The face a font is drawn in is the given family or one that stands in for it, never one
// the system happens to list first.
bool drawnInGivenFace(const QFont &font, const QString &given) {
    // QFontInfo reports the family actually resolved for drawing, which may differ from the family
    // the QFont asks for.
    const QString face = QFontInfo(font).family();
    return face == given || StandIns.value(given).contains(face);
}

// How far a cell's text reaches from its edges: the text room is the cell less a margin at
// each side, as the view's item drawing leaves it.
int textRoom(const QAbstractItemView *view, int width) {
    // Removes the focus-frame margin plus one pixel on each side. With a margin of 2, a 200-px
    // cell leaves 200 - 2 * (2 + 1) = 194 px for text.
    return width -
           2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
}

} // namespace

// Each slot runs against a fresh TMainForm and a fresh error recorder made in init and dropped in
// cleanup. Most slots call show() first; a few read settings fixed at construction and never show
// the window. Slots ending in _data feed the rows for the slot of the same name.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startState();
    void tableWidthIsRealBeforeAndAfterShow();
    void placement_data();
    void placement();
    void helpPanelCoversResultArea();
    void captionsAndActions();
    void fontsAndColours_data();
    void fontsAndColours();
    void gridAndListSettings();
    void resultListShowsEveryKeyAndValue_data();
    void resultListShowsEveryKeyAndValue();
    void probabilityFieldShowsItsText_data();
    void probabilityFieldShowsItsText();
    void chartSettings();
    void accessibleTexts();

    void buttonsRunTheirHandlers();
    void resultButtonKeepsCaptionAndOwnState();
    void checkBoxRunsItsHandler_data();
    void checkBoxRunsItsHandler();
    void typedCharacterReachesTable();
    void probabilityChangeRunsOnce_data();
    void probabilityChangeRunsOnce();
    void closingEndsProgram_data();
    void closingEndsProgram();

    void errorBoxShowsUnreadableReading();
    void errorBoxLooksAsItShould();
    void realErrorBoxBlocksWindowNotHandler();
    void fullStopRule_data();
    void fullStopRule();
    void longQuotedReadingShortenedInBox_data();
    void longQuotedReadingShortenedInBox();

    void linkHoverAndLeave();
    void linkHoverStaysBalanced();
    void linkClickOpensAddress();

    void resizeKeepsWorkAndRefitsColumns();
    void unfocusedResultListShowsNoHighlight();
    void chartPointsInsideAxesAndDescribed();
    void focusAndTabOrder();
    void labelsKeepClearOfFields_data();
    void labelsKeepClearOfFields();
    void snapshotIsTheWindow();

private:
    // Shows the window and waits until it is both exposed and active, so that focus and keyboard
    // checks see the form as the focused window.
    void show();
    // Switches the form to working mode with a click, then fills column 1 from row 1 on. Row 0 is
    // the header, so three readings give four rows.
    void enterWorkingModeWithReadings(const QStringList &readings);

    // The chart's description as a screen reader reads it.
    QString chartDescription() const {
        // Asks Qt's accessibility layer for the chart's interface and reads its Description text.
        // With no points the tests expect "Точек нет.".
        return QAccessible::queryAccessibleInterface(form->Chart1)->text(QAccessible::Description);
    }

    // Held by unique_ptr so that cleanup, or a test midway (linkHoverStaysBalanced), can destroy
    // the window at a chosen moment.
    std::unique_ptr<TMainForm> form;
    // Collects the texts and captions of reported errors. Tests that expect an error clear its
    // texts before ending.
    std::unique_ptr<ErrorRecorder> errors;
};

// The recorder is made before the window, so it is already in place while the form is built.
void MainWindowTest::init() {
    errors = std::make_unique<ErrorRecorder>();
    form = std::make_unique<TMainForm>();
}

// The window goes first, so that a link still hovered gives its cursor back before the stack is
// counted. A nonzero count fails the test that just ran. The recorder is dropped last.
void MainWindowTest::cleanup() {
    form.reset();
    QCOMPARE(overrideCursorDepth(), 0);
    errors.reset();
}

void MainWindowTest::show() {
    form->show();
    // A QVERIFY inside this helper returns from the helper only; the calling test goes on after a
    // failure that has already been recorded.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Without a window manager nobody else activates the window.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void MainWindowTest::enterWorkingModeWithReadings(const QStringList &readings) {
    QTest::mouseClick(form->demoCheck, Qt::LeftButton);
    QVERIFY(form->demoCheck->isChecked());
    // One row more than the readings, for the header in row 0.
    form->DatGrid->setRowCount(static_cast<int>(readings.size()) + 1);
    for (int r = 1; r <= readings.size(); ++r)
        form->DatGrid->setCells(1, r, readings.at(r - 1));
}

// At start the demo mode check box is off, yet the grid holds ten readings matching
// Fixture::DemoReading: 11 rows, counting the header. Their deviation column is empty and the
// result list has six empty values under its header.
void MainWindowTest::startState() {
    show();
    const QRegularExpression &demoReading = Fixture::DemoReading;
    QCOMPARE(form->DatGrid->RowCount(), 11);
    for (int r = 1; r <= 10; ++r) {
        QCOMPARE(form->DatGrid->Cells(0, r), QString::number(r));
        QVERIFY2(demoReading.match(form->DatGrid->Cells(1, r)).hasMatch(),
                 qPrintable(form->DatGrid->Cells(1, r)));
        QCOMPARE(form->DatGrid->Cells(2, r), QString());
    }
    QCOMPARE(form->ResList->RowCount(), 7);
    QCOMPARE(form->ResList->Cells(0, 0), QStringLiteral("Параметр"));
    QCOMPARE(form->ResList->Cells(1, 0), QStringLiteral("Значение"));
    for (int row = 1; row <= 6; ++row) {
        QCOMPARE(form->ResList->Keys(row), Keys.at(row - 1));
        QCOMPARE(form->ResList->Cells(1, row), QString());
    }
    QCOMPARE(form->LbResult->text(), QString());
    QCOMPARE(form->Series1->count(), 0);
    QCOMPARE(form->Series2->count(), 0);
    QCOMPARE(form->Proba->currentIndex(), 0);
    QCOMPARE(form->Proba->currentText(), QStringLiteral("0,90"));
    // QCOMPARE on doubles uses a fuzzy compare, so 1.833 matches the coefficient for 0,90 without
    // exact binary equality.
    QCOMPARE(form->FStydent, 1.833);
    QCOMPARE(QApplication::focusWidget(), form->DatGrid);
    QVERIFY(!form->HelpRed->isVisible());
    QVERIFY(!form->demoCheck->isChecked());
    QVERIFY(!form->windowIcon().isNull());
    QVERIFY(errors->texts.isEmpty());
}

void MainWindowTest::tableWidthIsRealBeforeAndAfterShow() {
    // The same checks run twice, once before the window is shown and once after, so the widths are
    // set at construction and not only by the first layout pass.
    for (const bool shown : {false, true}) {
        if (shown)
            show();
        // 243 is the data panel's 247 px less its 2-px bevel on each side (see placement), and the
        // three 79-px columns take 237 of it.
        QCOMPARE(form->DatGrid->width(), 243);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(form->DatGrid->ColWidths(c), 79);
    }
}

// The rows tile the 752 x 435 client area. The tool panel starts at 209 + 13 = 222, after the logo
// and the splitter handle, and 222 + 530 = 752. The bottom bar starts at 435 - 42 = 393, and the
// middle band is 393 - 64 = 329 px high. The result panel starts at 247 + 24 = 271, and the result
// list starts at 2 + 188 = 190, leaving 329 - 190 - 2 = 137 px.
void MainWindowTest::placement_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QRect>("expected");
    // The client area is 752 x 435; "fills" controls take what their parent has left.
    QTest::newRow("top bar across the top") << "TopPnl"
                                            << "MainForm" << QRect(0, 0, 752, 64);
    QTest::newRow("logo panel at the left") << "LogoPnl"
                                            << "TopPnl" << QRect(0, 0, 209, 64);
    QTest::newRow("tool panel after the 13-px splitter") << "ToolPnl"
                                                         << "TopPnl" << QRect(222, 0, 530, 64);
    QTest::newRow("link on the logo") << "URL"
                                      << "LogoPnl" << QRect(22, 40, 171, 24);
    QTest::newRow("mode check box") << "demoCheck"
                                    << "ToolPnl" << QRect(0, 24, 113, 17);
    QTest::newRow("bottom bar across the bottom") << "BottonPnl"
                                                  << "MainForm" << QRect(0, 393, 752, 42);
    QTest::newRow("probability list") << "Proba"
                                      << "BottonPnl" << QRect(208, 8, 48, 22);
    QTest::newRow("about button") << "bbAbout"
                                  << "BottonPnl" << QRect(296, 8, 89, 22);
    QTest::newRow("help button") << "bbHelp"
                                 << "BottonPnl" << QRect(392, 8, 60, 22);
    QTest::newRow("calculate button") << "bbResult"
                                      << "BottonPnl" << QRect(496, 8, 60, 22);
    QTest::newRow("refresh button") << "bbUpdate"
                                    << "BottonPnl" << QRect(568, 8, 60, 22);
    QTest::newRow("close button") << "bbClose"
                                  << "BottonPnl" << QRect(640, 8, 60, 22);
    QTest::newRow("left margin") << "LeftPnl"
                                 << "MainForm" << QRect(0, 64, 24, 329);
    QTest::newRow("right margin") << "RightPnl"
                                  << "MainForm" << QRect(728, 64, 24, 329);
    QTest::newRow("base panel fills the middle") << "BasePnl"
                                                 << "MainForm" << QRect(24, 64, 704, 329);
    QTest::newRow("data panel at the left") << "DatPnl"
                                            << "BasePnl" << QRect(0, 0, 247, 329);
    QTest::newRow("data caption inside the bevel") << "Panel1"
                                                   << "DatPnl" << QRect(2, 2, 243, 39);
    QTest::newRow("table fills the data panel") << "DatGrid"
                                                << "DatPnl" << QRect(2, 41, 243, 286);
    QTest::newRow("result panel after the 24-px splitter") << "ResultPnl"
                                                           << "BasePnl" << QRect(271, 0, 433, 329);
    QTest::newRow("chart panel at the top") << "Panel3"
                                            << "ResultPnl" << QRect(2, 2, 429, 188);
    QTest::newRow("chart caption") << "Panel2"
                                   << "Panel3" << QRect(0, 0, 429, 33);
    QTest::newRow("chart under its caption") << "Chart1"
                                             << "Panel3" << QRect(0, 33, 429, 155);
    QTest::newRow("result list fills the rest") << "ResList"
                                                << "ResultPnl" << QRect(2, 190, 429, 137);
}

// Finds both widgets by object name, "MainForm" standing for the window itself, and compares the
// control's rectangle in the reference's coordinates.
void MainWindowTest::placement() {
    QFETCH(QString, control);
    QFETCH(QString, reference);
    QFETCH(QRect, expected);
    show();
    QCOMPARE(form->size(), QSize(752, 435));
    const QWidget *widget = form->findChild<QWidget *>(control);
    const QWidget *parent =
        reference == u"MainForm" ? form.get() : form->findChild<QWidget *>(reference);
    QVERIFY(widget && parent);
    // The address keeps its given place and is wider only where the face drawn is wider, so
    // that it is never cut.
    if (widget == form->URL)
        expected.setWidth(qMax(expected.width(), form->URL->sizeHint().width()));
    QCOMPARE(rectIn(widget, parent), expected);
}

// Checks the caption positions and both splitter handles, then shows the help panel.
void MainWindowTest::helpPanelCoversResultArea() {
    show();
    QCOMPARE(form->LbResult->pos(), QPoint(136, 16));
    QCOMPARE(form->Label1->pos(), QPoint(40, 8));
    QCOMPARE(form->RxSplitter2->handleWidth(), 13);
    QCOMPARE(form->RxSplitter1->handleWidth(), 24);

    form->HelpRed->show();
    // Lets the pending show and layout events run before any geometry is read.
    QApplication::processEvents();
    // The help panel takes exactly the result panel's rectangle within the base panel.
    QCOMPARE(rectIn(form->HelpRed, form->BasePnl), rectIn(form->ResultPnl, form->BasePnl));
    // Above the result panel: what lies at the centre of the area is the help panel.
    const QPoint centre = form->ResultPnl->rect().center();
    // childAt returns the topmost widget at that point, so the help panel, or one of its children,
    // must be stacked above the result panel.
    QWidget *top = form->childAt(form->ResultPnl->mapTo(form.get(), centre));
    QVERIFY(top && (top == form->HelpRed || form->HelpRed->isAncestorOf(top)));
}

// No show() is needed here: the texts, actions and button settings are all fixed when the form is
// built.
void MainWindowTest::captionsAndActions() {
    QCOMPARE(form->windowTitle(),
             QStringLiteral("Новая работа[*] — Расчет погрешностей прямых измерений"));
    QCOMPARE(form->Panel1->text(), QStringLiteral("Панель Данных"));
    QCOMPARE(form->Panel2->text(), QStringLiteral("Разброс результатов измерений"));
    QCOMPARE(form->Label1->text(), QStringLiteral("Доверительная вероятность"));
    QCOMPARE(form->demoCheck->text(), QStringLiteral("Деморежим"));
    QCOMPARE(form->bbAbout->text(), QStringLiteral("О программе"));
    QCOMPARE(form->bbHelp->text(), QStringLiteral("Справка"));
    QCOMPARE(form->bbResult->text(), QStringLiteral("Расчитать"));
    QCOMPARE(form->bbUpdate->text(), QStringLiteral("Обновить"));
    QCOMPARE(form->bbClose->text(), QStringLiteral("Закрыть"));
    // The link shows only the host part of the address it opens.
    QCOMPARE(form->URL->text(), QUrl(QStringLiteral(MIRELO_URL)).host());

    QStringList items;
    for (int i = 0; i < form->Proba->count(); ++i)
        items << form->Proba->itemText(i);
    QCOMPARE(items, QStringList({"0,90", "0,95", "0,99"}));
    // The list is editable, which is what lets probabilityChangeRunsOnce type into its line edit.
    QVERIFY(form->Proba->isEditable());

    const QList<std::pair<QAction *, QString>> actions{{form->Step1, "Шаг 1"},
                                                       {form->Step2, "Дисперсия"},
                                                       {form->Step3, "Результат"},
                                                       {form->Help, "Справка"}};
    for (const auto &[action, caption] : actions) {
        QCOMPARE(action->text(), caption);
        QVERIFY(action->shortcuts().isEmpty());
    }
    // Every flat button takes no focus, which keeps them out of the Tab order that
    // focusAndTabOrder walks.
    for (QToolButton *button :
         {form->bbAbout, form->bbHelp, form->bbResult, form->bbUpdate, form->bbClose}) {
        QVERIFY(button->autoRaise());
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }
}

// Each row names a control and gives its family as written, its pixel size, its boldness and its
// expected active text colour.
void MainWindowTest::fontsAndColours_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("textColor");
    QTest::newRow("link") << "URL"
                          << "MS Sans Serif" << 19 << false << Maroon;
    QTest::newRow("result caption") << "LbResult"
                                    << "MS Sans Serif" << 19 << false << Navy;
    QTest::newRow("mode check box") << "demoCheck"
                                    << "MS Sans Serif" << 11 << false << Maroon;
    QTest::newRow("probability label") << "Label1"
                                       << "MS Sans Serif" << 11 << false << Maroon;
    QTest::newRow("probability list") << "Proba"
                                      << "MS Sans Serif" << 11 << false << Maroon;
    QTest::newRow("flat button") << "bbClose"
                                 << "MS Sans Serif" << 11 << false << Maroon;
    QTest::newRow("base panel") << "BasePnl"
                                << "MS Sans Serif" << 11 << false << QColor(128, 0, 128);
    QTest::newRow("data caption") << "Panel1"
                                  << "Times New Roman" << 16 << false << Navy;
    QTest::newRow("chart caption") << "Panel2"
                                   << "MS Sans Serif" << 11 << false << QColor(Qt::white);
    QTest::newRow("table") << "DatGrid"
                           << "System" << 13 << true << Navy;
    QTest::newRow("result list") << "ResList"
                                 << "System" << 12 << true << Navy;
}

// Checks the family asked for, the face actually drawn, the size, the weight and the active text
// colour.
void MainWindowTest::fontsAndColours() {
    QFETCH(QString, control);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(QColor, textColor);
    const QWidget *widget = form->findChild<QWidget *>(control);
    QVERIFY(widget);
    QCOMPARE(widget->font().family(), askedFamily(family));
    QVERIFY2(drawnInGivenFace(widget->font(), family),
             qPrintable(QFontInfo(widget->font()).family()));
    QCOMPARE(widget->font().pixelSize(), pixelSize);
    QCOMPARE(widget->font().bold(), bold);
    // The colour role depends on who draws the text. Item views and combo boxes use Text, tool
    // buttons use ButtonText, and everything else uses WindowText. ResList gives Text, bbClose
    // gives ButtonText and Label1 gives WindowText.
    const QPalette::ColorRole role =
        qobject_cast<const QAbstractItemView *>(widget) || qobject_cast<const QComboBox *>(widget)
            ? QPalette::Text
        : qobject_cast<const QToolButton *>(widget) ? QPalette::ButtonText
                                                    : QPalette::WindowText;
    QCOMPARE(widget->palette().color(QPalette::Active, role), textColor);
    // Disabled controls keep the style's grey.
    QVERIFY(widget->palette().color(QPalette::Disabled, role) != textColor);
}

// The base panel and both tables share the window's background, while the chart caption has its
// own.
void MainWindowTest::gridAndListSettings() {
    show();
    const QColor window = form->palette().color(QPalette::Window);
    QCOMPARE(form->BasePnl->palette().color(QPalette::Window), window);
    QCOMPARE(form->Panel2->palette().color(QPalette::Window), QColor(255, 0, 255));

    MeasurementGrid *grid = form->DatGrid;
    QCOMPARE(grid->frameShape(), QFrame::NoFrame);
    QVERIFY(grid->showGrid());
    QVERIFY(grid->tabKeyNavigation());
    QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 24);
    QCOMPARE(grid->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
    QCOMPARE(grid->horizontalHeader()->font(), grid->font());
    QCOMPARE(grid->Color(), window);

    ValueList *list = form->ResList;
    QCOMPARE(list->frameShape(), QFrame::NoFrame);
    QVERIFY(list->showGrid());
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The given width, wider only where a key needs more in the face drawn.
    int widestKey = 0;
    for (const QString &key : Keys)
        widestKey = qMax(widestKey, list->fontMetrics().horizontalAdvance(key));
    const int keyColumn = list->columnWidth(0);
    // A fitting key leaves the column at exactly 200 px. Otherwise the column must have grown past
    // 200, by however much the drawn face needs.
    if (widestKey <= textRoom(list, ValueList::KeyColumnWidth))
        QCOMPARE(keyColumn, ValueList::KeyColumnWidth);
    else
        QVERIFY2(keyColumn > ValueList::KeyColumnWidth, qPrintable(QString::number(keyColumn)));
    QCOMPARE(ValueList::KeyColumnWidth, 200);
    QCOMPARE(list->Color(), window);
    // The value column follows the list's width.
    QCOMPARE(list->columnWidth(0) + list->columnWidth(1), list->viewport()->width());
    // Widening the window by 148 px should widen the list from 429 to 577 px. QTRY_COMPARE waits
    // for the layout to settle.
    form->resize(900, 435);
    QTRY_COMPARE(list->width(), 429 + 900 - 752);
    // The key column keeps its width and the value column takes up all the change.
    QCOMPARE(list->columnWidth(0), keyColumn);
    QCOMPARE(list->columnWidth(0) + list->columnWidth(1), list->viewport()->width());
    // Keys are fixed cells: never selected, nor edited.
    QVERIFY(!(list->model()->flags(list->model()->index(0, 0)) & Qt::ItemIsSelectable));
    QVERIFY(!(list->model()->flags(list->model()->index(0, 1)) & Qt::ItemIsEditable));
}

// One row for each item of the probability list.
static void addProbabilityRows() {
    QTest::addColumn<int>("item");
    QTest::newRow("0,90") << 0;
    QTest::newRow("0,95") << 1;
    QTest::newRow("0,99") << 2;
}

void MainWindowTest::resultListShowsEveryKeyAndValue_data() {
    addProbabilityRows();
}

// After picking a probability and calculating, no scroll bar may appear. Each cell must also sit
// wholly in the viewport, with its text inside the cell's text room.
void MainWindowTest::resultListShowsEveryKeyAndValue() {
    QFETCH(int, item);
    show();
    form->Proba->setCurrentIndex(item);
    QTest::mouseClick(form->bbResult, Qt::LeftButton);
    // Lets the layout refit the columns to the new values before anything is measured.
    QApplication::processEvents();
    ValueList *list = form->ResList;
    QVERIFY(!list->Values(Keys.at(5)).isEmpty());
    // In whatever face the system draws the list's font, nothing is cut or scrolled away.
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    QVERIFY(!list->verticalScrollBar()->isVisible());
    const QRect shown = list->viewport()->rect();
    for (int row = 1; row < list->RowCount(); ++row) {
        for (int col = 0; col < 2; ++col) {
            const QString text = list->Cells(col, row);
            // Cells row r maps to model row r - 1, because row 0 of Cells is the header.
            const QRect cell = list->visualRect(list->model()->index(row - 1, col));
            QVERIFY2(shown.contains(cell), qPrintable(text));
            QVERIFY2(list->fontMetrics().horizontalAdvance(text) <= textRoom(list, cell.width()),
                     qPrintable(QStringLiteral("%1: %2 px in %3")
                                    .arg(text)
                                    .arg(list->fontMetrics().horizontalAdvance(text))
                                    .arg(cell.width())));
        }
    }
    QVERIFY(errors->texts.isEmpty());
}

void MainWindowTest::probabilityFieldShowsItsText_data() {
    addProbabilityRows();
}

// Checks that the combo's line edit shows the item's text, and that it shows it all and legibly.
void MainWindowTest::probabilityFieldShowsItsText() {
    QFETCH(int, item);
    show();
    form->Proba->setCurrentIndex(item);
    QLineEdit *field = form->Proba->lineEdit();
    const QString text = form->Proba->itemText(item);
    QCOMPARE(field->text(), text);
    // The field's ink against its commonest colour, and the columns it spans.
    struct Ink {
        double contrast = 1;
        int width = 0;
    };
    // Finds the background as the most frequent colour, the strongest contrast of any pixel
    // against it, and the span of columns whose contrast is at least 2. An image with no such
    // pixel gives right = -1, so a 100-px-wide picture yields width -1 - 100 + 1 = -100.
    const auto inkOf = [](const QImage &picture) {
        QHash<QRgb, int> counts;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ++counts[picture.pixel(x, y) | 0xFF000000u];
        QRgb commonest = counts.cbegin().key();
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            // Only a strictly larger count replaces the candidate, so a tie keeps whichever colour
            // the hash iteration met first.
            if (it.value() > counts.value(commonest))
                commonest = it.key();
        }
        const QColor ground = QColor::fromRgb(commonest);
        Ink ink;
        int left = picture.width(), right = -1;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const double contrast = Contrast::ratio(picture.pixelColor(x, y), ground);
                ink.contrast = std::max(ink.contrast, contrast);
                if (contrast >= 2) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        ink.width = right - left + 1;
        return ink;
    };
    const Ink shown = inkOf(field->grab().toImage());
    // The strongest pixel must reach a contrast ratio of 4.5 against the field's background.
    QVERIFY2(shown.contrast >= 4.5, qPrintable(QString::number(shown.contrast)));
    // As wide as the text drawn on its own in the same font: none of it cut or scrolled away.
    QImage alone(field->fontMetrics().horizontalAdvance(text) + 16, field->height(),
                 QImage::Format_RGB32);
    alone.fill(Qt::white);
    QPainter painter(&alone);
    painter.setFont(field->font());
    painter.setPen(Qt::black);
    painter.drawText(alone.rect(), Qt::AlignCenter, text);
    painter.end();
    const Ink whole = inkOf(alone);
    // A drawn width within 1 px of the reference shows that no character is cut off or scrolled
    // out of view.
    QVERIFY2(std::abs(shown.width - whole.width) <= 1,
             qPrintable(QStringLiteral("%1 of %2 px").arg(shown.width).arg(whole.width)));
}

// Checks the series names, their colours and order, the horizontal axis each series uses, the
// empty titles, the font sizes and the legend family.
void MainWindowTest::chartSettings() {
    // The chart's look is read from its pixels in tst_chart; here, what the window sets.
    QCOMPARE(form->Series1->name(), QStringLiteral("(x - <x>)"));
    QCOMPARE(form->Series2->name(), QStringLiteral("<x>"));
    QCOMPARE(form->Series1->color(), QColor(128, 64, 64));
    QCOMPARE(form->Series2->color(), QColor(Qt::yellow));
    QCOMPARE(form->Chart1->series(), (QList<ChartSeries *>{form->Series1, form->Series2}));
    QCOMPARE(form->Chart1->horizontalAxisOf(form->Series1), DeviationChart::HorizontalAxis::Top);
    QCOMPARE(form->Chart1->horizontalAxisOf(form->Series2), DeviationChart::HorizontalAxis::Bottom);
    QCOMPARE(form->Chart1->title(), QString());
    QCOMPARE(form->Chart1->verticalAxisTitle(), QString());
    QCOMPARE(form->Chart1->titleFont().pixelSize(), 11);
    QCOMPARE(form->Chart1->legendFont().pixelSize(), 11);
    QCOMPARE(form->Chart1->axisTitleFont().pixelSize(), 13);
    QCOMPARE(form->Chart1->legendFont().family(), askedFamily("Arial"));
    QVERIFY(drawnInGivenFace(form->Chart1->legendFont(), "Arial"));
    QCOMPARE(form->Chart1->focusPolicy(), Qt::NoFocus);
}

// Controls without a caption need an accessible name of their own. The button and the check box
// keep theirs empty, so their captions name them.
void MainWindowTest::accessibleTexts() {
    for (QWidget *widget : std::initializer_list<QWidget *>{
             form->DatGrid, form->ResList, form->Proba, form->Chart1, form->HelpRed, form->Image1})
        QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
    // Captioned controls are named by their captions.
    for (QWidget *widget : std::initializer_list<QWidget *>{form->bbResult, form->demoCheck})
        QCOMPARE(widget->accessibleName(), QString());
    QCOMPARE(chartDescription(), QStringLiteral("Точек нет."));
}

// Each click on the calculate button fires Step3 once. With the ten demo readings, one point lands
// in Series1 for each reading.
void MainWindowTest::buttonsRunTheirHandlers() {
    show();
    QSignalSpy calculated(form->Step3, &QAction::triggered);
    QTest::mouseClick(form->bbResult, Qt::LeftButton);
    QCOMPARE(calculated.count(), 1);
    QVERIFY(form->LbResult->text().startsWith(QStringLiteral("Результат: X = ")));
    // The caption grows with its text and stays where it is.
    QTRY_COMPARE(form->LbResult->width(), form->LbResult->sizeHint().width());
    QCOMPARE(form->LbResult->pos(), QPoint(136, 16));
    QVERIFY(!form->ResList->Values(Keys.at(5)).isEmpty());
    QCOMPARE(form->Series1->count(), 10);

    // Refresh clears every result value, the caption, both series and the deviation column of the
    // ten rows.
    QTest::mouseClick(form->bbUpdate, Qt::LeftButton);
    for (const QString &key : Keys)
        QCOMPARE(form->ResList->Values(key), QString());
    QCOMPARE(form->LbResult->text(), QString());
    QCOMPARE(form->Series1->count(), 0);
    QCOMPARE(form->Series2->count(), 0);
    for (int r = 1; r <= 10; ++r)
        QCOMPARE(form->DatGrid->Cells(2, r), QString());

    QSignalSpy help(form->Help, &QAction::triggered);
    // Each button opens the help panel on one click and closes it on the next. Over the four
    // clicks the Help action fires exactly twice; which clicks fire it is not fixed here.
    for (QToolButton *document : {form->bbHelp, form->bbAbout}) {
        QTest::mouseClick(document, Qt::LeftButton);
        QVERIFY(form->HelpRed->isVisible());
        QTest::mouseClick(document, Qt::LeftButton);
        QVERIFY(!form->HelpRed->isVisible());
    }
    QCOMPARE(help.count(), 2);
    QVERIFY(errors->texts.isEmpty());
}

// The action's enabled state reaches the button, but the action's caption does not.
void MainWindowTest::resultButtonKeepsCaptionAndOwnState() {
    show();
    form->Step3->setEnabled(false);
    QVERIFY(!form->bbResult->isEnabled());
    form->Step3->setEnabled(true);
    QVERIFY(form->bbResult->isEnabled());
    QCOMPARE(form->bbResult->text(), QStringLiteral("Расчитать"));

    // Disabled by itself, as the help panel does, the button stays disabled and calculates
    // nothing, whatever happens to the action.
    form->bbResult->setEnabled(false);
    form->Step3->setText(QStringLiteral("Результат"));
    form->Step3->setToolTip(QStringLiteral("x"));
    QVERIFY(!form->bbResult->isEnabled());
    QCOMPARE(form->bbResult->text(), QStringLiteral("Расчитать"));
    QTest::mouseClick(form->bbResult, Qt::LeftButton);
    QCOMPARE(form->LbResult->text(), QString());
    form->bbResult->setEnabled(true);
    QTest::mouseClick(form->bbResult, Qt::LeftButton);
    QVERIFY(!form->LbResult->text().isEmpty());
}

void MainWindowTest::checkBoxRunsItsHandler_data() {
    QTest::addColumn<bool>("bySpaceBar");
    QTest::newRow("click") << false;
    QTest::newRow("space bar") << true;
}

// A result is made first, so the test can see the switch to working mode clear it.
void MainWindowTest::checkBoxRunsItsHandler() {
    QFETCH(bool, bySpaceBar);
    show();
    form->Step3->trigger();
    if (bySpaceBar) {
        // Focus is set first, as a keyboard user would reach the box, before Space is sent.
        form->demoCheck->setFocus();
        QTest::keyClick(form->demoCheck, Qt::Key_Space);
    } else {
        QTest::mouseClick(form->demoCheck, Qt::LeftButton);
    }
    // Working mode renames the box and leaves two rows (the header and one empty row), with no
    // caption and no points.
    QVERIFY(form->demoCheck->isChecked());
    QCOMPARE(form->demoCheck->text(), QStringLiteral("Рабочий режим"));
    QCOMPARE(form->DatGrid->RowCount(), 2);
    QCOMPARE(form->LbResult->text(), QString());
    QCOMPARE(form->Series1->count(), 0);
}

void MainWindowTest::typedCharacterReachesTable() {
    show();
    QTest::mouseClick(form->demoCheck, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), form->DatGrid);
    // Q is dropped, the full stop is entered as a comma, and 5 follows, so "Q", "." and "5" give
    // "1,5". Return commits it and adds a row, giving 3 rows.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Period);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(form->DatGrid->Cells(1, 1), QStringLiteral("1,5"));
    QCOMPARE(form->DatGrid->RowCount(), 3);
}

// The "type" row starts from "0,9" and types 5, which makes "0,95": item 1.
void MainWindowTest::probabilityChangeRunsOnce_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("startItem");
    QTest::addColumn<int>("endItem");
    QTest::newRow("picked from the list") << "list" << 0 << 2;
    QTest::newRow("arrow down") << "down" << 0 << 1;
    QTest::newRow("arrow up") << "up" << 2 << 1;
    QTest::newRow("typed digit completing an item") << "type" << 0 << 1;
}

void MainWindowTest::probabilityChangeRunsOnce() {
    QFETCH(QString, how);
    QFETCH(int, startItem);
    QFETCH(int, endItem);
    show();
    QComboBox *proba = form->Proba;
    proba->setCurrentIndex(startItem);
    proba->setFocus();
    if (how == u"type") {
        // Setting the text and moving the cursor to the end put the next keystroke after "0,9".
        proba->lineEdit()->setText(QStringLiteral("0,9"));
        proba->lineEdit()->end(false);
    }

    // Every calculation refills the zero line in one step.
    QSignalSpy refills(form->Series2, &ChartSeries::changed);
    if (how == u"list") {
        // Opens the popup, waits for its window to appear, then clicks the centre of the target
        // item.
        proba->showPopup();
        QAbstractItemView *view = proba->view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        const QRect item = view->visualRect(view->model()->index(endItem, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    } else if (how == u"down") {
        QTest::keyClick(proba, Qt::Key_Down);
    } else if (how == u"up") {
        QTest::keyClick(proba, Qt::Key_Up);
    } else {
        QTest::keyClick(proba, Qt::Key_5);
    }
    QCOMPARE(proba->currentIndex(), endItem);
    QCOMPARE(refills.count(), 1);
    QCOMPARE(form->Series2->count(), 10);
    // Item 1 gives 2.262 and item 2 gives 3.25; no row ends on item 0.
    QCOMPARE(form->FStydent, endItem == 1 ? 2.262 : 3.25);
    // The second key shows the coefficient as FloatToStr formats it.
    QCOMPARE(form->ResList->Values(Keys.at(1)), QString::fromStdString(FloatToStr(form->FStydent)));
}

void MainWindowTest::closingEndsProgram_data() {
    QTest::addColumn<bool>("byButton");
    QTest::newRow("close button") << true;
    QTest::newRow("window closed") << false;
}

void MainWindowTest::closingEndsProgram() {
    QFETCH(bool, byButton);
    show();
    // With quitOnLastWindowClosed set, closing the only window is what ends the event loop.
    qApp->setQuitOnLastWindowClosed(true);
    // The message loop runs as the program runs it and must end by the close alone.
    QTimer::singleShot(0, form.get(), [this, byButton] {
        if (byButton)
            QTest::mouseClick(form->bbClose, Qt::LeftButton);
        else
            form->close();
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!form->isVisible());
}

void MainWindowTest::errorBoxShowsUnreadableReading() {
    show();
    // Switches to working mode and enters an unreadable first reading ahead of two good ones.
    enterWorkingModeWithReadings({"abc", "100,0", "101,0"});
    QTest::mouseClick(form->bbResult, Qt::LeftButton);
    QCOMPARE(errors->texts, QStringList({"'abc' - неверное дробное значение."}));
    QCOMPARE(errors->captions, QStringList({"Mirelo"}));
    QCOMPARE(form->LbResult->text(), QString());

    // The window goes on: the corrected reading calculates.
    form->DatGrid->setCells(1, 1, QStringLiteral("102,0"));
    QTest::mouseClick(form->bbResult, Qt::LeftButton);
    QCOMPARE(errors->texts.size(), 1);
    QCOMPARE(form->ResList->Values(Keys.at(0)), QStringLiteral("101"));
    QVERIFY(form->isVisible());
    QVERIFY(form->bbResult->isEnabled());
    errors->texts.clear();
}

// The real box: the failed handler has returned, the box stands over the window until OK.
void MainWindowTest::realErrorBoxBlocksWindowNotHandler() {
    show();
    // setPresenter hands back the presenter in place, which records errors, and installs an empty
    // one, so a real message box is shown. The saved presenter is put back at the end.
    const ErrorBox::Presenter recorder = ErrorBox::setPresenter({});
    form->DatGrid->setRowCount(4);
    form->DatGrid->setCells(1, 2, QStringLiteral("abc"));
    QTest::mouseClick(form->bbResult, Qt::LeftButton);

    // The box is a child of the form and window-modal, which means the click handler has already
    // returned while the box stays open.
    auto *box = form->findChild<QMessageBox *>();
    QVERIFY(box);
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QCOMPARE(box->windowTitle(), QStringLiteral("Mirelo"));
    QCOMPARE(box->text(), QStringLiteral("'abc' - неверное дробное значение."));
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    // Waits until the box is gone after OK.
    QTRY_VERIFY(!form->findChild<QMessageBox *>());
    ErrorBox::setPresenter(recorder);
    // Nothing was recorded, because the recording presenter was not installed during the click.
    QVERIFY(errors->texts.isEmpty());
}

void MainWindowTest::errorBoxLooksAsItShould() {
    // createBox only builds the box, so its settings can be read without it ever being shown.
    const auto box = ErrorBox::createBox(form.get(), ApplicationTitle,
                                         QStringLiteral("'<b>' - неверное дробное значение."));
    QCOMPARE(ApplicationTitle, QStringLiteral("Mirelo"));
    QCOMPARE(box->windowTitle(), QStringLiteral("Mirelo"));
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->buttons().size(), 1);
    // A reading that looks like markup is shown as typed.
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->text(), QStringLiteral("'<b>' - неверное дробное значение."));
    QCOMPARE(box->parentWidget(), form.get());
}

// The rows fit one rule: a full stop is added when the last character's code is above that of '.'.
// A letter or '3' gets one, while '.' itself and ')' (below it) get none. Empty text stays empty.
void MainWindowTest::fullStopRule_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter gets a full stop") << "Нецелочисленное деление на ноль"
                                             << "Нецелочисленное деление на ноль.";
    QTest::newRow("full stop stays single") << "Готово."
                                            << "Готово.";
    QTest::newRow("character below the full stop gets none") << "(1 - 1)"
                                                             << "(1 - 1)";
    QTest::newRow("digit gets a full stop") << "строка 3"
                                            << "строка 3.";
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void MainWindowTest::fullStopRule() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // The recorder captures the text shown, with no real box appearing.
    ErrorBox::show(form.get(), message);
    QCOMPARE(errors->texts, QStringList({shown}));
    errors->texts.clear();
}

void MainWindowTest::longQuotedReadingShortenedInBox_data() {
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("shown");
    const QString unreadable = QStringLiteral("' - неверное дробное значение");
    // "1,2," repeated 15 times is exactly 60 UTF-16 units.
    const QString sixty = QStringLiteral("1,2,").repeated(15);
    QTest::newRow("sixty characters shown whole") << sixty << "'" + sixty + unreadable + ".";
    QTest::newRow("sixty-one cut to sixty and an ellipsis") << sixty + "9"
                                                            << "'" + sixty + "…" + unreadable + ".";
    // U+1D7D9, a mathematical digit, is two UTF-16 halves; the cut does not split it.
    const QString twoHalves = QString::fromUcs4(U"\U0001D7D9");
    // 59 units, then a surrogate pair, then "00", is 63 units. A cut at 60 would leave only the
    // first half of the pair, so the shown text keeps 59 units and then the ellipsis.
    QTest::newRow("a character of two halves at the cut goes whole")
        << sixty.left(59) + twoHalves + "00"
        << "'" + sixty.left(59) + "…" + unreadable + ".";
    // The reading is 62 units starting with a quote. Its first 60 units are that quote and 59
    // units of the sixty, and the box adds its own quote in front of them.
    QTest::newRow("quotes inside the reading") << "'" + sixty + "'"
                                               << "''" + sixty.left(59) + "…" + unreadable + ".";
}

// The box quotes a long reading by its beginning; the error keeps the whole text.
void MainWindowTest::longQuotedReadingShortenedInBox() {
    QFETCH(QString, reading);
    QFETCH(QString, shown);
    // guard runs the lambda and reports the conversion error it throws. Only this kind of error
    // has its quoted reading cut short.
    ErrorBox::guard(form.get(), [&] { throw EConvertError(reading.toStdString()); });
    QCOMPARE(errors->texts, QStringList({shown}));
    errors->texts.clear();
    // Another error that quotes the same text keeps its whole message.
    const QString other = "'" + reading + "' - нет";
    // A different error type quoting the same long text is shown whole, with only the full stop
    // added.
    ErrorBox::guard(form.get(), [&] { throw EMireloError(other.toStdString()); });
    QCOMPARE(errors->texts, QStringList({other + "."}));
    errors->texts.clear();
}

void MainWindowTest::linkHoverAndLeave() {
    show();
    // Moving the pointer onto the link turns it blue and pushes a pointing-hand override cursor.
    QTest::mouseMove(form.get(), form->URL->mapTo(form.get(), QPoint(10, 10)));
    QTRY_VERIFY(form->URL->isHovered());
    QCOMPARE(form->URL->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);

    // Moving onto the data caption restores maroon and leaves no override cursor.
    QTest::mouseMove(form.get(), form->Panel1->mapTo(form.get(), QPoint(10, 10)));
    QTRY_VERIFY(!form->URL->isHovered());
    QCOMPARE(form->URL->palette().color(QPalette::WindowText), Maroon);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void MainWindowTest::linkHoverStaysBalanced() {
    show();
    // Two enters and two leaves in a row must leave no override cursor behind, whatever counting
    // the link does.
    sendEnter(form->URL);
    sendEnter(form->URL);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    sendLeave(form->URL);
    sendLeave(form->URL);
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // Hidden or gone while hovered, the link gives the cursor back.
    sendEnter(form->URL);
    // Hiding the link while it is hovered must give the cursor back, with no leave event sent.
    form->URL->hide();
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    form->URL->show();
    sendEnter(form->URL);
    // Destroying the whole window while hovered must also give it back. cleanup then resets an
    // empty pointer and checks the stack once more.
    form.reset();
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void MainWindowTest::linkClickOpensAddress() {
    show();
    // While alive, the recorder lists every address that the click asks to open.
    UrlRecorder recorder;
    QTest::mouseClick(form->URL, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(recorder.opened, QList<QUrl>({QUrl(QStringLiteral(MIRELO_URL))}));
}

// The readings 12,31, 12,35, 12,29, 12,33 and 12,30 sum to 61,58, so their mean is 12,316, as the
// summary shows.
void MainWindowTest::resizeKeepsWorkAndRefitsColumns() {
    show();
    enterWorkingModeWithReadings({"12,31", "12,35", "12,29", "12,33", "12,30"});
    form->Proba->setCurrentIndex(1);
    QTest::mouseClick(form->bbResult, Qt::LeftButton);
    QCOMPARE(form->ResList->Values(Keys.at(5)), QStringLiteral("x = 12,316 ± 0,03;   0,0024"));
    const QString caption = form->LbResult->text();
    QStringList deviations;
    for (int r = 1; r <= 5; ++r)
        deviations << form->DatGrid->Cells(2, r);
    const QList<QPointF> points = form->Series1->points();

    // Shrinks the default column width to 50 before resizing, so the test can see the resize refit
    // every column to 79 again.
    form->DatGrid->setDefaultColWidth(50);
    form->resize(900, 520);
    QTRY_COMPARE(form->size(), QSize(900, 520));
    // The five readings keep their rows, 6 with the header, and the deviations, results, caption,
    // points and mode all survive the resize.
    QCOMPARE(form->DatGrid->RowCount(), 6);
    for (int r = 1; r <= 5; ++r) {
        QCOMPARE(form->DatGrid->Cells(1, r),
                 QStringList({"12,31", "12,35", "12,29", "12,33", "12,30"}).at(r - 1));
        QCOMPARE(form->DatGrid->Cells(2, r), deviations.at(r - 1));
    }
    QCOMPARE(form->ResList->Values(Keys.at(5)), QStringLiteral("x = 12,316 ± 0,03;   0,0024"));
    QCOMPARE(form->LbResult->text(), caption);
    QCOMPARE(form->Series1->points(), points);
    QVERIFY(form->demoCheck->isChecked());
    // Left-aligned panels keep their widths; the column widths are fitted again.
    QCOMPARE(form->DatGrid->width(), 243);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(form->DatGrid->ColWidths(c), 79);
    QCOMPARE(form->LogoPnl->width(), 209);
}

// After a calculation the first value cell is selected; the test looks for its highlight.
void MainWindowTest::unfocusedResultListShowsNoHighlight() {
    show();
    form->Step3->trigger();
    ValueList *list = form->ResList;
    const QModelIndex cell = list->model()->index(0, 1);
    QVERIFY(list->selectionModel()->isSelected(cell));
    // A spot of the selected cell right of its text.
    const QRect rect = list->visualRect(cell);
    // The spot is 6 px inside the cell's right edge, past the text, on the cell's middle line. It
    // is mapped from viewport to list coordinates because grab() pictures the whole list.
    const QPoint spot = list->viewport()->mapTo(list, QPoint(rect.right() - 6, rect.center().y()));
    const auto colourAtSpot = [&] { return list->grab().toImage().pixelColor(spot); };

    QCOMPARE(QApplication::focusWidget(), form->DatGrid);
    // While the grid has focus, the selected cell shows only the list's background. Once the list
    // has focus the colour differs, and it returns to the background when focus goes back to the
    // grid.
    QCOMPARE(colourAtSpot(), list->Color());
    list->setFocus();
    QCOMPARE(QApplication::focusWidget(), list);
    QVERIFY(colourAtSpot() != list->Color());
    form->DatGrid->setFocus();
    QCOMPARE(colourAtSpot(), list->Color());
}

void MainWindowTest::chartPointsInsideAxesAndDescribed() {
    show();
    // The readings -100, 1 and 300 have mean 201 / 3 = 67, so their deviations are -167, -66 and
    // 233.
    enterWorkingModeWithReadings({"-100", "1", "300"});
    QTest::mouseClick(form->bbResult, Qt::LeftButton);
    QCOMPARE(form->Series1->count(), 3);
    // The axes and the description follow once the refill is over.
    QCoreApplication::processEvents();
    const DeviationChart::AxisRange vertical = form->Chart1->verticalRange();
    const DeviationChart::AxisRange horizontal = form->Chart1->horizontalRange();
    // Every point of both series must lie within the current axis ranges.
    for (ChartSeries *series : {form->Series1, form->Series2}) {
        const QList<QPointF> points = series->points();
        for (const QPointF &point : points) {
            QVERIFY2(vertical.min <= point.y() && point.y() <= vertical.max,
                     qPrintable(QString::number(point.y())));
            QVERIFY(horizontal.min <= point.x() && point.x() <= horizontal.max);
        }
    }
    const QString description = chartDescription();
    QVERIFY2(description.contains(QStringLiteral("(x - <x>) — опыт 1: ")), qPrintable(description));
    for (int r = 1; r <= 3; ++r) {
        // Formats each deviation the way the description is expected to: general format with 4
        // digits.
        const QString deviation =
            QString::fromStdString(FloatToStrF(form->Series1->at(r - 1).y(), ffGeneral, 4, 0));
        QVERIFY2(description.contains(QStringLiteral("опыт %1: %2").arg(r).arg(deviation)),
                 qPrintable(description));
    }
    // The zero line is described as three zeros.
    QVERIFY(description.contains(QStringLiteral("<x> — опыт 1: 0; опыт 2: 0; опыт 3: 0.")));

    // After refresh the description returns to its empty-chart text.
    QTest::mouseClick(form->bbUpdate, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(chartDescription(), QStringLiteral("Точек нет."));
}

void MainWindowTest::focusAndTabOrder() {
    show();
    QCOMPARE(QApplication::focusWidget(), form->DatGrid);
    // Focuses a widget, sends one key and returns whatever widget has focus afterwards.
    const auto tabFrom = [](QWidget *from, Qt::Key key) {
        from->setFocus();
        QTest::keyClick(from, key);
        return QApplication::focusWidget();
    };
    // The traced order is DatGrid, Proba, demoCheck, ResList, then back to DatGrid; Backtab walks
    // it in reverse.
    QCOMPARE(tabFrom(form->ResList, Qt::Key_Tab), form->DatGrid);
    QCOMPARE(tabFrom(form->Proba, Qt::Key_Tab), form->demoCheck);
    QCOMPARE(tabFrom(form->demoCheck, Qt::Key_Tab), form->ResList);
    QCOMPARE(tabFrom(form->Proba, Qt::Key_Backtab), form->DatGrid);
    QCOMPARE(tabFrom(form->ResList, Qt::Key_Backtab), form->demoCheck);

    // The help lies over the result list: Tab goes round it until the help closes.
    form->HelpRed->show();
    // With the help shown, Backtab from Proba lands on the help panel and the hidden result list
    // drops out: Tab from demoCheck goes straight to DatGrid.
    QCOMPARE(tabFrom(form->Proba, Qt::Key_Backtab), form->HelpRed);
    QVERIFY(!form->ResList->isVisible());
    QCOMPARE(tabFrom(form->demoCheck, Qt::Key_Tab), form->DatGrid);
    form->HelpRed->hide();
    // Once the help is hidden, Tab from demoCheck reaches the result list again.
    QCOMPARE(tabFrom(form->demoCheck, Qt::Key_Tab), form->ResList);
}

// The four rows cross the default and smallest sizes with the panel that F6 on the grid opens,
// open or closed.
void MainWindowTest::labelsKeepClearOfFields_data() {
    QTest::addColumn<bool>("smallest");
    QTest::addColumn<bool>("panel");
    QTest::newRow("default size") << false << false;
    QTest::newRow("default size, panel Итог open") << false << true;
    QTest::newRow("smallest size") << true << false;
    QTest::newRow("smallest size, panel Итог open") << true << true;
}

// Every caption that names a field (a label with its buddy, a radio button or a check box)
// shows its whole text and keeps at least 4 px from every field beside it, at the window's
// default size and at its smallest, whatever faces the system gives the families.
void MainWindowTest::labelsKeepClearOfFields() {
    QFETCH(bool, smallest);
    QFETCH(bool, panel);
    show();
    if (panel)
        QTest::keyClick(form->DatGrid, Qt::Key_F6);
    // The layout takes in the panel first: the smallest size is the open panel's.
    QApplication::processEvents();
    // resize(1, 1) is clamped to the window's minimum size, and that is what the comparison below
    // expects.
    if (smallest)
        form->resize(1, 1);
    QCOMPARE(form->size(), smallest ? form->minimumSize() : TMainForm::ClientSize);
    QApplication::processEvents();
    const auto inWindow = [this](const QWidget *w, QSize size) {
        return QRect(w->mapTo(form.get(), QPoint(0, 0)), size);
    };
    QList<QWidget *> fields;
    // Fields are combo boxes and line edits; a line edit inside a combo box is counted through the
    // combo.
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const bool field =
            qobject_cast<QComboBox *>(w) ||
            (qobject_cast<QLineEdit *>(w) && !qobject_cast<QComboBox *>(w->parent()));
        if (field && w->isVisible())
            fields << w;
    }
    // The minimum counts differ with the panel open, which adds its own fields and captions.
    QVERIFY(fields.size() >= (panel ? 8 : 1));
    QList<QWidget *> captions;
    for (QLabel *label : form->findChildren<QLabel *>()) {
        if (label->buddy() && label->isVisible())
            captions << label;
    }
    for (QAbstractButton *box : form->findChildren<QAbstractButton *>()) {
        if ((qobject_cast<QRadioButton *>(box) || qobject_cast<QCheckBox *>(box)) &&
            box->isVisible())
            captions << box;
    }
    QVERIFY(captions.size() >= (panel ? 8 : 2));
    for (const QWidget *caption : captions) {
        const QString name = caption->property("text").toString();
        QVERIFY2(caption->width() >= caption->sizeHint().width(), qPrintable(name + " is cut"));
        // The caption's text box starts at its left edge and is as wide as its size hint.
        const QRect text = inWindow(caption, {caption->sizeHint().width(), caption->height()});
        for (const QWidget *field : fields) {
            const QRect place = inWindow(field, field->size());
            // Only fields that overlap the caption vertically are checked.
            if (place.bottom() < text.top() || place.top() > text.bottom())
                continue;
            // QRect::right() is left + width - 1, hence the final -1. A field starting at x 110
            // beside text ending at 105 gives 110 - 105 - 1 = 4 clear pixels.
            const int gap = std::max(place.left() - text.right(), text.left() - place.right()) - 1;
            QVERIFY2(gap >= 4, qPrintable(QStringLiteral("«%1» is %2 px from %3")
                                              .arg(name)
                                              .arg(gap)
                                              .arg(field->objectName())));
        }
    }
}

void MainWindowTest::snapshotIsTheWindow() {
    show();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("window.png"));
    // saveSnapshot writes the picture to a file in a temporary folder that is removed when dir
    // goes out of scope.
    form->saveSnapshot(path);
    const QImage picture(path);
    // The image is in device pixels: at ratio 2 the 752 x 435 window saves as 1504 x 870.
    QCOMPARE(picture.size(), QSize(752, 435) * form->devicePixelRatio());
    // The pixel at (3, 200) is expected to show the window's background colour.
    QCOMPARE(picture.pixelColor(3, 200), form->palette().color(QPalette::Window));
}

// Builds the application and runs every private slot in declared order, with init before each and
// cleanup after.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
