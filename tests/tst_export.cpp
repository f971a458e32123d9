// The results out of the window, driven as a user drives it: the context menus of the result
// list, the caption and the chart, the keys Ctrl+C, Ctrl+Shift+C, Ctrl+S and Ctrl+P, and what
// arrives on the clipboard, in the saved files and on the printed page.

#include "support/ErrorRecorder.h"
#include "support/Fixtures.h"
#include "support/PdfText.h"
#include "table/MeasurementGrid.h"
#include "widgets/ValueList.h"
#include "window/ExportMethods.h"
#include "window/UInaccur.h"

#include "chart/DeviationChart.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString NoResults = u"Результатов пока нет: нажмите «Расчитать»."_s;
const QString Sentinel = u"что было в буфере"_s;

const QStringList &ThreeLines = Fixture::ThreeReadingsCopied;

QStringList tableTexts(const QString &html) {
    QTextDocument document;
    document.setHtml(html);
    QStringList rows;
    QList<QTextTable *> seen;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextTable *table = QTextCursor(block).currentTable();
        if (!table || seen.contains(table))
            continue;
        seen << table;
        for (int r = 0; r < table->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columns(); ++c) {
                QTextCursor cursor = table->cellAt(r, c).firstCursorPosition();
                cursor.setPosition(table->cellAt(r, c).lastCursorPosition().position(),
                                   QTextCursor::KeepAnchor);
                cells << cursor.selectedText().replace(QChar::Nbsp, u' ');
            }
            rows << cells.join(u'\t');
        }
    }
    return rows;
}

QString fileText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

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

private:
    void enterReadings(const QStringList &readings);
    void calculate(const QStringList &readings);
    QWidget *menuSource(const QString &name) const;
    QMenu *openMenu(const QString &source);
    void choose(QMenu *menu, const QString &text);
    void run(const QString &command);

    std::unique_ptr<ErrorRecorder> errors;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<QTemporaryDir> dir;
    // What the replaced dialogs answer, and what they were asked.
    QString savePath;
    QString saveFilter;
    QStringList asked;
    QString printPath;
    ResultExport::SaveDialog previousSave;
    ResultExport::PrintDialog previousPrint;
};

void ExportTest::initTestCase() {
    previousSave =
        ResultExport::setSaveDialog([this](QWidget *, const QString &caption, const QString &,
                                           const QString &filters, QString *selected) {
            asked << caption + u'|' + filters;
            if (!saveFilter.isEmpty())
                *selected = saveFilter;
            return savePath;
        });
    previousPrint = ResultExport::setPrintDialog([this](QWidget *, QPrinter *printer) {
        asked << u"print"_s;
        if (printPath.isEmpty())
            return false;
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
    QGuiApplication::clipboard()->setText(Sentinel);
    form = std::make_unique<TMainForm>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void ExportTest::cleanup() {
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    form.reset();
    errors.reset();
    dir.reset();
}

void ExportTest::enterReadings(const QStringList &readings) {
    QTest::mouseClick(form->demoCheck, Qt::LeftButton);
    form->DatGrid->setRowCount(static_cast<int>(readings.size()) + 1);
    for (int r = 1; r <= readings.size(); ++r)
        form->DatGrid->setCells(1, r, readings.at(r - 1));
}

void ExportTest::calculate(const QStringList &readings) {
    enterReadings(readings);
    form->DatGrid->setFocus();
    QTest::keyClick(form->DatGrid, Qt::Key_F9);
}

QWidget *ExportTest::menuSource(const QString &name) const {
    if (name == u"ResList"_s)
        return form->ResList->viewport();
    if (name == u"LbResult"_s)
        return form->LbResult;
    return form->Chart1;
}

QMenu *ExportTest::openMenu(const QString &source) {
    QWidget *widget = menuSource(source);
    // Through the window system, as a real click: the window turns it into a context menu
    // request.
    QWindow *window = form->windowHandle();
    QTest::mouseClick(window, Qt::RightButton, {},
                      widget->mapTo(form.get(), widget->rect().center()));
    QMenu *menu = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); },
            2000))
        return nullptr;
    return menu;
}

