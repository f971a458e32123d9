// The work as a file through the real window: «Создать», «Открыть…», «Сохранить» and
// «Сохранить как…» by their keys, the file dialogs replaced; what the saved file holds, read
// back as JSON; what an opened work shows; the title and its modified mark; the question
// before unsaved changes are dropped, with each answer; saves that fail; damaged files; the
// recent works in the settings; and `mirelo FILE.mirelo` as a process.

#include "calc/WorkFile.h"
#include "support/ErrorRecorder.h"
#include "support/FullDisk.h"
#include "support/IsolatedSettings.h"
#include "support/QuestionRecorder.h"
#include "support/Skip.h"
#include "support/Typing.h"
#include "table/MeasurementGrid.h"
#include "window/ItogPanel.h"
#include "window/RecentWorks.h"
#include "window/UInaccur.h"
#include "window/WorkFileMethods.h"
#include "window/WorkPanel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

using namespace Typing;

namespace {

// The fixed tail of every window title: the tests expect the title as the work's name, then " — ",
// then this text, with "*" after the name while changes are unsaved.
const QString Caption = u"Расчет погрешностей прямых измерений"_s;
// The name a work without a file shows in the title and the question; «Сохранить» on such a work
// suggests this name with ".mirelo" appended.
const QString Untitled = u"Новая работа"_s;
// The buttons the unsaved-changes question offers, in this order; questionOnClose compares them
// with what QuestionRecorder saw offered.
const QStringList Answers{u"Сохранить"_s, u"Не сохранять"_s, u"Отмена"_s};

// A cylinder as a student hands it in: D read five times with its instrument error, h with the
// class of accuracy, m weighed once.
const QByteArray CylinderFile =
    R"json({"format": "mirelo-work", "version": 1, "student": "Иванова А.", "group": "ФИ-21",
 "probability": "0,95",
 "quantities": [
   {"name": "D", "unit": "мм", "readings": ["12,31", "12,35", "12,29", "12,33", "12,30"],
    "instrument": {"error": "0,01"}},
   {"name": "h", "unit": "мм", "readings": ["30,1", "30,3", "30,2"],
    "instrument": {"class": "1,5", "limit": "50"}},
   {"name": "m", "unit": "г", "value": "52,3", "error": "0,1"}],
 "indirect": [{"formula": "ρ = 4*m/(π*D^2*h)", "unit": "г/мм³"}]})json";

// Sends the shortcut to whatever widget has focus, so each command is reached as the user reaches
// it. A failing QVERIFY here returns from press alone, so the calling test records the failure and
// goes on.
void press(const QString &keys) {
    QWidget *target = focused();
    QVERIFY(target);
    QTest::keySequence(target, QKeySequence(keys));
}

// True only when the file opens and every byte is written; a short write counts as failure. An
// empty array gives a zero-length file and true.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as an empty array, the same as an empty file; tests that need
// content check !isEmpty() themselves.
QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file as JSON written compactly, for a comparison that shows what differs; empty when
// it is not JSON.
QString jsonOf(const QByteArray &bytes) {
    // QJsonObject keeps its keys sorted and Compact drops spacing and line breaks, so two files
    // with the same values compare equal whatever their key order or layout.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return QString();
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

// The expected text of a failed read: the path in native separators, then the reason, closed with
// a period.
QString message(const QString &path, const QString &reason) {
    return u"Не удалось прочитать работу «%1»: %2."_s.arg(QDir::toNativeSeparators(path), reason);
}

// The readings of the file's first quantity.
QStringList savedReadings(const QString &path) {
    // Each step of the chain gives an undefined value when its key or index is missing, and
    // toArray() on that is empty. A missing file, invalid JSON or a work with no readings
    // therefore all give an empty list.
    QStringList texts;
    const QJsonArray list =
        QJsonDocument::fromJson(readBytes(path))["quantities"][0]["readings"].toArray();
    for (const QJsonValue &text : list)
        texts << text.toString();
    return texts;
}

// Reads the list from the settings the tests isolate, empty when the key was never written; the
// entries are paths in native separators.
QStringList storedRecentWorks() {
    return IsolatedSettings::settings().value(u"recentWorks"_s).toStringList();
}

} // namespace

// Every test starts from cleared settings, a new temporary folder, a new error recorder and a new
// window, made by init. The file dialogs are replaced once for the whole run by lambdas that note
// their caption, filter and suggested path and answer from openAnswer and saveAnswer.
class WorkFileTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keysGiveTheCommands_data();
    void keysGiveTheCommands();
    void savedFileHoldsWhatWasTyped();
    void openedWorkIsShownAndKeptWhole();
    void workSavedAsTypedOpensAsSaved();
    void modifiedMark_data();
    void modifiedMark();
    void questionOnClose_data();
    void questionOnClose();
    void realQuestionTakesEscForCancel();
    void questionBeforeNewAndOpen_data();
    void questionBeforeNewAndOpen();
    void failedSaveKeepsFileAndMark_data();
    void failedSaveKeepsFileAndMark();
    void saveOnFullDisk();
    void damagedFileChangesNothing_data();
    void damagedFileChangesNothing();
    void recentWorks();
    void restoredWorkKeepsItsFileAndMark();
    void panelOffersCommandsAndRecentWorks();
    void commandLineOpensWork_data();
    void commandLineOpensWork();

