// The results out of the window, driven as a user drives it: the context menus of the result
// list, the caption and the chart, the keys Ctrl+C, Ctrl+Shift+C, Ctrl+E and Ctrl+P, and what
// arrives on the clipboard, in the saved files and on the printed page.

#include "calc/DecimalText.h"
#include "calc/Errors.h"
#include "calc/LabResult.h"
#include "calc/Work.h"
#include "report/ChartSvg.h"
#include "support/CalcSheet.h"
#include "support/ContextMenu.h"
#include "support/ErrorRecorder.h"
#include "support/Fixtures.h"
#include "support/HtmlTables.h"
#include "support/PdfText.h"
#include "support/Skip.h"
#include "support/SvgFile.h"
#include "table/MeasurementGrid.h"
#include "widgets/ValueList.h"
#include "window/ExportMethods.h"
#include "window/ItogPanel.h"
#include "window/UInaccur.h"

#include "chart/DeviationChart.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextTable>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Exact texts the error recorder must collect when an export is asked for before any calculation,
// and when the table changed after it; tests compare whole lists, so the wording must match letter
// for letter.
const QString NoResults = u"Результатов пока нет: нажмите «Расчитать»."_s;
const QString ReadingsChanged = u"Показания изменились после расчёта: нажмите «Расчитать»."_s;
// Put on the clipboard before each test, so an unchanged clipboard shows that nothing was copied.
const QString Sentinel = u"что было в буфере"_s;

// The expected text lines of a full copy for the readings 1,5, 1,6 and 1,7; tests take slices of
// it, such as mid(7, 6) for the result list's rows.
const QStringList &ThreeLines = Fixture::ThreeReadingsCopied;

// The lines of a copied text as the rows of one table three cells wide, as the HTML holds them.
QStringList rectangle(const QStringList &lines) {
    QStringList rows;
    for (const QString &line : lines) {
        // The empty line left by the text's final newline makes no row; an empty line elsewhere,
        // such as the gap between two tables, becomes a row of three empty cells, "\t\t".
        if (&line == &lines.back() && line.isEmpty())
            break;
        QStringList cells = line.split(u'\t');
        // Two-cell rows such as "Параметр\tЗначение" get an empty third cell, becoming
        // "Параметр\tЗначение\t", because the HTML tables are three cells wide.
        while (cells.size() < 3)
            cells << QString();
        rows << cells.join(u'\t');
    }
    return rows;
}

// A cell as Calc holds it: a text that is a number by the reading rules as that number, any
// other text as the same text.
void checkCell(const CalcSheet::Cell &cell, const QString &text, const QString &where) {
    std::optional<double> number;
    try {
        // The expected text is read with the program's own parser; an EConvertError leaves number
        // empty, so texts it refuses, such as "№ опыта" or "x = 12,316 ± 0,03;   0,0024", must
        // arrive as string cells.
        number = static_cast<double>(StrToFloat(text.toStdString()));
    } catch (const EConvertError &) {
    }
    if (number) {
        QVERIFY2(cell.type == u"float"_s, qPrintable(where + u" is "_s + cell.type));
        // Compared as a double, the long double narrowed first, as the cell stores it.
        QCOMPARE(cell.value, *number);
    } else {
        QVERIFY2(cell.type == u"string"_s, qPrintable(where + u" is "_s + cell.type));
        QCOMPARE(cell.text, text);
    }
}

// Returns an empty string when the file cannot be opened, so a later contains check fails instead
// of throwing.
QString fileText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Each test starts from a fresh, shown and active main window; the file and print dialogs are
// replaced for the whole case and answer from savePath, saveFilter and printPath, which a test
// sets before it runs a command, while every question they get is logged in asked.
class ExportTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void contextMenus_data();
    void contextMenus();
    void copyResults_data();
    void copyResults();
    void copyKeys_data();
    void copyKeys();
    void noResultsYet_data();
    void noResultsYet();
    void saveReport_data();
    void saveReport();
    void cancelledDialogsDoNothing();
    void unwritableReport_data();
    void unwritableReport();
    void printReport();
    void chartPicture_data();
    void chartPicture();
    void exportAfterTableChange_data();
    void exportAfterTableChange();
    void csvOpensInCalc_data();
    void csvOpensInCalc();
    void copiedHtmlOpensInCalc();
    void labResultGoesWithEveryExport_data();
    void labResultGoesWithEveryExport();
    void wholeWork_data();
    void wholeWork();

private:
    void enterReadings(const QStringList &readings);
    void calculate(const QStringList &readings);
    QWidget *menuSource(const QString &name) const;
    QMenu *openMenu(const QString &source);
    void choose(QMenu *menu, const QString &text);
    void run(const QString &command);
    // Changes the table the way a user does: "edit", "open edit", …
    void changeTable(const QString &change);
    void type(const QString &text);
    void press(Qt::Key key);

    // Created before the form in init and destroyed after it in cleanup, so every message the form
    // raises during its life is recorded.
    std::unique_ptr<ErrorRecorder> errors;
    std::unique_ptr<TMainForm> form;
    // A fresh temporary folder per test; tests that expect a refusal check that it stays empty.
    std::unique_ptr<QTemporaryDir> dir;
    // What the replaced dialogs answer, and what they were asked.
    QString savePath;
    // When empty, the save dialog leaves the selected filter as the code under test passed it.
    QString saveFilter;
    QStringList asked;
    // When empty, the print dialog answers false, as a cancelled dialog does.
    QString printPath;
    // The dialogs in place before the case, put back in cleanupTestCase.
    ResultExport::SaveDialog previousSave;
    ResultExport::PrintDialog previousPrint;
};

// The lambdas capture this and read the fields only when called, so values a test sets after init
// still reach the dialogs.
void ExportTest::initTestCase() {
    previousSave =
        ResultExport::setSaveDialog([this](QWidget *, const QString &caption, const QString &,
                                           const QString &filters, QString *selected) {
            // Logs the caption and the filter list joined by '|', e.g. "Сохранить отчёт|PDF
            // (*.pdf);;HTML (*.html);;CSV (*.csv)", which saveReport compares.
            asked << caption + u'|' + filters;
            if (!saveFilter.isEmpty())
                *selected = saveFilter;
            // An empty savePath, the state after init, is returned as the chosen file;
            // cancelledDialogsDoNothing relies on it acting as a cancel.
            return savePath;
        });
    previousPrint = ResultExport::setPrintDialog([this](QWidget *, QPrinter *printer) {
        asked << u"print"_s;
        if (printPath.isEmpty())
            return false;
        // Output goes to a PDF file at printPath instead of a device, so the printed page can be
        // read back with PdfText.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printPath);
        return true;
    });
}