void ExportTest::choose(QMenu *menu, const QString &text) {
    for (QAction *action : menu->actions()) {
        if (action->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    }
    QFAIL(qPrintable(u"no menu item "_s + text));
}

// A command as a user gives it: "menu <source>|<item>" or a key sequence.
void ExportTest::run(const QString &command) {
    if (command.startsWith(u"menu "_s)) {
        const QStringList parts = command.mid(5).split(u'|');
        QMenu *menu = openMenu(parts[0]);
        QVERIFY2(menu, "no context menu");
        choose(menu, parts[1]);
        return;
    }
    const QKeySequence keys(command);
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
    QTest::keySequence(target, keys);
}

void ExportTest::contextMenus_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("items");
    const QStringList common{u"Копировать результаты\tCtrl+Shift+C"_s,
                             u"Сохранить отчёт…\tCtrl+S"_s, u"Печать…\tCtrl+P"_s};
    QTest::newRow("result list: its rows first")
        << u"ResList"_s << QStringList{u"Копировать строки\tCtrl+C"_s} + common;
    QTest::newRow("caption") << u"LbResult"_s << common;
    QTest::newRow("chart: its picture last")
        << u"Chart1"_s << common + QStringList{u"Сохранить график…\t"_s};
}

void ExportTest::contextMenus() {
    QFETCH(QString, source);
    QFETCH(QStringList, items);
    QMenu *menu = openMenu(source);
    QVERIFY2(menu, "no context menu");
    QStringList shown;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            shown << action->text() + u'\t' + action->shortcut().toString();
    }
    QCOMPARE(shown, items);
    menu->close();
    QCOMPARE(errors->texts, QStringList());
}

void ExportTest::copyResults_data() {
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("calculationErrors");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("tables");
    QTest::newRow("calculated, from the caption")
        << QStringList{u"1,5"_s, u"1,6"_s, u"1,7"_s} << u"LbResult"_s << QStringList{} << ThreeLines
        << ThreeLines.mid(0, 11);
    // The relative error divides by a zero mean: what the window shows up to there is
    // copied.
    const QStringList stopped{u"№ опыта\tх\tx - <x>"_s,
                              u"1\t-1\t-1"_s,
                              u"2\t0\t0"_s,
                              u"3\t1\t1"_s,
                              u"Доверительная вероятность\t0,90"_s,
                              u"Среднее арифметическое  <x>\t0"_s,
                              u"Коэффициент Стьюдента  t\t2,92"_s,
                              u"Дисперсия  S\t0,58"_s,
                              u"Абcолютная погрешность\t1,7"_s};
    QTest::newRow("stopped by a zero mean, from the list")
        << QStringList{u"-1"_s, u"0"_s, u"1"_s} << u"ResList"_s
        << QStringList{u"Нецелочисленное деление на ноль."_s} << stopped + QStringList{QString()}
        << stopped;
}

void ExportTest::copyResults() {
    QFETCH(QStringList, readings);
    QFETCH(QString, source);
    QFETCH(QStringList, calculationErrors);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, tables);
    calculate(readings);
    QTRY_COMPARE(form->DatGrid->Cells(2, 1), lines[1].section(u'\t', 2));
    QCOMPARE(errors->texts, calculationErrors);

    run(u"menu "_s + source + u"|Копировать результаты"_s);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QTRY_VERIFY(data->text() != Sentinel);
    QVERIFY(data->hasFormat(u"text/plain"_s));
    QVERIFY(data->hasFormat(u"text/html"_s));
    QCOMPARE(data->text().split(u'\n'), lines);
    QCOMPARE(tableTexts(data->html()), tables);
    QCOMPARE(errors->texts, calculationErrors);
}