private:
    // Shows the window and waits until it is exposed and active, failing the test otherwise.
    void show();
    // «Создать», then readings typed as a user types them, each closed with Enter but the
    // last when `lastOpen`.
    void newWorkWithReadings(const QStringList &readings, bool lastOpen = false);
    // «Сохранить как…» to `path` through the replaced dialog.
    void saveAs(const QString &path);
    // Ctrl+A then Delete empties the field first, so the typed text replaces what it held rather
    // than being added to it.
    void typeInto(QLineEdit *edit, const QString &text);
    // The readings the table shows in working mode.
    QStringList readings() const;
    // The title as the window's frame and a screen reader show it, the mark resolved.
    QString shownTitle() const { return form->windowHandle()->title(); }

    // A fresh temporary folder per test; the work files each test saves and opens go in it.
    std::unique_ptr<QTemporaryDir> dir;
    // Collects the error messages the window shows; every test ends by comparing its texts.
    std::unique_ptr<ErrorRecorder> errors;
    std::unique_ptr<TMainForm> form;
    // What the replaced dialogs answer, and what they were asked: "caption|filter".
    QString openAnswer;
    // An empty answer stands for a cancelled dialog: keysGiveTheCommands leaves both empty and
    // expects nothing to change.
    QString saveAnswer;
    QStringList asked;
    // The path each dialog was given to start from, in the same order as asked.
    QStringList suggested;
};

// The lambdas capture this and read the answer members when called, so a test only has to set
// openAnswer or saveAnswer before pressing the key.
void WorkFileTest::initTestCase() {
    QVERIFY(IsolatedSettings::begin());
    WorkFiles::setOpenDialog(
        [this](QWidget *, const QString &caption, const QString &path, const QString &filter) {
            asked << caption + u'|' + filter;
            suggested << path;
            return openAnswer;
        });
    WorkFiles::setSaveDialog(
        [this](QWidget *, const QString &caption, const QString &path, const QString &filter) {
            asked << caption + u'|' + filter;
            suggested << path;
            return saveAnswer;
        });
}

// Settings are cleared before the window is built, so each window starts with no recent works; the
// recorder exists before the window so any error it shows is caught.
void WorkFileTest::init() {
    IsolatedSettings::settings().clear();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    openAnswer.clear();
    saveAnswer.clear();
    asked.clear();
    suggested.clear();
    errors = std::make_unique<ErrorRecorder>();
    form = std::make_unique<TMainForm>();
    show();
}

// Destroyed in the reverse order init made them: the window first, then the recorder, then the
// folder with the files.
void WorkFileTest::cleanup() {
    form.reset();
    errors.reset();
    dir.reset();
}

// Keys sent by press go to the focused widget, which needs an exposed, active window.
void WorkFileTest::show() {
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Without a window manager nobody else activates the window.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

// After Ctrl+N the demonstration check must be on, as a new work is typed in working mode.
// Example: {"1,5", "1,6"} with lastOpen gets Return after "1,5" only, leaving "1,6" in the editor.
void WorkFileTest::newWorkWithReadings(const QStringList &texts, bool lastOpen) {
    press(u"Ctrl+N"_s);
    QVERIFY(form->demoCheck->isChecked());
    form->DatGrid->setFocus();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        type(texts.at(i));
        // i + 1 < texts.size() holds for every reading but the last, so only the last is left
        // unclosed when lastOpen is set.
        if (!lastOpen || i + 1 < texts.size())
            QTest::keyClick(focused(), Qt::Key_Return);
    }
}

// The answer is set before the key, so the replaced dialog returns this path when the command asks
// for one.
void WorkFileTest::saveAs(const QString &path) {
    saveAnswer = path;
    press(u"Ctrl+Shift+S"_s);
}

void WorkFileTest::typeInto(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    type(text);
}

// Column 1 from row 1 to the last row. A fresh work gives one empty string, as
// workSavedAsTypedOpensAsSaved expects after Ctrl+N.
QStringList WorkFileTest::readings() const {
    QStringList texts;
    for (int r = 1; r < form->DatGrid->RowCount(); ++r)
        texts << form->DatGrid->Cells(1, r);
    return texts;
}

// Each row pairs a key with the captions and filters of the dialogs it should show; Ctrl+N shows
// none.
void WorkFileTest::keysGiveTheCommands_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("dialogs");
    QTest::newRow("Ctrl+N: a new work, nothing asked") << u"Ctrl+N"_s << QStringList();
    QTest::newRow("Ctrl+O: the open dialog")
        << u"Ctrl+O"_s << QStringList{u"Открыть работу|Работы Mirelo (*.mirelo)"_s};
    QTest::newRow("Ctrl+S on a work never saved: where to")
        << u"Ctrl+S"_s << QStringList{u"Сохранить работу|Работы Mirelo (*.mirelo)"_s};
    QTest::newRow("Ctrl+Shift+S: where to")
        << u"Ctrl+Shift+S"_s << QStringList{u"Сохранить работу|Работы Mirelo (*.mirelo)"_s};
}