void ExportTest::cleanupTestCase() {
    ResultExport::setSaveDialog(std::move(previousSave));
    ResultExport::setPrintDialog(std::move(previousPrint));
}

void ExportTest::init() {
    errors = std::make_unique<ErrorRecorder>();
    dir = std::make_unique<QTemporaryDir>();
    savePath.clear();
    saveFilter.clear();
    printPath.clear();
    asked.clear();
    // Set before the form exists, so whatever replaces it can only come from the test's own
    // actions.
    QGuiApplication::clipboard()->setText(Sentinel);
    form = std::make_unique<TMainForm>();
    form->show();
    // Waiting for exposure and then for activation makes keystrokes and shortcuts sent later reach
    // this window's focus widget.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void ExportTest::cleanup() {
    // A context menu left open by a failed test is closed before the form is destroyed.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // The form goes first, so the recorder still exists for anything it reports while closing, and
    // the folder outlives both.
    form.reset();
    errors.reset();
    dir.reset();
}

void ExportTest::enterReadings(const QStringList &readings) {
    // Row 0 of the grid is left out, so the grid needs one row more than there are readings;
    // reading r goes to column 1, row r.
    QTest::mouseClick(form->demoCheck, Qt::LeftButton);
    form->DatGrid->setRowCount(static_cast<int>(readings.size()) + 1);
    for (int r = 1; r <= readings.size(); ++r)
        form->DatGrid->setCells(1, r, readings.at(r - 1));
}

void ExportTest::calculate(const QStringList &readings) {
    enterReadings(readings);
    form->DatGrid->setFocus();
    // F9 on the focused grid starts the calculation, as the user's key does.
    QTest::keyClick(form->DatGrid, Qt::Key_F9);
}

// The result list's viewport, not the list itself, receives the mouse events of an item view; any
// name other than the first two selects Chart1.
QWidget *ExportTest::menuSource(const QString &name) const {
    if (name == u"ResList"_s)
        return form->ResList->viewport();
    if (name == u"LbResult"_s)
        return form->LbResult;
    return form->Chart1;
}

QMenu *ExportTest::openMenu(const QString &source) {
    return openContextMenu(form.get(), menuSource(source));
}

void ExportTest::choose(QMenu *menu, const QString &text) {
    for (QAction *action : menu->actions()) {
        if (action->text() == text) {
            // Clicks the centre of the item's rectangle, so the action fires through the menu's
            // own mouse handling, as for a user.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    }
    // text() holds the label without its shortcut, so commands name items as "Копировать
    // результаты", never with "\tCtrl+Shift+C".
    QFAIL(qPrintable(u"no menu item "_s + text));
}

// A command as a user gives it: "menu <source>|<item>" or a key sequence.
void ExportTest::run(const QString &command) {
    // E.g. "menu LbResult|Копировать результаты": mid(5) strips "menu ", the part before '|'
    // selects the widget and the rest is the item.
    if (command.startsWith(u"menu "_s)) {
        const QStringList parts = command.mid(5).split(u'|');
        QMenu *menu = openMenu(parts[0]);
        QVERIFY2(menu, "no context menu");
        choose(menu, parts[1]);
        return;
    }
    // Anything else is parsed by QKeySequence, e.g. "Ctrl+Shift+C", and sent to the focus widget,
    // or to the form when none has focus, so shortcuts that belong to the focused widget, such as
    // Ctrl+C on the list, are reached.
    const QKeySequence keys(command);
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
    QTest::keySequence(target, keys);
}

void ExportTest::contextMenus_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("items");
    // Each item is compared as its text, a tab and its shortcut; an item without a shortcut ends
    // in a bare tab, as "Сохранить график…\t" does.
    const QStringList common{u"Копировать результаты\tCtrl+Shift+C"_s,
                             u"Сохранить отчёт…\tCtrl+E"_s, u"Печать…\tCtrl+P"_s};
    // The panels, then the work's own commands close every menu.
    const QStringList closing{u"Итог…\tF6"_s,         u"Работа…\tF7"_s,
                              u"Создать\tCtrl+N"_s,   u"Открыть…\tCtrl+O"_s,
                              u"Сохранить\tCtrl+S"_s, u"Сохранить как…\tCtrl+Shift+S"_s};
    QTest::newRow("result list: its rows first")
        << u"ResList"_s << QStringList{u"Копировать строки\tCtrl+C"_s} + common + closing;
    QTest::newRow("caption") << u"LbResult"_s << common + closing;
    QTest::newRow("chart: its picture before the panel")
        << u"Chart1"_s << common + QStringList{u"Сохранить график…\t"_s} + closing;
}

void ExportTest::contextMenus() {
    QFETCH(QString, source);
    QFETCH(QStringList, items);
    QMenu *menu = openMenu(source);
    QVERIFY2(menu, "no context menu");
    QStringList shown;
    // Separators are skipped, so only the items and their order are compared.
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            shown << action->text() + u'\t' + action->shortcut().toString();
    }
    QCOMPARE(shown, items);
    menu->close();
    // Opening and closing a menu must report nothing.
    QCOMPARE(errors->texts, QStringList());
}

void ExportTest::copyResults_data() {
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("calculationErrors");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("tables");
    // Each row gives the readings, the widget whose menu copies, the errors the calculation must
    // report, the expected text lines and the expected HTML table rows.
    QTest::newRow("calculated, from the caption")
        << QStringList{u"1,5"_s, u"1,6"_s, u"1,7"_s} << u"LbResult"_s << QStringList{} << ThreeLines
        << rectangle(ThreeLines);
    // The relative error divides by a zero mean: what the window shows up to there is
    // copied.
    const QStringList stopped{u"№ опыта\tх\tx - <x>"_s,
                              u"1\t-1\t-1"_s,
                              u"2\t0\t0"_s,
                              u"3\t1\t1"_s,
                              QString(),
                              u"Параметр\tЗначение"_s,
                              u"Доверительная вероятность\t0,90"_s,
                              u"Среднее арифметическое  <x>\t0"_s,
                              u"Коэффициент Стьюдента  t\t2,92"_s,
                              u"Дисперсия  S\t0,58"_s,
                              u"Абcолютная погрешность\t1,7"_s};
    // The copied text ends in a newline, hence the extra empty line, which rectangle drops for the
    // HTML rows.
    QTest::newRow("stopped by a zero mean, from the list")
        << QStringList{u"-1"_s, u"0"_s, u"1"_s} << u"ResList"_s
        << QStringList{u"Нецелочисленное деление на ноль."_s} << stopped + QStringList{QString()}
        << rectangle(stopped);
}