void ExportTest::copyKeys_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("Ctrl+C on the result list: its rows")
        << u"ResList"_s << u"Ctrl+C"_s << ThreeLines.mid(5, 6) + QStringList{QString()};
    QTest::newRow("Ctrl+Shift+C anywhere: the whole result")
        << u"DatGrid"_s << u"Ctrl+Shift+C"_s << ThreeLines;
    QTest::newRow("Ctrl+C on the table stays the table's own")
        << u"DatGrid"_s << u"Ctrl+C"_s << QStringList{u"1,5"_s};
}

void ExportTest::copyKeys() {
    QFETCH(QString, focus);
    QFETCH(QString, keys);
    QFETCH(QStringList, lines);
    calculate({u"1,5"_s, u"1,6"_s, u"1,7"_s});
    QTRY_COMPARE(form->LbResult->text(), u"Результат: X = 1,6 ± 0,17;  0,11"_s);
    if (focus == u"ResList"_s) {
        QTest::mouseClick(form->ResList->viewport(), Qt::LeftButton, {},
                          form->ResList->visualRect(form->ResList->model()->index(0, 1)).center());
        QTRY_VERIFY(form->ResList->hasFocus());
    } else {
        form->DatGrid->setRow(1);
        QTRY_VERIFY(form->DatGrid->hasFocus());
    }
    run(keys);
    QTRY_VERIFY(QGuiApplication::clipboard()->text() != Sentinel);
    QStringList copied = QGuiApplication::clipboard()->text().split(u'\n');
    if (lines.size() == 1)
        copied = {copied.value(0).trimmed()};
    QCOMPARE(copied, lines);
    QCOMPARE(errors->texts, QStringList());
}

void ExportTest::noResultsYet_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("copy from the caption's menu") << u"menu LbResult|Копировать результаты"_s;
    QTest::newRow("Ctrl+C on the result list") << u"list Ctrl+C"_s;
    QTest::newRow("Ctrl+S") << u"Ctrl+S"_s;
    QTest::newRow("Ctrl+P") << u"Ctrl+P"_s;
    QTest::newRow("report from the chart's menu") << u"menu Chart1|Сохранить отчёт…"_s;
    QTest::newRow("chart picture from its menu") << u"menu Chart1|Сохранить график…"_s;
}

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
    QTest::newRow("PDF by the filter, extension added")
        << u"Ctrl+S"_s << u"отчёт"_s << u"PDF (*.pdf)"_s << u"отчёт.pdf"_s;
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
    calculate({u"1,5"_s, u"1,6"_s, u"1,7"_s});
    QTRY_COMPARE(form->LbResult->text(), u"Результат: X = 1,6 ± 0,17;  0,11"_s);
    savePath = dir->filePath(typed);
    saveFilter = filter;
    run(command);
    const QString path = dir->filePath(written);
    QTRY_VERIFY(QFileInfo::exists(path));
    QCOMPARE(asked, QStringList{u"Сохранить отчёт|PDF (*.pdf);;HTML (*.html);;CSV (*.csv)"_s});
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{written});
    QCOMPARE(errors->texts, QStringList());

    const QString now = QDateTime::currentDateTime().toString(u"dd.MM.yyyy"_s);
    if (written.endsWith(u".pdf"_s)) {
        QString error;
        QCOMPARE(PdfText::pages(path, &error), 1);
        const QString text = PdfText::lines(path, &error).join(u'\n');
        QCOMPARE(error, QString());
        for (const QString &expected :
             {u"Расчёт погрешности прямого измерения"_s, u"Дата и время: "_s + now,
              u"Доверительная вероятность: 0,90"_s, u"Число опытов: 3"_s,
              u"2 1,6 1,332E-16 Дисперсия S 0,058"_s, u"Результат x = 1,6 ± 0,17; 0,11"_s,
              u"Результат: X = 1,6 ± 0,17; 0,11"_s, u"Разброс результатов измерений"_s})
            QVERIFY2(text.contains(expected), qPrintable(expected + u"\n---\n"_s + text));
    } else if (written.endsWith(u".html"_s)) {
        const QString html = fileText(path);
        // The tables without the result row: the report states the result once, as the
        // caption below them.
        QCOMPARE(tableTexts(html), QStringList(ThreeLines.mid(0, 4) + ThreeLines.mid(5, 5)));
        QTextDocument document;
        document.setHtml(html);
        QVERIFY(document.toPlainText().contains(u"Результат: X = 1,6 ± 0,17;  0,11"_s));
        QCOMPARE(document.toPlainText().count(u"1,6 ± 0,17"_s), 1);
        QVERIFY(html.contains(u"src=\"data:image/png;base64,"_s));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_s);
        QCOMPARE(lines.value(2), u"Доверительная вероятность;0,90"_s);
        QCOMPARE(lines.mid(5, 4), QStringList({u"№ опыта;х;x - <x>"_s, u"1;1,5;-0,1"_s,
                                               u"2;1,6;1,332E-16"_s, u"3;1,7;0,1"_s}));
        QVERIFY(lines.contains(u"Результат;\"x = 1,6 ± 0,17;   0,11\""_s));
    }
}