// Each key runs its command from the table, wherever the focus is in the window; a dialog
// cancelled changes nothing.
void WorkFileTest::keysGiveTheCommands() {
    QFETCH(QString, keys);
    QFETCH(QStringList, dialogs);
    // The window starts in the demonstration, with no work typed.
    QVERIFY(!form->demoCheck->isChecked());
    QCOMPARE(shownTitle(), Untitled + u" — "_s + Caption);
    press(keys);
    QCOMPARE(asked, dialogs);
    // A new work is typed in working mode; a cancelled dialog leaves the demonstration.
    QCOMPARE(form->demoCheck->isChecked(), keys == u"Ctrl+N");
    // Both save rows reach the save dialog because the work has no file; its suggested path must
    // end in the untitled name plus the suffix.
    if (keys.contains(u"Ctrl+S")) {
        QCOMPARE(suggested.size(), 1);
        QCOMPARE(QFileInfo(suggested.first()).fileName(), Untitled + u".mirelo"_s);
    }
    QCOMPARE(shownTitle(), Untitled + u" — "_s + Caption);
    QVERIFY(!form->isWindowModified());
    QCOMPARE(errors->texts, QStringList());
}

// Everything typed is in the file as typed, the reading still being typed included; the
// suffix is added to a name given without it.
void WorkFileTest::savedFileHoldsWhatWasTyped() {
    // F6 brings up «Итог», whose fields are filled below through the keyboard.
    press(u"Ctrl+N"_s);
    QTest::keyClick(focused(), Qt::Key_F6);
    QTRY_VERIFY(form->ItogPnl->isVisible());
    typeInto(form->ItogPnl->edName, u"D"_s);
    typeInto(form->ItogPnl->edUnit, u"мм"_s);
    typeInto(form->ItogPnl->edStudent, u"Иванова А."_s);
    // Choosing the class of accuracy enables its own pair of fields, saved as "class" and "limit"
    // under "instrument".
    form->ItogPnl->rbClass->click();
    typeInto(form->ItogPnl->edClass, u"1.5"_s);
    typeInto(form->ItogPnl->edLimit, u"2"_s);
    form->Proba->setFocus();
    // One step down from the starting probability gives "0,95", checked next so the expected file
    // is known.
    QTest::keyClick(form->Proba, Qt::Key_Down);
    QCOMPARE(form->Proba->currentText(), u"0,95"_s);
    form->DatGrid->setFocus();
    // "12.35" is typed with a point, yet the file is expected to hold "12,35", while the class
    // "1.5" is kept with its point.
    for (const QString &reading : {u"12,31"_s, u"12.35"_s})
        type(reading), QTest::keyClick(focused(), Qt::Key_Return);
    // Left without Return: the reading still being typed must reach the file too.
    type(u"12,29"_s);

    // The name is given without a suffix; the file must appear with ".mirelo" appended, as the
    // next line names it.
    saveAs(dir->filePath(u"лаб 1"_s));
    const QString path = dir->filePath(u"лаб 1.mirelo"_s);
    QCOMPARE(errors->texts, QStringList());
    // "group" is saved as an empty string because it was never typed, and "indirect" as an empty
    // array for a new work.
    QCOMPARE(jsonOf(readBytes(path)),
             jsonOf(R"({"format": "mirelo-work", "version": 1, "student": "Иванова А.",
                        "group": "", "probability": "0,95",
                        "quantities": [{"name": "D", "unit": "мм",
                                        "readings": ["12,31", "12,35", "12,29"],
                                        "instrument": {"class": "1.5", "limit": "2"}}],
                        "indirect": []})"));
    QCOMPARE(shownTitle(), u"лаб 1.mirelo — "_s + Caption);
    QVERIFY(!form->isWindowModified());

    // The work has its file now: Ctrl+S asks nothing more.
    QTest::keyClick(focused(), Qt::Key_Return);
    // Return closes "12,29", and "0" starts a fourth reading left open; asked still holding one
    // entry proves Ctrl+S showed no dialog.
    type(u"0"_s);
    press(u"Ctrl+S"_s);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(savedReadings(path), QStringList({"12,31", "12,35", "12,29", "0"}));
    QVERIFY(!form->isWindowModified());
}

// The first quantity goes into the table and «Итог»; the others stay in the work, so saving
// it again writes all of it.
void WorkFileTest::openedWorkIsShownAndKeptWhole() {
    // Written directly and opened through the replaced dialog, so opening is tested as the user
    // does it.
    const QString path = dir->filePath(u"цилиндр.mirelo"_s);
    QVERIFY(writeFile(path, CylinderFile));
    openAnswer = path;
    press(u"Ctrl+O"_s);
    QCOMPARE(errors->texts, QStringList());
    // Opening a work leaves the demonstration for working mode.
    QVERIFY(form->demoCheck->isChecked());
    QCOMPARE(readings(), QStringList({"12,31", "12,35", "12,29", "12,33", "12,30"}));
    const ItogPanel *itog = form->ItogPnl;
    QCOMPARE(itog->edName->text(), u"D"_s);
    QCOMPARE(itog->edUnit->text(), u"мм"_s);
    // The quantity's instrument gives an "error", so the instrument-error choice is the one
    // selected.
    QVERIFY(itog->rbInstrument->isChecked());
    QCOMPARE(itog->edInstrument->text(), u"0,01"_s);
    QCOMPARE(itog->edStudent->text(), u"Иванова А."_s);
    QCOMPARE(itog->edGroup->text(), u"ФИ-21"_s);
    QCOMPARE(form->Proba->currentText(), u"0,95"_s);
    QCOMPARE(shownTitle(), u"цилиндр.mirelo — "_s + Caption);
    QVERIFY(!form->isWindowModified());

    QTest::keyClick(focused(), Qt::Key_F9);
    // QTRY because F9's result may be shown later than the key returns.
    QTRY_COMPARE(form->LbResult->text(), u"Результат: X = 12,316 ± 0,03;  0,0024"_s);

    // With the file removed, the comparison below can only pass if Ctrl+S wrote it again; asked
    // having one entry shows no dialog was needed.
    QVERIFY(QFile::remove(path));
    press(u"Ctrl+S"_s);
    QCOMPARE(asked.size(), 1);
    // Equal to the whole original, h, m and the formula included, though only D was ever shown.
    QCOMPARE(jsonOf(readBytes(path)), jsonOf(CylinderFile));
}