void ExportTest::copyResults() {
    QFETCH(QStringList, readings);
    QFETCH(QString, source);
    QFETCH(QStringList, calculationErrors);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, tables);
    calculate(readings);
    // Waits until the grid's first deviation cell shows the third field of the second copied line,
    // i.e. the calculation has filled the table.
    QTRY_COMPARE(form->DatGrid->Cells(2, 1), lines[1].section(u'\t', 2));
    // The calculation's own errors are recorded before the copy, and the same list is checked
    // after it, so copying adds none.
    QCOMPARE(errors->texts, calculationErrors);

    run(u"menu "_s + source + u"|Копировать результаты"_s);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // Waits until the clipboard no longer holds the sentinel, i.e. the copy has arrived.
    QTRY_VERIFY(data->text() != Sentinel);
    QVERIFY(data->hasFormat(u"text/plain"_s));
    QVERIFY(data->hasFormat(u"text/html"_s));
    // Split on '\n' alone, so the copy must use bare newlines and end with one, which gives the
    // final empty element.
    QCOMPARE(data->text().split(u'\n'), lines);
    // The HTML must hold the same cells as the text, shaped into three-wide rows as rectangle
    // makes them.
    QCOMPARE(HtmlTables::rows(data->html()), tables);
    QCOMPARE(errors->texts, calculationErrors);
}

void ExportTest::copyKeys_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("Ctrl+C on the result list: its rows")
        << u"ResList"_s << u"Ctrl+C"_s << ThreeLines.mid(7, 6) + QStringList{QString()};
    QTest::newRow("Ctrl+Shift+C anywhere: the whole result")
        << u"DatGrid"_s << u"Ctrl+Shift+C"_s << ThreeLines;
    // With the grid focused, Ctrl+C copies the selected reading, not the results.
    QTest::newRow("Ctrl+C on the table stays the table's own")
        << u"DatGrid"_s << u"Ctrl+C"_s << QStringList{u"1,5"_s};
}

void ExportTest::copyKeys() {
    QFETCH(QString, focus);
    QFETCH(QString, keys);
    QFETCH(QStringList, lines);
    calculate({u"1,5"_s, u"1,6"_s, u"1,7"_s});
    // The caption for 1,5, 1,6 and 1,7 at the default probability; waiting on it means the
    // calculation has finished.
    QTRY_COMPARE(form->LbResult->text(), u"Результат: X = 1,6 ± 0,17;  0,11"_s);
    if (focus == u"ResList"_s) {
        // Clicks row 0, column 1 of the list, so the list takes focus as by mouse.
        QTest::mouseClick(form->ResList->viewport(), Qt::LeftButton, {},
                          form->ResList->visualRect(form->ResList->model()->index(0, 1)).center());
        QTRY_VERIFY(form->ResList->hasFocus());
    } else {
        // Focus stays on the grid from calculate; row 1 is selected so Ctrl+C has the reading 1,5
        // to copy.
        form->DatGrid->setRow(1);
        QTRY_VERIFY(form->DatGrid->hasFocus());
    }
    run(keys);
    QTRY_VERIFY(QGuiApplication::clipboard()->text() != Sentinel);
    QStringList copied = QGuiApplication::clipboard()->text().split(u'\n');
    // For a one-line expectation only the first line, trimmed, is compared, so a trailing newline
    // or padding in the grid's own copy does not matter.
    if (lines.size() == 1)
        copied = {copied.value(0).trimmed()};
    QCOMPARE(copied, lines);
    QCOMPARE(errors->texts, QStringList());
}

void ExportTest::noResultsYet_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("copy from the caption's menu") << u"menu LbResult|Копировать результаты"_s;
    // The "list " prefix is handled in noResultsYet: focus moves to the result list and the rest
    // is sent as keys.
    QTest::newRow("Ctrl+C on the result list") << u"list Ctrl+C"_s;
    QTest::newRow("Ctrl+E") << u"Ctrl+E"_s;
    QTest::newRow("Ctrl+P") << u"Ctrl+P"_s;
    QTest::newRow("report from the chart's menu") << u"menu Chart1|Сохранить отчёт…"_s;
    QTest::newRow("chart picture from its menu") << u"menu Chart1|Сохранить график…"_s;
}

// Save and print paths are set, so an export that got past the no-results check would write a file
// or ask a dialog; instead the clipboard must keep the sentinel, no dialog be asked and the folder
// stay empty.
void ExportTest::noResultsYet() {
    QFETCH(QString, command);
    savePath = dir->filePath(u"отчёт.pdf"_s);
    printPath = dir->filePath(u"печать.pdf"_s);
    if (command.startsWith(u"list "_s)) {
        form->ResList->setFocus();
        QTRY_VERIFY(form->ResList->hasFocus());
        command = command.mid(5);
    }
    run(command);
    // Each command must record the NoResults message exactly once, and nothing else.
    QTRY_COMPARE(errors->texts, QStringList{NoResults});
    QCOMPARE(QGuiApplication::clipboard()->text(), Sentinel);
    QCOMPARE(asked, QStringList());
    QVERIFY(QDir(dir->path()).isEmpty());
}

void ExportTest::saveReport_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    // Without an extension the selected filter picks the format and adds its extension; an
    // extension typed in the name wins over the filter, so "отчёт.html" with the PDF filter writes
    // HTML.
    QTest::newRow("PDF by the filter, extension added")
        << u"Ctrl+E"_s << u"отчёт"_s << u"PDF (*.pdf)"_s << u"отчёт.pdf"_s;
    QTest::newRow("HTML by the extension, whatever the filter")
        << u"menu ResList|Сохранить отчёт…"_s << u"отчёт.html"_s << u"PDF (*.pdf)"_s
        << u"отчёт.html"_s;
    QTest::newRow("CSV by the filter, from the caption's menu")
        << u"menu LbResult|Сохранить отчёт…"_s << u"таблица"_s << u"CSV (*.csv)"_s
        << u"таблица.csv"_s;
}