void ExportTest::cancelledDialogsDoNothing() {
    calculate({u"1,5"_s, u"1,6"_s, u"1,7"_s});
    QTRY_VERIFY(!form->LbResult->text().isEmpty());
    run(u"Ctrl+S"_s);
    run(u"Ctrl+P"_s);
    run(u"menu Chart1|Сохранить график…"_s);
    QTRY_COMPARE(asked.size(), 3);
    QCOMPARE(asked.at(1), u"print"_s);
    QCOMPARE(asked.at(2), u"Сохранить график|PNG (*.png);;SVG (*.svg)"_s);
    QVERIFY(QDir(dir->path()).isEmpty());
    QCOMPARE(errors->texts, QStringList());
}

void ExportTest::unwritableReport_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("saved into a missing folder")
        << u"Ctrl+S"_s << u"нет такой/отчёт.pdf"_s << u"папки «%1/нет такой» нет"_s;
    QTest::newRow("printed to a file in a missing folder")
        << u"Ctrl+P"_s << u"нет такой/печать.pdf"_s << u"папки «%1/нет такой» нет"_s;
    QTest::newRow("saved under a name too long")
        << u"Ctrl+S"_s << QString(300, u'я') + u".csv"_s << u"слишком длинное имя"_s;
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
    const QString why = reason.contains(u"%1"_s) ? reason.arg(dir->path()) : reason;
    QTRY_COMPARE(errors->texts,
                 QStringList{u"Не удалось записать файл «%1»: %2."_s.arg(path, why)});
    QVERIFY(QDir(dir->path()).isEmpty());
}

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
    QTest::newRow("PNG by the filter") << u"график"_s << u"PNG (*.png)"_s << u"график.png"_s;
    QTest::newRow("SVG by the extension") << u"график.svg"_s << u"PNG (*.png)"_s << u"график.svg"_s;
}

void ExportTest::chartPicture() {
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    calculate({u"1,5"_s, u"1,6"_s, u"1,7"_s});
    QTRY_VERIFY(!form->LbResult->text().isEmpty());
    savePath = dir->filePath(typed);
    saveFilter = filter;
    run(u"menu Chart1|Сохранить график…"_s);
    const QString path = dir->filePath(written);
    QTRY_VERIFY(QFileInfo::exists(path));
    QCOMPARE(errors->texts, QStringList());
    if (written.endsWith(u".png"_s)) {
        QCOMPARE(QImage(path).size(), form->Chart1->size() * 2);
        return;
    }
    QVERIFY(QSvgRenderer(path).isValid());
    QCOMPARE(QSvgRenderer(path).viewBox(), QRect(QPoint(0, 0), form->Chart1->size()));
    QVERIFY(fileText(path).contains(u"stroke=\"#804040\""_s));
}

QTEST_MAIN(ExportTest)
#include "tst_export.moc"