// A work in the middle of its typing: two readings so far, one not yet a number. It is saved
// as it is and opens as it was saved.
void WorkFileTest::workSavedAsTypedOpensAsSaved() {
    // "1,,2" is not a number and is left unclosed in the editor; both must be saved as typed.
    newWorkWithReadings({u"1,5"_s, u"1,,2"_s}, true);
    const QString path = dir->filePath(u"начато.mirelo"_s);
    saveAs(path);
    const QByteArray saved = readBytes(path);
    QVERIFY(!saved.isEmpty());

    // The work was just saved, so Ctrl+N asks nothing and leaves one empty reading.
    press(u"Ctrl+N"_s);
    QCOMPARE(readings(), QStringList{QString()});
    openAnswer = path;
    press(u"Ctrl+O"_s);
    QCOMPARE(errors->texts, QStringList());
    QCOMPARE(readings(), QStringList({"1,5", "1,,2"}));
    QVERIFY(!form->isWindowModified());
    press(u"Ctrl+S"_s);
    // Byte-for-byte equality: saving an unchanged opened work reproduces the file exactly, not
    // just the same JSON.
    QCOMPARE(readBytes(path), saved);
}

void WorkFileTest::modifiedMark_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("a reading typed") << u"reading"_s;
    QTest::newRow("a row removed with Esc") << u"Esc"_s;
    QTest::newRow("the probability") << u"probability"_s;
    QTest::newRow("a field of «Итог»") << u"field"_s;
}

// Every change the user makes marks the title; saving clears the mark.
void WorkFileTest::modifiedMark() {
    QFETCH(QString, change);
    // Three readings with the last left open, saved so the title starts without a mark.
    newWorkWithReadings({u"1,5"_s, u"1,6"_s, u"1,7"_s}, true);
    saveAs(dir->filePath(u"лаб.mirelo"_s));
    QCOMPARE(shownTitle(), u"лаб.mirelo — "_s + Caption);
    if (change == u"reading") {
        type(u"1,8"_s);
        QTest::keyClick(focused(), Qt::Key_Return);
    } else if (change == u"Esc") {
        QTest::keyClick(focused(), Qt::Key_Escape);
    } else if (change == u"probability") {
        form->Proba->setFocus();
        QTest::keyClick(form->Proba, Qt::Key_Down);
    } else {
        // F6 shows «Итог»; one letter typed into the group field is the change.
        QTest::keyClick(focused(), Qt::Key_F6);
        QTRY_VERIFY(form->ItogPnl->isVisible());
        typeInto(form->ItogPnl->edGroup, u"Ф"_s);
    }
    QVERIFY(form->isWindowModified());
    QCOMPARE(shownTitle(), u"лаб.mirelo* — "_s + Caption);
    // The accessible name of the window must carry the same "*", so the mark reaches a screen
    // reader as well as the frame.
    QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(form.get());
    QCOMPARE(frame->text(QAccessible::Name), u"лаб.mirelo* — "_s + Caption);
    // Ctrl+S needs no dialog because the work has its file, and it removes the mark from both.
    press(u"Ctrl+S"_s);
    QCOMPARE(shownTitle(), u"лаб.mirelo — "_s + Caption);
    QVERIFY(!form->isWindowModified());
    QCOMPARE(errors->texts, QStringList());
}

// how is the way the close is asked for; changed says whether a reading is typed after the save;
// closed and saved are the expected outcome.
void WorkFileTest::questionOnClose_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Сохранить, by Ctrl+Q: saved, then closed")
        << u"Ctrl+Q"_s << true << QStringList{u"Сохранить"_s} << true << true;
    QTest::newRow("Не сохранять, by the button: closed, the file as it was")
        << u"button"_s << true << QStringList{u"Не сохранять"_s} << true << false;
    QTest::newRow("Отмена, by the window's frame: the window and the work stay")
        << u"frame"_s << true << QStringList{u"Отмена"_s} << false << false;
    // This row gives the recorder no answer and expects what Отмена gives.
    QTest::newRow("Esc: as Отмена") << u"Ctrl+Q"_s << true << QStringList() << false << false;
    QTest::newRow("no change: nothing asked")
        << u"button"_s << false << QStringList() << true << false;
}