void ExportTest::saveReport() {
    QFETCH(QString, command);
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    if (written.endsWith(u".svg"_s) && !ChartSvgAvailable())
        QSKIP("Qt Svg is not built for this system: the chart is saved as PNG only");
    calculate({u"1,5"_s, u"1,6"_s, u"1,7"_s});
    QTRY_COMPARE(form->LbResult->text(), u"Результат: X = 1,6 ± 0,17;  0,11"_s);
    savePath = dir->filePath(typed);
    saveFilter = filter;
    run(command);
    const QString path = dir->filePath(written);
    QTRY_VERIFY(QFileInfo::exists(path));
    // Exactly one dialog was asked, offering the three formats in this order.
    QCOMPARE(asked, QStringList{u"Сохранить отчёт|PDF (*.pdf);;HTML (*.html);;CSV (*.csv)"_s});
    // Only the one file is written: no temporary or second file is left in the folder.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{written});
    QCOMPARE(errors->texts, QStringList());

    // The report's date in the form dd.MM.yyyy, taken at check time.
    const QString now = QDateTime::currentDateTime().toString(u"dd.MM.yyyy"_s);
    if (written.endsWith(u".pdf"_s)) {
        QString error;
        // The report must fit on one page.
        QCOMPARE(PdfText::pages(path, &error), 1);
        const QString text = PdfText::lines(path, &error).join(u'\n');
        QCOMPARE(error, QString());
        // The window's double space after ';' appears as one space in the PDF text, so the
        // expected fragments use single spaces.
        for (const QString &expected :
             {u"Расчёт погрешности прямого измерения"_s, u"Дата и время: "_s + now,
              u"Доверительная вероятность: 0,90"_s, u"Число опытов: 3"_s,
              u"2 1,6 1,332E-16 Дисперсия S 0,058"_s, u"Результат x = 1,6 ± 0,17; 0,11"_s,
              u"Результат: X = 1,6 ± 0,17; 0,11"_s, u"Разброс результатов измерений"_s})
            QVERIFY2(text.contains(expected), qPrintable(expected + u"\n---\n"_s + text));
    } else if (written.endsWith(u".html"_s)) {
        const QString html = fileText(path);
        // The tables without the result row: the report states the result once, as the
        // headline above them.
        QCOMPARE(HtmlTables::rows(html), QStringList(ThreeLines.mid(0, 4) + ThreeLines.mid(7, 5)));
        // The plain text holds the headline with the window's double space, and "1,6 ± 0,17"
        // occurs only once, so the tables carry no second result.
        QTextDocument document;
        document.setHtml(html);
        QVERIFY(document.toPlainText().contains(u"Результат: X = 1,6 ± 0,17;  0,11"_s));
        QCOMPARE(document.toPlainText().count(u"1,6 ± 0,17"_s), 1);
        // The chart is embedded as a base64 PNG data URI, so the HTML needs no separate image
        // file.
        QVERIFY(html.contains(u"src=\"data:image/png;base64,"_s));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The CSV starts with the UTF-8 byte order mark, ends lines with CRLF and separates fields
        // with semicolons; numbers containing a comma are quoted, while integers such as 3 are
        // not.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_s);
        QCOMPARE(lines.value(3), u"Число опытов;3"_s);
        QCOMPARE(lines.mid(5, 4),
                 QStringList({u"№ опыта;х;x - <x>"_s, u"1;\"1,5\";\"-0,1\""_s,
                              u"2;\"1,6\";\"1,332E-16\""_s, u"3;\"1,7\";\"0,1\""_s}));
        QVERIFY(lines.contains(u"Доверительная вероятность;\"0,90\""_s));
        // The result keeps the three spaces after ';' that the result list shows.
        QVERIFY(lines.contains(u"Результат;\"x = 1,6 ± 0,17;   0,11\""_s));
    }
}

// Every dialog answer is left empty by init, so the save, print and chart dialogs all act as
// cancelled: each is asked once, in command order, and nothing is written or reported.
void ExportTest::cancelledDialogsDoNothing() {
    calculate({u"1,5"_s, u"1,6"_s, u"1,7"_s});
    QTRY_VERIFY(!form->LbResult->text().isEmpty());
    run(u"Ctrl+E"_s);
    run(u"Ctrl+P"_s);
    run(u"menu Chart1|Сохранить график…"_s);
    QTRY_COMPARE(asked.size(), 3);
    QCOMPARE(asked.at(1), u"print"_s);
    // The chart dialog offers SVG only where ChartSvgAvailable reports the SVG writer built.
    QCOMPARE(asked.at(2), ChartSvgAvailable() ? u"Сохранить график|PNG (*.png);;SVG (*.svg)"_s
                                              : u"Сохранить график|PNG (*.png)"_s);
    QVERIFY(QDir(dir->path()).isEmpty());
    QCOMPARE(errors->texts, QStringList());
}

void ExportTest::unwritableReport_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    // "%1" in a reason is filled with the missing folder's native path in unwritableReport.
    QTest::newRow("saved into a missing folder")
        << u"Ctrl+E"_s << u"нет такой/отчёт.pdf"_s << u"папки «%1» нет"_s;
    QTest::newRow("printed to a file in a missing folder")
        << u"Ctrl+P"_s << u"нет такой/печать.pdf"_s << u"папки «%1» нет"_s;
    // A name of 300 characters is longer than common file systems allow for one name.
    QTest::newRow("saved under a name too long")
        << u"Ctrl+E"_s << QString(300, u'я') + u".csv"_s << u"слишком длинное имя"_s;
    QTest::newRow("printed to a file under a name too long")
        << u"Ctrl+P"_s << QString(300, u'я') + u".pdf"_s << u"слишком длинное имя"_s;
}

// The box names the file and the reason in Russian, whichever command wrote it.
void ExportTest::unwritableReport() {
    QFETCH(QString, command);
    QFETCH(QString, file);
    QFETCH(QString, reason);
    calculate({u"1,5"_s, u"1,6"_s, u"1,7"_s});
    QTRY_VERIFY(!form->LbResult->text().isEmpty());
    const QString path = dir->filePath(file);
    (command == u"Ctrl+P"_s ? printPath : savePath) = path;
    run(command);
    // The box names the file and its folder as the system writes paths.
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    const QString why = reason.contains(u"%1"_s) ? reason.arg(folder) : reason;
    // Exactly one message, naming the full native path and the reason; the folder must stay empty,
    // with nothing written in part.
    QTRY_COMPARE(errors->texts, QStringList{u"Не удалось записать файл «%1»: %2."_s.arg(
                                    QDir::toNativeSeparators(path), why)});
    QVERIFY(QDir(dir->path()).isEmpty());
}

// Printing goes through the replaced print dialog to a one-page PDF whose first text line is the
// report's title.
void ExportTest::printReport() {
    calculate({u"1,5"_s, u"1,6"_s, u"1,7"_s});
    QTRY_VERIFY(!form->LbResult->text().isEmpty());
    printPath = dir->filePath(u"печать.pdf"_s);
    run(u"Ctrl+P"_s);
    QTRY_VERIFY(QFileInfo::exists(printPath));
    QCOMPARE(asked, QStringList{u"print"_s});
    QString error;
    QCOMPARE(PdfText::pages(printPath, &error), 1);
    const QStringList lines = PdfText::lines(printPath, &error);
    QCOMPARE(error, QString());
    QCOMPARE(lines.value(0), u"Расчёт погрешности прямого измерения"_s);
    QVERIFY(lines.contains(u"Результат: X = 1,6 ± 0,17; 0,11"_s));
    QCOMPARE(errors->texts, QStringList());
}

void ExportTest::chartPicture_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    // As with reports, an extension typed in the name wins over the selected filter.
    QTest::newRow("PNG by the filter") << u"график"_s << u"PNG (*.png)"_s << u"график.png"_s;
    QTest::newRow("SVG by the extension") << u"график.svg"_s << u"PNG (*.png)"_s << u"график.svg"_s;
}

void ExportTest::chartPicture() {
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    if (written.endsWith(u".svg"_s) && !ChartSvgAvailable())
        QSKIP("Qt Svg is not built for this system: the chart is saved as PNG only");
    calculate({u"1,5"_s, u"1,6"_s, u"1,7"_s});
    QTRY_VERIFY(!form->LbResult->text().isEmpty());
    savePath = dir->filePath(typed);
    saveFilter = filter;
    run(u"menu Chart1|Сохранить график…"_s);
    const QString path = dir->filePath(written);
    QTRY_VERIFY(QFileInfo::exists(path));
    QCOMPARE(errors->texts, QStringList());
    if (written.endsWith(u".png"_s)) {
        // The PNG is drawn at twice the chart's widget size in each dimension.
        QCOMPARE(QImage(path).size(), form->Chart1->size() * 2);
        return;
    }
    QRect viewBox;
    QVERIFY(SvgFile::renders(path, &viewBox));
    // The SVG must render, with a view box at the origin the size of the widget.
    QCOMPARE(viewBox, QRect(QPoint(0, 0), form->Chart1->size()));
    QVERIFY(fileText(path).contains(u"stroke=\"#804040\""_s));
}

// Sends each character to whatever has focus at that moment, so focus that moves mid-text, e.g.
// into an opened cell editor, is followed; toLatin1 gives 0 for characters outside Latin-1, so
// only digits, commas and Latin letters are typed this way.
void ExportTest::type(const QString &text) {
    for (const QChar ch : text) {
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, ch.toLatin1());
    }
}

void ExportTest::press(Qt::Key key) {
    QWidget *target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, key);
}

// Every change starts by focusing the grid, so keys such as Esc and Enter go to it; an unknown
// change name fails the test.
void ExportTest::changeTable(const QString &change) {
    MeasurementGrid *grid = form->DatGrid;
    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());
    if (change == u"none"_s)
        return;
    if (change.contains(u"edit"_s)) {
        // Row 2 holds 1,6; typing on the focused grid opens its editor with the typed text, so the
        // cell becomes 1,65 only once the editor commits.
        grid->setRow(2);
        if (change.contains(u"same"_s)) {
            // The editor opens on the reading and leaves it as it is.
            press(Qt::Key_F2);
        } else {
            type(u"1,65"_s);
        }
        QVERIFY(grid->isEditing());
        // Tab commits the editor and moves on, after which the cell holds the new reading.
        if (change.contains(u"Tab"_s)) {
            press(Qt::Key_Tab);
            QCOMPARE(grid->Cells(1, 2), u"1,65"_s);
        }
    } else if (change == u"Esc"_s) {
        // Esc and Enter on the grid count as changes: the data rows expect both to make every
        // export refuse.
        press(Qt::Key_Escape);
    } else if (change == u"Enter"_s) {
        press(Qt::Key_Return);
    } else if (change == u"mode"_s) {
        QTest::mouseClick(form->demoCheck, Qt::LeftButton);
    } else if (change.startsWith(u"refresh"_s)) {
        // bbUpdate alone leaves the results out of date; clicking bbResult afterwards
        // recalculates, and exports then go ahead.
        QTest::mouseClick(form->bbUpdate, Qt::LeftButton);
        if (change.endsWith(u"calculate"_s))
            QTest::mouseClick(form->bbResult, Qt::LeftButton);
    } else {
        QFAIL(qPrintable(u"no change "_s + change));
    }
}

// Builds every pair of the nine changes and the five commands, 45 rows, named like "edit left
// open, then Ctrl+E".
void ExportTest::exportAfterTableChange_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("readingCount");
    // The readings the export describes; empty where it must refuse.
    struct Change {
        const char *name;
        const char *readings;
    };
    // "4" means the export must go ahead and describe four readings; empty means it must refuse
    // with ReadingsChanged.
    const Change changes[]{{"none", "4"},
                           {"edit committed by Tab", ""},
                           {"edit left open", ""},
                           {"edit left open, same reading", "4"},
                           {"Esc", ""},
                           {"Enter", ""},
                           {"mode", ""},
                           {"refresh", ""},
                           {"refresh, calculate", "4"}};
    const char *commands[]{"Ctrl+Shift+C", "menu LbResult|Копировать результаты", "Ctrl+E",
                           "Ctrl+P", "menu Chart1|Сохранить график…"};
    for (const Change &change : changes) {
        for (const char *command : commands) {
            QTest::addRow("%s, then %s", change.name, command)
                << QString::fromLatin1(change.name) << QString::fromUtf8(command)
                << QString::fromLatin1(change.readings);
        }
    }
}