// The reading still being typed is a change too, and is saved with the rest.
void WorkFileTest::questionOnClose() {
    QFETCH(QString, how);
    QFETCH(bool, changed);
    QFETCH(QStringList, answers);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    // Two readings, both closed with Return, then saved so the file has exactly these two.
    newWorkWithReadings({u"1,5"_s, u"1,6"_s});
    const QString path = dir->filePath(u"лаб.mirelo"_s);
    saveAs(path);
    const QByteArray before = readBytes(path);
    // Typed without Return, so the change is a reading still being typed.
    if (changed)
        type(u"1,7"_s);
    QuestionRecorder questions;
    questions.answers = answers;
    // Counts workClosed, expected exactly once when the window closes and never when it stays.
    QSignalSpy closing(form.get(), &TMainForm::workClosed);
    if (how == u"Ctrl+Q")
        press(how);
    else if (how == u"button")
        QTest::mouseClick(form->bbClose, Qt::LeftButton);
    else
        form->close();

    // A button's key clicks it a moment later, as a click shows itself.
    QTRY_COMPARE(questions.texts, changed
                                      ? QStringList{u"Сохранить изменения в работе «лаб.mirelo»?"_s}
                                      : QStringList());
    // The buttons are only checked when a question was shown.
    if (changed)
        QCOMPARE(questions.offered, QList<QStringList>{Answers});
    QCOMPARE(form->isVisible(), !closed);
    QCOMPARE(closing.count(), closed ? 1 : 0);
    // A save on closing must include "1,7", the reading that was still open.
    if (saved)
        QCOMPARE(savedReadings(path), QStringList({"1,5", "1,6", "1,7"}));
    else
        QCOMPARE(readBytes(path), before);
    // A kept window must still hold the unsaved reading and its mark.
    if (!closed) {
        QCOMPARE(readings(), QStringList({"1,5", "1,6", "1,7"}));
        QVERIFY(form->isWindowModified());
    }
    QCOMPARE(errors->texts, QStringList());
}

// The message box itself, as the user gets it: the question, the three Russian buttons, and
// Esc keeping the window.
void WorkFileTest::realQuestionTakesEscForCancel() {
    newWorkWithReadings({u"1,5"_s});
    QString text;
    QStringList buttons;
    // Queued so that it runs inside the event loop of the box that form->close() opens; it waits
    // up to ten seconds for a modal box and gives up if none appears.
    QTimer::singleShot(0, this, [&] {
        QMessageBox *box = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    return (box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
                },
                10000))
            return;
        text = box->text();
        for (const QAbstractButton *button : box->buttons())
            buttons << button->text();
        QTest::keyClick(box, Qt::Key_Escape);
        // Should Esc not close it, the test fails instead of waiting for ever.
        QTimer::singleShot(2000, box, &QMessageBox::reject);
    });
    // close() returning false means the close was refused, as Esc should do.
    QVERIFY(!form->close());
    QCOMPARE(text, u"Сохранить изменения в работе «Новая работа»?"_s);
    // Sorted so the check does not depend on the order in which the box lays out its buttons.
    buttons.sort();
    QCOMPARE(buttons, QStringList({u"Не сохранять"_s, u"Отмена"_s, u"Сохранить"_s}));
    QVERIFY(form->isVisible());
    QVERIFY(form->isWindowModified());
}

// keys is the command, answer the reply to the question, replaced whether the work in the window
// gives way.
void WorkFileTest::questionBeforeNewAndOpen_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("Ctrl+N, Отмена: the work stays") << u"Ctrl+N"_s << u"Отмена"_s << false;
    QTest::newRow("Ctrl+N, Не сохранять: a new work") << u"Ctrl+N"_s << u"Не сохранять"_s << true;
    QTest::newRow("Ctrl+O, Сохранить: saved, then opened") << u"Ctrl+O"_s << u"Сохранить"_s << true;
    QTest::newRow("Ctrl+O, Отмена: no dialog") << u"Ctrl+O"_s << u"Отмена"_s << false;
}

void WorkFileTest::questionBeforeNewAndOpen() {
    QFETCH(QString, keys);
    QFETCH(QString, answer);
    QFETCH(bool, replaced);
    // The other file and the open answer are ready before any key, for the row where Ctrl+O goes
    // on to its dialog.
    const QString other = dir->filePath(u"цилиндр.mirelo"_s);
    QVERIFY(writeFile(other, CylinderFile));
    openAnswer = other;
    newWorkWithReadings({u"1,5"_s, u"1,6"_s});
    const QString path = dir->filePath(u"лаб.mirelo"_s);
    saveAs(path);
    // Cleared so that only dialogs shown after the question are counted.
    asked.clear();
    type(u"1,7"_s);
    QuestionRecorder questions;
    questions.answers = QStringList{answer};
    press(keys);
    QCOMPARE(questions.texts, QStringList{u"Сохранить изменения в работе «лаб.mirelo»?"_s});
    // Only Ctrl+O with a reply that lets it go on shows the open dialog; Отмена stops it before
    // the dialog.
    const bool opened = replaced && keys == u"Ctrl+O";
    QCOMPARE(asked.size(), opened ? 1 : 0);
    if (!replaced) {
        QCOMPARE(readings(), QStringList({"1,5", "1,6", "1,7"}));
        QCOMPARE(shownTitle(), u"лаб.mirelo* — "_s + Caption);
    } else {
        // Five rows for the cylinder's D readings; a new work has one empty row.
        QCOMPARE(readings().size(), opened ? 5 : 1);
        QCOMPARE(shownTitle(), (opened ? u"цилиндр.mirelo"_s : Untitled) + u" — "_s + Caption);
    }
    // Only Сохранить writes "1,7" into the file; the other answers leave the two readings saved
    // before.
    QCOMPARE(savedReadings(path), answer == u"Сохранить" ? QStringList({"1,5", "1,6", "1,7"})
                                                         : QStringList({"1,5", "1,6"}));
    QCOMPARE(errors->texts, QStringList());
}