// Each export describes the one calculation the window shows, with the table it was computed
// from, or refuses when the table has changed since; an edit still open counts as made.
void ExportTest::exportAfterTableChange() {
    QFETCH(QString, change);
    QFETCH(QString, command);
    QFETCH(QString, readingCount);
    // The caption for the four readings; every change starts from this calculation.
    calculate({u"1,5"_s, u"1,6"_s, u"1,7"_s, u"1,8"_s});
    QTRY_COMPARE(form->LbResult->text(), u"Результат: X = 1,65 ± 0,15;  0,092"_s);
    changeTable(change);
    savePath = dir->filePath(u"вывод"_s);
    // The chart command gets the PNG filter and the others PDF, so the file written is "вывод.png"
    // or "вывод.pdf".
    saveFilter = command.contains(u"график"_s) ? u"PNG (*.png)"_s : u"PDF (*.pdf)"_s;
    printPath = dir->filePath(u"печать.pdf"_s);
    run(command);
    // Whatever the command does, it must leave no editor open.
    QVERIFY(!form->DatGrid->isEditing());

    if (readingCount.isEmpty()) {
        // A refusal records only ReadingsChanged and leaves the clipboard, the dialogs and the
        // folder untouched.
        QTRY_COMPARE(errors->texts, QStringList{ReadingsChanged});
        QCOMPARE(QGuiApplication::clipboard()->text(), Sentinel);
        QCOMPARE(asked, QStringList());
        QVERIFY(QDir(dir->path()).isEmpty());
        return;
    }
    // Both copy commands are matched: the menu item by its Russian label, the key by its "+C"
    // ending.
    if (command.contains(u"Копировать"_s) || command.endsWith(u"+C"_s)) {
        QTRY_VERIFY(QGuiApplication::clipboard()->text() != Sentinel);
        const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
        QCOMPARE(lines.mid(0, 5),
                 QStringList({u"№ опыта\tх\tx - <x>"_s, u"1\t1,5\t-0,15"_s, u"2\t1,6\t-0,05"_s,
                              u"3\t1,7\t0,05"_s, u"4\t1,8\t0,15"_s}));
        // 2,353 is the Student coefficient for four readings at the default probability 0,90.
        QVERIFY(lines.contains(u"Коэффициент Стьюдента  t\t2,353"_s));
    } else if (command.contains(u"график"_s)) {
        QTRY_VERIFY(QFileInfo::exists(savePath + u".png"_s));
    } else {
        const QString path = command == u"Ctrl+P"_s ? printPath : savePath + u".pdf"_s;
        QTRY_VERIFY(QFileInfo::exists(path));
        QString error;
        const QString text = PdfText::lines(path, &error).join(u'\n');
        QCOMPARE(error, QString());
        for (const QString &expected :
             {u"Число опытов: "_s + readingCount, u"4 1,8 0,15"_s,
              u"Коэффициент Стьюдента t 2,353"_s, u"Результат: X = 1,65 ± 0,15; 0,092"_s})
            QVERIFY2(text.contains(expected), qPrintable(expected + u"\n---\n"_s + text));
    }
    QCOMPARE(errors->texts, QStringList());
}

void ExportTest::csvOpensInCalc_data() {
    QTest::addColumn<QString>("filter");
    // The options of Calc's import dialog as a fresh profile has them, which a double-click
    // shows: comma, semicolon and tab ticked, formulas not evaluated.
    QTest::newRow("double-click: the dialog's first settings")
        << u"CSV:44/59/9,34,76,1,,0,false,false,false,false,false,false,false"_s;
    QTest::newRow("semicolon filter") << u"CSV:59,34,76,1"_s;
}

// The CSV saved from the window, opened by Calc under a Russian locale: every number in its
// own cell as a number, every text as it was written.
void ExportTest::csvOpensInCalc() {
    QFETCH(QString, filter);
    // When CalcSheet names a tool it cannot find, the test is skipped through Skip::missingTool
    // instead of failing.
    if (const QString missing = CalcSheet::unavailable(); !missing.isEmpty())
        return Skip::missingTool(missing);
    const QStringList readings{u"12,31"_s, u"12,35"_s, u"12,29"_s, u"12,33"_s, u"12,30"_s};
    calculate(readings);
    QTRY_VERIFY(!form->LbResult->text().isEmpty());
    // Index 1 of Proba changes the confidence level; the expected texts below show 0,95 and t =
    // 2,776.
    form->Proba->setCurrentIndex(1);
    // Waits for the recalculated result line, so the saved CSV describes the 0,95 calculation.
    QTRY_COMPARE(form->ResList->Values(Fixture::Keys[5]), u"x = 12,316 ± 0,03;   0,0024"_s);
    savePath = dir->filePath(u"расчёт.csv"_s);
    run(u"Ctrl+E"_s);
    QTRY_VERIFY(QFileInfo::exists(savePath));
    QCOMPARE(errors->texts, QStringList());

    QString error;
    const CalcSheet::Rows rows = CalcSheet::open(savePath, filter, &error);
    QCOMPARE(error, QString());
    // As the window shows them: numbers and texts.
    const QList<QStringList> expected{{u"Расчёт погрешности прямого измерения"_s},
                                      {u"Дата и время"_s, u"<date>"_s},
                                      {u"Доверительная вероятность"_s, u"0,95"_s},
                                      {u"Число опытов"_s, u"5"_s},
                                      {},
                                      {u"№ опыта"_s, u"х"_s, u"x - <x>"_s},
                                      {u"1"_s, u"12,31"_s, u"-0,006"_s},
                                      {u"2"_s, u"12,35"_s, u"0,034"_s},
                                      {u"3"_s, u"12,29"_s, u"-0,026"_s},
                                      {u"4"_s, u"12,33"_s, u"0,014"_s},
                                      {u"5"_s, u"12,30"_s, u"-0,016"_s},
                                      {},
                                      {u"Параметр"_s, u"Значение"_s},
                                      {u"Доверительная вероятность"_s, u"0,95"_s},
                                      {Fixture::Keys[0], u"12,32"_s},
                                      {Fixture::Keys[1], u"2,776"_s},
                                      {Fixture::Keys[2], u"0,0108"_s},
                                      {Fixture::Keys[3], u"0,03"_s},
                                      {Fixture::Keys[4], u"0,0024"_s},
                                      {Fixture::Keys[5], u"x = 12,316 ± 0,03;   0,0024"_s}};
    QCOMPARE(rows.size(), expected.size());
    for (qsizetype r = 0; r < expected.size(); ++r) {
        QCOMPARE(rows[r].size(), expected[r].size());
        for (qsizetype c = 0; c < expected[r].size(); ++c) {
            const CalcSheet::Cell &cell = rows[r][c];
            const QString &text = expected[r][c];
            const QString where = u"row %1, column %2: "_s.arg(r + 1).arg(c + 1) + text;
            // No cell may be merged: each value must sit in its own cell.
            QVERIFY2(!cell.merged, qPrintable(where));
            // A date where the import detects special numbers, its text where not.
            if (text == u"<date>"_s) {
                QVERIFY2(cell.type == u"date"_s || cell.type == u"string"_s,
                         qPrintable(where + u" is "_s + cell.type));
                continue;
            }
            checkCell(cell, text, where);
            // QVERIFY and QCOMPARE inside checkCell return only from checkCell, so the loop checks
            // for a failure itself and stops at the first bad cell.
            if (QTest::currentTestFailed())
                return;
        }
    }
}