void WorkFileTest::failedSaveKeepsFileAndMark_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // "%1" in the reason is filled below with the missing folder.
    QTest::newRow("saved as into a missing folder") << u"missing folder"_s << u"папки «%1» нет"_s;
    QTest::newRow("saved where there is no access") << u"no access"_s << u"нет доступа"_s;
}

// The box names the file and why; the old file is whole, the work still marked and named as
// before.
void WorkFileTest::failedSaveKeepsFileAndMark() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // The folder exists at first so the first save succeeds and leaves a file to protect.
    const QString folder = dir->filePath(u"папка"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + u"/лаб.mirelo"_s;
    newWorkWithReadings({u"1,5"_s, u"1,6"_s});
    saveAs(path);
    const QByteArray before = readBytes(path);
    QVERIFY(!before.isEmpty());
    type(u"1,7"_s);
    QString target = path;
    // Save As into a folder that does not exist; the work's file stays the old one.
    if (kind == u"missing folder") {
        target = dir->filePath(u"нет такой/лаб.mirelo"_s);
        saveAs(target);
    } else {
        // Read and search only: writing into the folder should fail. The probe file shows whether
        // this user ignores such permissions, in which case they are restored and the test
        // skipped.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (QFile(folder + u"/проба"_s).open(QIODevice::WriteOnly)) {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
            QSKIP("this user writes into a folder without write permission (root)");
        }
        press(u"Ctrl+S"_s);
        // Restored right after the save, before any check can return early, so the folder can
        // still be removed.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }
    // Example: for target ".../нет такой/лаб.mirelo" the reason becomes "папки «.../нет такой»
    // нет"; a reason without "%1" is used as it stands.
    const QString why = reason.contains(u"%1")
                            ? reason.arg(QDir::toNativeSeparators(QFileInfo(target).path()))
                            : reason;
    QCOMPARE(errors->texts, QStringList{u"Не удалось записать файл «%1»: %2."_s.arg(
                                QDir::toNativeSeparators(target), why)});
    // The old file keeps its bytes; the recent list keeps only the path of the save that
    // succeeded.
    QCOMPARE(readBytes(path), before);
    QVERIFY(form->isWindowModified());
    QCOMPARE(shownTitle(), u"лаб.mirelo* — "_s + Caption);
    QCOMPARE(storedRecentWorks(), QStringList{QDir::toNativeSeparators(path)});
}

void WorkFileTest::saveOnFullDisk() {
    // Outside the condition FullDisk::inside() checks, the test hands over to FullDisk::runInside
    // and returns; the body below runs only when inside() is true.
    if (!FullDisk::inside()) {
        FullDisk::runInside();
        return;
    }
    const QString path = FullDisk::folder() + u"/лаб.mirelo"_s;
    newWorkWithReadings({u"1,5"_s, u"1,6"_s});
    saveAs(path);
    const QByteArray before = readBytes(path);
    QVERIFY(!before.isEmpty());
    // From here on the save must fail with the full-disk message, and the file must keep the bytes
    // it had.
    QVERIFY(FullDisk::fillAfter(u"лаб.mirelo"_s, before));
    type(u"1,7"_s);
    press(u"Ctrl+S"_s);
    QCOMPARE(errors->texts,
             QStringList{u"Не удалось записать файл «%1»: нет места на диске."_s.arg(path)});
    QCOMPARE(readBytes(path), before);
    QVERIFY(form->isWindowModified());
    // The failed save drops nothing the user typed, "1,7" included.
    QCOMPARE(readings(), QStringList({"1,5", "1,6", "1,7"}));
}

void WorkFileTest::damagedFileChangesNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a work, by Ctrl+O")
        << u"Ctrl+O"_s << QByteArray("[]") << u"это не работа Mirelo: в файле не объект JSON"_s;
    QTest::newRow("a newer version, by Ctrl+O")
        << u"Ctrl+O"_s << QByteArray(CylinderFile).replace("\"version\": 1", "\"version\": 2")
        << u"работа создана более новой версией Mirelo (версия файла 2, эта программа читает "
           "версию 1): обновите программу"_s;
    QTest::newRow("more readings than the table holds, as the program opens a work")
        << u"start"_s
        << QByteArray(CylinderFile).replace("\"30,1\",", QByteArray("\"30,1\",").repeated(9))
        << u"величина «h»: нужно от 3 до 10 показаний, получено 11"_s;
    // Empty bytes mean the file is not written at all, giving the "no file" reason.
    QTest::newRow("no file, as the program opens a work")
        << u"start"_s << QByteArray() << u"файла нет"_s;
}

// The open work stays as it was, changes and mark included, and the file joins no list.
void WorkFileTest::damagedFileChangesNothing() {
    QFETCH(QString, how);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString cylinder = dir->filePath(u"цилиндр.mirelo"_s);
    QVERIFY(writeFile(cylinder, CylinderFile));
    // openWork is the path the program takes when it opens a work itself; it returns whether the
    // opening succeeded.
    QVERIFY(form->openWork(cylinder));
    form->DatGrid->setFocus();
    // One more reading closed with Return gives the work an unsaved change that must survive.
    type(u"12,34"_s);
    QTest::keyClick(focused(), Qt::Key_Return);
    const QStringList typed = readings();

    const QString damaged = dir->filePath(u"лаб.mirelo"_s);
    if (!bytes.isEmpty())
        QVERIFY(writeFile(damaged, bytes));
    QuestionRecorder questions;
    // In case Ctrl+O asks about the change first; the work must stay after the failed open
    // whatever was replied.
    questions.answers = QStringList{u"Не сохранять"_s};
    if (how == u"start") {
        QVERIFY(!form->openWork(damaged));
    } else {
        openAnswer = damaged;
        press(how);
    }
    QCOMPARE(errors->texts, QStringList{message(damaged, reason)});
    QCOMPARE(readings(), typed);
    QCOMPARE(form->ItogPnl->edName->text(), u"D"_s);
    QCOMPARE(shownTitle(), u"цилиндр.mirelo* — "_s + Caption);
    // Only the cylinder is listed; the damaged file never joins, and the cylinder's file is never
    // written.
    QCOMPARE(storedRecentWorks(), QStringList{QDir::toNativeSeparators(cylinder)});
    QCOMPARE(readBytes(cylinder), CylinderFile);
}

// Five works at most, newest first, each once; written to the settings at once.
void WorkFileTest::recentWorks() {
    // Counts every change of the list, with the new list as the signal's argument.
    QSignalSpy changes(form->Files, &WorkFiles::recentWorksChanged);
    QStringList paths;
    // Six works, each created by Ctrl+N, which asks nothing since the last one was saved, then
    // saved under its own name.
    for (int i = 1; i <= 6; ++i) {
        paths << QDir::toNativeSeparators(dir->filePath(u"работа %1.mirelo"_s.arg(i)));
        newWorkWithReadings({QString::number(i)});
        saveAs(paths.back());
    }
    // With a limit of five the first path falls off: the list is paths 5, 4, 3, 2, 1.
    const QStringList newest{paths[5], paths[4], paths[3], paths[2], paths[1]};
    QCOMPARE(storedRecentWorks(), newest);
    // One change per save, six in all, the last carrying the final list.
    QCOMPARE(changes.count(), 6);
    QCOMPARE(changes.last().at(0).toStringList(), newest);
    QCOMPARE(RecentWorks::list(), newest);

    // Opened again, an older one comes first and is not listed twice.
    openAnswer = paths[2];
    // Opening paths[2] moves it to the front rather than adding a second entry.
    press(u"Ctrl+O"_s);
    QCOMPARE(storedRecentWorks(), QStringList({paths[2], paths[5], paths[4], paths[3], paths[1]}));
    // Saved again under its own name, the newest stays where it is.
    press(u"Ctrl+S"_s);
    QCOMPARE(storedRecentWorks(), QStringList({paths[2], paths[5], paths[4], paths[3], paths[1]}));
    // The first one, off the list, comes back by «Открыть…».
    openAnswer = paths[0];
    press(u"Ctrl+O"_s);
    // paths[0] comes back at the front and pushes paths[1], now the oldest, off the list.
    QCOMPARE(storedRecentWorks(), QStringList({paths[0], paths[2], paths[5], paths[4], paths[3]}));
    QCOMPARE(errors->texts, QStringList());
}

// A work brought back from a recovery file goes on as it was: its file named, its changes
// marked, Ctrl+S saving there without a dialog.
void WorkFileTest::restoredWorkKeepsItsFileAndMark() {
    const QString path = dir->filePath(u"цилиндр.mirelo"_s);
    // The file is parsed but never written, so path does not exist until Ctrl+S creates it.
    Work work = WorkFromJson(CylinderFile, path);
    // One more D reading makes six, the restored change.
    work.quantities[0].readings << u"12,34"_s;
    // With true the work comes back marked as changed; restoring adds nothing to the recent works.
    form->Files->restore(work, path, true);
    QCOMPARE(shownTitle(), u"цилиндр.mirelo* — "_s + Caption);
    QCOMPARE(readings().size(), 6);
    QCOMPARE(storedRecentWorks(), QStringList());
    press(u"Ctrl+S"_s);
    QCOMPARE(asked, QStringList());
    QCOMPARE(savedReadings(path).size(), 6);
    QCOMPARE(shownTitle(), u"цилиндр.mirelo — "_s + Caption);

    // An empty path and false give an untitled, unmarked work.
    form->Files->restore(work, QString(), false);
    QCOMPARE(shownTitle(), Untitled + u" — "_s + Caption);
    QCOMPARE(errors->texts, QStringList());
}