// The copy's HTML, as Calc imports it: one rectangle, a value a cell, the numbers as numbers,
// the same cells as the copy's text.
void ExportTest::copiedHtmlOpensInCalc() {
    if (const QString missing = CalcSheet::unavailable(); !missing.isEmpty())
        return Skip::missingTool(missing);
    calculate({u"1,5"_s, u"1,6"_s, u"1,7"_s});
    QTRY_VERIFY(!form->LbResult->text().isEmpty());
    run(u"Ctrl+Shift+C"_s);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QTRY_VERIFY(data->text() != Sentinel);
    // The copied HTML is written to a file so the spreadsheet import can open it as an HTML
    // document.
    const QString path = dir->filePath(u"copy.html"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data->html().toUtf8());
    file.close();

    QString error;
    const CalcSheet::Rows rows = CalcSheet::open(path, u"HTML (StarCalc)"_s, &error);
    QCOMPARE(error, QString());
    QStringList lines = data->text().split(u'\n');
    // The text ends in a newline; the empty last element that gives has no row in the sheet, while
    // empty lines between tables are rows with no cells.
    lines.removeLast();
    QCOMPARE(rows.size(), lines.size());
    for (qsizetype r = 0; r < lines.size(); ++r) {
        const QStringList texts = lines[r].isEmpty() ? QStringList() : lines[r].split(u'\t');
        QCOMPARE(rows[r].size(), texts.size());
        for (qsizetype c = 0; c < texts.size(); ++c) {
            const CalcSheet::Cell &cell = rows[r][c];
            const QString where = u"row %1, column %2: "_s.arg(r + 1).arg(c + 1) + texts[c];
            QVERIFY2(!cell.merged, qPrintable(where));
            checkCell(cell, texts[c], where);
            if (QTest::currentTestFailed())
                return;
        }
    }
}

void ExportTest::wholeWork_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("written");
    QTest::newRow("copy") << u"Ctrl+Shift+C"_s << QString();
    QTest::newRow("PDF report") << u"menu LbResult|Сохранить отчёт…"_s << u"работа.pdf"_s;
    QTest::newRow("HTML report") << u"menu ResList|Сохранить отчёт…"_s << u"работа.html"_s;
    QTest::newRow("CSV report") << u"menu Chart1|Сохранить отчёт…"_s << u"работа.csv"_s;
    QTest::newRow("printed") << u"menu LbResult|Печать…"_s << u"печать.pdf"_s;
}

// In working mode a work of several quantities goes out whole, computed from the work with no
// calculation asked for: every quantity's name and final line, or what stops it, and the
// reading being typed in the current quantity.
void ExportTest::wholeWork() {
    QFETCH(QString, command);
    QFETCH(QString, written);
    // A work of three quantities: D measured with five readings and an instrument error, m given
    // as a value with its error, and t with only two readings.
    Work work;
    work.student = u"Иванова А."_s;
    work.probabilityItem = 1;
    Quantity d;
    d.name = u"D"_s;
    d.unit = u"мм"_s;
    d.readings = {u"12,31"_s, u"12,35"_s, u"12,29"_s, u"12,33"_s, u"12,30"_s};
    d.instrument.error = u"0,01"_s;
    Quantity m;
    m.kind = Quantity::Given;
    m.name = u"m"_s;
    m.unit = u"г"_s;
    m.value = u"52,3"_s;
    m.error = u"0,1"_s;
    Quantity t;
    t.name = u"t"_s;
    t.readings = {u"1,5"_s, u"1,6"_s};
    work.quantities = {d, m, t};
    form->setWork(work);
    // setWork must leave demoCheck checked, the working mode in which the whole work is exported.
    QVERIFY(form->demoCheck->isChecked());

    // The last of D's readings retyped, the cell's editor left open.
    MeasurementGrid *grid = form->DatGrid;
    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());
    // Row 5 is D's last reading, 12,30; typing replaces it with 12,34 and leaves the editor open.
    grid->setRow(5);
    type(u"12,34"_s);
    QVERIFY(grid->isEditing());

    savePath = dir->filePath(written);
    // Both dialogs answer the same path, so the print row writes печать.pdf through printPath.
    printPath = savePath;
    run(command);
    QVERIFY(!grid->isEditing());
    // D's line as the panel has it for the reading retyped.
    work.quantities[0].readings[4] = u"12,34"_s;
    // D's expected line comes from QuantityFinalLine with the retyped reading, so the export must
    // include the open edit; m's line is fixed text, and t's two readings must give the message
    // about needing 3 to 10 instead of a result.
    const QStringList lines{QuantityFinalLine(work, work.quantities[0]).text.simplified(),
                            u"m = (52,30 ± 0,10) г; ε = 0,19 %"_s,
                            u"Нужно от 3 до 10 показаний, получено 2."_s};
    QString text;
    if (written.isEmpty()) {
        QTRY_VERIFY(QGuiApplication::clipboard()->text() != Sentinel);
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        text = data->text();
        QTextDocument document;
        document.setHtml(data->html());
        const QStringList rows = HtmlTables::rows(data->html());
        // The HTML table must hold the fifth reading as retyped.
        QVERIFY(std::any_of(rows.begin(), rows.end(),
                            [](const QString &row) { return row.startsWith(u"5\t12,34\t"_s); }));
        // The plain copy and the HTML's text are searched together, so an expected fragment may
        // come from either.
        text += document.toPlainText();
    } else {
        QTRY_VERIFY(QFileInfo::exists(savePath));
        if (written.endsWith(u".pdf"_s)) {
            QString error;
            QVERIFY(PdfText::pages(savePath, &error) >= 1);
            text = PdfText::lines(savePath, &error).join(u'\n');
            QCOMPARE(error, QString());
        } else {
            text = fileText(savePath);
            if (written.endsWith(u".html"_s)) {
                QTextDocument document;
                document.setHtml(text);
                text = document.toPlainText();
            }
        }
    }
    // Runs of spaces and no-break spaces become one space, so the expected texts match whichever
    // spacing each format keeps.
    text.replace(QRegularExpression(u"[ \u00a0]+"_s), u" "_s);
    // The CSV names a quantity in a row of its own, the others in a heading.
    const QStringList names = written.endsWith(u".csv"_s)
                                  ? QStringList{u"Величина;D"_s, u"Величина;m"_s}
                                  : QStringList{u"D, мм"_s, u"m, г"_s};
    for (const QString &expected : lines + names + QStringList{u"12,34"_s, u"Иванова А."_s})
        QVERIFY2(text.contains(expected), qPrintable(expected + u"\n---\n"_s + text));
    // The replaced reading 12,30 must appear nowhere in what was exported.
    QVERIFY(!text.contains(u"12,30"_s));
    QCOMPARE(errors->texts, QStringList());
}