// The panel «Работа» has the commands as buttons and lists the recent works, from the
// settings when the window opens; choosing one opens it, asking first about changes.
void WorkFileTest::panelOffersCommandsAndRecentWorks() {
    const QString first = dir->filePath(u"первая.mirelo"_s);
    const QString second = dir->filePath(u"вторая.mirelo"_s);
    // Three readings with the last left open, saved under the first name; then a second work under
    // the second name.
    newWorkWithReadings({u"1"_s, u"2"_s, u"3"_s}, true);
    saveAs(first);
    newWorkWithReadings({u"4"_s}, true);
    saveAs(second);
    // A new window replaces the old one and must build its list from the settings.
    form = std::make_unique<TMainForm>();
    show();
    QListWidget *recent = form->WorkPnl->RecentList;
    QCOMPARE(recent->count(), 2);
    // Newest first; each item shows the file name and carries the full native path as its tooltip.
    QCOMPARE(recent->item(0)->text(), u"вторая.mirelo"_s);
    QCOMPARE(recent->item(1)->toolTip(), QDir::toNativeSeparators(first));

    // F7 shows the panel «Работа».
    QTest::keyClick(focused(), Qt::Key_F7);
    QTRY_VERIFY(form->WorkPnl->isVisible());
    QStringList commands;
    QToolButton *saveAsButton = nullptr;
    // Only tool buttons whose default action is one of the file commands are counted, in the order
    // they are found.
    for (QToolButton *button : form->WorkPnl->findChildren<QToolButton *>()) {
        if (!button->defaultAction() || !form->Files->actions().contains(button->defaultAction()))
            continue;
        commands << button->text();
        if (button->defaultAction() == form->Files->SaveWorkAs)
            saveAsButton = button;
    }
    QCOMPARE(commands,
             QStringList({u"Создать"_s, u"Открыть…"_s, u"Сохранить"_s, u"Сохранить как…"_s}));

    // Ctrl+N asks nothing since the work was saved; typing "5" then gives the new work a change.
    press(u"Ctrl+N"_s);
    form->DatGrid->setFocus();
    type(u"5"_s);
    QuestionRecorder questions;
    questions.answers = QStringList{u"Не сохранять"_s};
    recent->setFocus();
    // Row 1 is the older file, «первая»; Return opens it after the question is answered.
    recent->setCurrentRow(1);
    QTest::keyClick(recent, Qt::Key_Return);
    QCOMPARE(questions.texts, QStringList{u"Сохранить изменения в работе «Новая работа»?"_s});
    QCOMPARE(shownTitle(), u"первая.mirelo — "_s + Caption);
    QCOMPARE(readings(), QStringList({"1", "2", "3"}));
    // Opening it moves it to the top of the list.
    QCOMPARE(recent->item(0)->text(), u"первая.mirelo"_s);

    QVERIFY(saveAsButton);
    QTest::mouseClick(saveAsButton, Qt::LeftButton);
    // Three dialogs: the two Save As calls above and this button; opening from the list used none.
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked.last(), u"Сохранить работу|Работы Mirelo (*.mirelo)"_s);
    QCOMPARE(errors->texts, QStringList());
}

// exitCode -1 marks the row where the window keeps running; err is the expected standard error,
// "%1" filled with the file name.
void WorkFileTest::commandLineOpensWork_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("snapshot");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    QTest::newRow("the window opens the work") << u"цилиндр.mirelo"_s << false << -1 << QString();
    QTest::newRow("the picture of the window with the work")
        << u"цилиндр.mirelo"_s << true << 0 << QString();
    QTest::newRow("the picture with a work that stops its calculation: the reason on stderr")
        << u"начато.mirelo"_s << true << 0 << u"'12,3.0' - неверное дробное значение.\n"_s;
    QTest::newRow("the picture with a damaged work: its message instead")
        << u"сломан.mirelo"_s << true << 1
        << u"Не удалось прочитать работу «%1»: это не работа Mirelo: в файле не объект JSON.\n"_s;
}

// `mirelo FILE.mirelo` as the file manager starts it: the work opens and joins the recent
// works; with --snapshot the picture shows it, and a damaged one is told on standard error.
void WorkFileTest::commandLineOpensWork() {
#ifdef Q_OS_WIN
    QSKIP("the program's settings there are the shared Wine prefix's registry, which the "
          "installer's test reads");
#endif
    QFETCH(QString, file);
    QFETCH(bool, snapshot);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QVERIFY(writeFile(dir->filePath(u"цилиндр.mirelo"_s), CylinderFile));
    QVERIFY(writeFile(dir->filePath(u"сломан.mirelo"_s), "[]"));
    // The same cylinder with its last D reading replaced by "12,3.0".
    QVERIFY(writeFile(dir->filePath(u"начато.mirelo"_s),
                      QByteArray(CylinderFile).replace(R"("12,30")", R"("12,3.0")")));
    const QString picture = dir->filePath(u"окно.png"_s);
    const QString config = dir->filePath(u"config"_s);
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program run without a display.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // A runtime folder of its own, so that Qt has nothing to warn about.
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    // The program's settings go under the temporary folder, read back by the recent lambda below.
    environment.insert(u"XDG_CONFIG_HOME"_s, config);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir->path());
    // The file name is relative, resolved against the working directory set above.
    QStringList arguments{file};
    if (snapshot)
        arguments << u"--snapshot"_s << picture;
    program.start(QStringLiteral(MIRELO_PROGRAM), arguments);
    QVERIFY(program.waitForStarted(30000));
    const auto recent = [&] {
        return QSettings(config + u"/Mirelo/Mirelo.conf"_s, QSettings::IniFormat)
            .value(u"recentWorks"_s)
            .toStringList();
    };
    // The stored entry is the full path in the folder.
    const QStringList opened{dir->filePath(file)};
    // Without a snapshot the window stays open: wait up to 30 seconds for the work to be listed,
    // check the program still runs, then end it.
    if (exitCode < 0) {
        QTRY_COMPARE_WITH_TIMEOUT(recent(), opened, 30000);
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        QVERIFY(program.waitForFinished(30000));
        return;
    }
    // With a snapshot the program exits on its own, its exit code and standard error telling how
    // it went.
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()),
             err.contains(u"%1") ? err.arg(file) : err);
    QCOMPARE(program.exitCode(), exitCode);
    // A picture is expected exactly when the program exits with 0; a damaged work leaves none and
    // joins no list.
    QCOMPARE(QFileInfo(picture).size() > 0, exitCode == 0);
    QCOMPARE(recent(), exitCode == 0 ? opened : QStringList());
}

MIRELO_TEST_MAIN(WorkFileTest)
#include "tst_workfile.moc"