MIRELO_TEST_MAIN(ExportTest)
#include "tst_export.moc"

void ExportTest::labResultGoesWithEveryExport_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("written");
    QTest::newRow("copy") << u"Ctrl+Shift+C"_s << QString();
    QTest::newRow("PDF") << u"Ctrl+E"_s << u"итог.pdf"_s;
    QTest::newRow("print") << u"Ctrl+P"_s << u"печать.pdf"_s;
    QTest::newRow("HTML") << u"Ctrl+E"_s << u"итог.html"_s;
    QTest::newRow("CSV") << u"Ctrl+E"_s << u"итог.csv"_s;
}

// With an instrument error typed into the panel «Итог», the copy and every report carry the
// whole lab result: the quantity, the student, the total error, the final line and the solution.
void ExportTest::labResultGoesWithEveryExport() {
    QFETCH(QString, command);
    QFETCH(QString, written);
    calculate({u"12,31"_s, u"12,35"_s, u"12,29"_s, u"12,33"_s, u"12,30"_s});
    QTRY_VERIFY(!form->LbResult->text().isEmpty());
    // bbItog toggles the panel: this click opens ItogPnl, the second click further down closes it.
    QTest::mouseClick(form->bbItog, Qt::LeftButton);
    QVERIFY(form->ItogPnl->isVisible());
    // Clicked six pixels from the left edge, on the indicator, so the radio button is hit whatever
    // the width of its label.
    QTest::mouseClick(form->ItogPnl->rbClass, Qt::LeftButton, {},
                      QPoint(6, form->ItogPnl->rbClass->height() / 2));
    for (const auto &[edit, text] :
         {std::pair{form->ItogPnl->edName, u"d"_s}, std::pair{form->ItogPnl->edUnit, u"мм"_s},
          std::pair{form->ItogPnl->edClass, u"1,5"_s}, std::pair{form->ItogPnl->edLimit, u"2"_s},
          std::pair{form->ItogPnl->edStudent, u"Иванова <А.>"_s}}) {
        edit->setFocus();
        // selectAll makes the typed text replace whatever the field held.
        edit->selectAll();
        // One character a key, as a keyboard types; keyClicks would send Latin-1 alone.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), {});
    }
    // The lab result is read while the panel is open, to give the final line every export must
    // carry.
    const LabResult lab = form->ItogPnl->result();
    QVERIFY(lab.available);
    QCOMPARE(lab.finalLine, u"d = (12,32 ± 0,04) мм;  ε = 0,31 %;  p = 0,90"_s);
    // Closed, the panel computes nothing: the export computes the lab result itself.
    QTest::mouseClick(form->bbItog, Qt::LeftButton);
    QVERIFY(form->ItogPnl->isHidden());
    (command == u"Ctrl+P"_s ? printPath : savePath) = dir->filePath(written);
    saveFilter = u"PDF (*.pdf)"_s;
    run(command);
    QString text;
    if (written.isEmpty()) {
        // Waits for the panel's final line on the clipboard; with the panel closed, the export
        // must have computed it.
        QTRY_VERIFY(QGuiApplication::clipboard()->text().contains(lab.finalLine));
        text = QGuiApplication::clipboard()->text();
        const QString html = QGuiApplication::clipboard()->mimeData()->html();
        // The student name typed with angle brackets must be escaped in the HTML, and come back as
        // typed in the plain text.
        QVERIFY(html.contains(u"Иванова &lt;А.&gt;"_s));
    } else {
        const QString path = dir->filePath(written);
        QTRY_VERIFY(QFileInfo::exists(path));
        if (written.endsWith(u".pdf"_s)) {
            QString error;
            const QStringList lines = PdfText::lines(path, &error);
            QCOMPARE(error, QString());
            QCOMPARE(PdfText::pages(path, &error), 1);
            // The page's first result is the final line, the headline; the calculation's result
            // line stays in the table.
            QStringList results = lines.filter(u"±"_s);
            // The lines holding ± in page order: the first is the headline ending in ": " and the
            // final line, the others contain the calculation's result row.
            QVERIFY2(results.value(0).endsWith(u": "_s + lab.finalLine.simplified()),
                     qPrintable(results.join(u'\n')));
            QVERIFY(results.mid(1).join(u'\n').contains(
                (u"Результат "_s + form->ResList->Values(u"Результат"_s)).simplified()));
            text = lines.join(u'\n');
        } else {
            text = fileText(path);
            if (written.endsWith(u".html"_s)) {
                QVERIFY(text.contains(u"Иванова &lt;А.&gt;"_s));
                QTextDocument document;
                document.setHtml(text);
                text = document.toPlainText();
            }
        }
    }
    QCOMPARE(errors->texts, QStringList());
    // The PDF text loses repeated spaces, so the final line is sought simplified there and as it
    // is elsewhere.
    const QString finalLine =
        written.endsWith(u".pdf"_s) ? lab.finalLine.simplified() : lab.finalLine;
    for (const QString &expected : {finalLine, u"Решение"_s, u"Иванова <А.>"_s, u"мм"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected + u"\n---\n"_s + text));
    // Each step of the solution is there (the PDF may wrap a long one).
    for (const QString &step : lab.solution) {
        // Only the first 20 characters of each simplified step are sought, so a step the PDF wraps
        // still matches.
        const QString start = step.simplified().left(20);
        QVERIFY2(text.contains(start), qPrintable(start + u"\n---\n"_s + text));
    }
}
