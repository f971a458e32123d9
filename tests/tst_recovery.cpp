// The work kept for a restart: written while the user types, gone after a normal close,
// offered after a run that was killed, never taken from a window still running.
//
// The killed run is a real process: this program started again as the program itself
// (RunProgram) with a typist posted into it, which ticks working mode, types a reading with
// real key events and leaves the cell editor open.

#include "calc/WorkRecovery.h"
#include "support/ErrorRecorder.h"
#include "support/FullDisk.h"
#include "support/QuestionRecorder.h"
#include "support/Skip.h"
#include "support/Typing.h"
#include "support/WorkFixtures.h"
#include "table/MeasurementGrid.h"
#include "widgets/ErrorBox.h"
#include "window/ItogPanel.h"
#include "window/Program.h"
#include "window/Recovery.h"
#include "window/UInaccur.h"
#include "window/WorkFileMethods.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

using namespace Typing;

namespace {

const QString Reading = u"12,5"_s;
const char TypistArgument[] = "--typist";

// The recovery files in `folder`, read.
QList<RecoveredWork> filesIn(const QString &folder) {
    QList<RecoveredWork> works;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({u"*.json"_s}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            works << RecoveryFromJson(file.readAll(), name);
    }
    return works;
}

QStringList firstReadings(const RecoveredWork &recovered) {
    return recovered.work.quantities.value(0).readings;
}

bool holdsReading(const QString &folder, const QString &reading) {
    const QList<RecoveredWork> works = filesIn(folder);
    return works.size() == 1 && firstReadings(works.first()) == QStringList{reading};
}

QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// Leaves a run's file with no run behind it, as a killed run leaves one.
void leaveFile(const QString &folder, const QString &base, const QStringList &readings,
               const QString &workFile = {}, bool modified = true) {
    RecoveredWork left;
    left.filePath = workFile;
    left.modified = modified;
    Quantity q;
    q.name = u"D"_s;
    q.readings = readings;
    left.work.quantities = {q};
    QVERIFY(QDir().mkpath(folder));
    QFile file(QDir(folder).filePath(base + u".json"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(RecoveryToJson(left));
}

// The typist, in the started program: working mode, a reading typed into a cell editor that
// stays open. With "close", once its file is written, the window's close button is clicked.
void typist(bool thenClose) {
    TMainForm *form = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        form = form ? form : qobject_cast<TMainForm *>(widget);
    if (!form || !QTest::qWaitForWindowActive(form)) {
        std::fputs("typist: no active window\n", stderr);
        std::_Exit(3);
    }
    QTest::mouseClick(form->demoCheck, Qt::LeftButton);
    form->DatGrid->setFocus();
    type(Reading);
    if (!form->DatGrid->isEditing()) {
        std::fputs("typist: the reading is not being typed\n", stderr);
        std::_Exit(3);
    }
    if (thenClose) {
        const QString folder = WorkRecovery::defaultFolder();
        if (!QTest::qWaitFor([&] { return holdsReading(folder, Reading); }, 30000)) {
            std::fputs("typist: the reading was not written\n", stderr);
            std::_Exit(3);
        }
        // Whatever the close asks about the unsaved work, the answer is not to save it.
        QuestionBox::setPresenter(
            [](QWidget *, const QString &, const QStringList &buttons, int, int escape) {
                const qsizetype drop = buttons.indexOf(u"Не сохранять"_s);
                return drop < 0 ? escape : int(drop);
            });
        QTest::mouseClick(form->bbClose, Qt::LeftButton);
    }
}

bool closeAfterTyping = false;

// Windows finds AppLocalDataLocation through the system, not the environment: there the
// program and the test use Qt's own folder for tests, kept apart from a user's.
void useTestFolders() {
#ifdef Q_OS_WIN
    QStandardPaths::setTestModeEnabled(true);
#endif
}

void postTypist() {
    QTimer::singleShot(0, QCoreApplication::instance(), [] { typist(closeAfterTyping); });
}

// The started program: argv[1] is TypistArgument, argv[2] "kill" or "close".
int runTyped(int argc, char **argv) {
    if (argc < 3 || std::strcmp(argv[1], TypistArgument) != 0)
        return -1;
    closeAfterTyping = std::strcmp(argv[2], "close") == 0;
    useTestFolders();
    qAddPreRoutine(postTypist);
    int programArgc = 1;
    return RunProgram(programArgc, argv);
}

} // namespace

class RecoveryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typingIsWrittenWithTheEditorOpen_data();
    void typingIsWrittenWithTheEditorOpen();
    void killedProgramIsRestored();
    void normalCloseLeavesNoFile();
    void declinedFileGoesOnceThisRunIsSafe_data();
    void declinedFileGoesOnceThisRunIsSafe();
    void unreadableFileIsSetAside();
    void savedWorkIsNotOffered_data();
    void savedWorkIsNotOffered();
    void failedWritesAreReportedOnce();

private:
    // A window with its recovery in `folder`, shown and active, in working mode.
    void openWindow(const QString &folder);
    void startProgram(QProcess &program, const char *mode);

    QTemporaryDir m_home;
    QTemporaryDir m_folder;
    std::unique_ptr<TMainForm> form;
    WorkRecovery *recovery = nullptr;
    std::unique_ptr<ErrorRecorder> errors;
};

void RecoveryTest::initTestCase() {
    QVERIFY(m_home.isValid());
    // As the program names itself: its folder under AppLocalDataLocation, here a folder of
    // the test's own, which the started program inherits.
    QCoreApplication::setApplicationName(ApplicationTitle);
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(u"data"_s)));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(u"config"_s)));
    useTestFolders();
#ifdef Q_OS_WIN
    QVERIFY(WorkRecovery::defaultFolder().contains(u"/qttest/"_s));
#else
    QCOMPARE(WorkRecovery::defaultFolder(), m_home.filePath(u"data/Mirelo/recovery"_s));
#endif
}

void RecoveryTest::init() {
    errors = std::make_unique<ErrorRecorder>();
    QDir(WorkRecovery::defaultFolder()).removeRecursively();
    QDir(m_folder.path()).removeRecursively();
}

void RecoveryTest::cleanup() {
    form.reset();
    QCOMPARE(errors->texts, QStringList());
    errors.reset();
}

void RecoveryTest::openWindow(const QString &folder) {
    form = std::make_unique<TMainForm>();
    recovery = new WorkRecovery(form.get(), folder);
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    recovery->offerLeftOver();
    if (!form->demoCheck->isChecked())
        QTest::mouseClick(form->demoCheck, Qt::LeftButton);
    form->DatGrid->setFocus();
}

void RecoveryTest::startProgram(QProcess &program, const char *mode) {
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QCoreApplication::applicationFilePath(),
                  {QString::fromLatin1(TypistArgument), QString::fromLatin1(mode)});
    QVERIFY(program.waitForStarted());
}

void RecoveryTest::typingIsWrittenWithTheEditorOpen_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("inTable");
    QTest::addColumn<bool>("inNewRow");
    QTest::newRow("a reading, the cell editor open") << u"12,5"_s << true << false;
    QTest::newRow("a reading in the row Enter added") << u"12,5"_s << true << true;
    QTest::newRow("the student in «Итог»") << u"Петров"_s << false << false;
}

void RecoveryTest::typingIsWrittenWithTheEditorOpen() {
    QFETCH(QString, typed);
    QFETCH(bool, inTable);
    QFETCH(bool, inNewRow);
    openWindow(m_folder.path());
    QCOMPARE(filesIn(m_folder.path()).size(), 0);
    // A work's readings, then Enter adds an empty row after them, whose reading is only in
    // the editor while it is typed.
    if (inNewRow) {
        Work work;
        work.quantities << WorkFixture::measured(u"D"_s, u"мм"_s, {u"12,31"_s, u"12,35"_s});
        form->setWork(work);
        form->DatGrid->setFocus();
        QTest::keyClick(focused(), Qt::Key_Return);
    }
    const QString first = form->DatGrid->Cells(1, 1);
    const int row = form->DatGrid->RowCount() - 1;
    const QString before = form->DatGrid->Cells(1, row);
    if (!inTable)
        form->ItogPnl->edStudent->setFocus();
    type(typed);
    QTRY_VERIFY(!filesIn(m_folder.path()).isEmpty() &&
                (!inTable || firstReadings(filesIn(m_folder.path()).first()).contains(typed)));
    const RecoveredWork written = filesIn(m_folder.path()).first();
    if (inTable) {
        QCOMPARE(firstReadings(written),
                 inNewRow ? QStringList({u"12,31"_s, u"12,35"_s, typed}) : QStringList{typed});
        // The write took the editor's text and left the editor as it was.
        QVERIFY(form->DatGrid->isEditing());
        QCOMPARE(form->DatGrid->pendingEdit()->text, typed);
        QCOMPARE(form->DatGrid->Cells(1, row), before);
        type(u"3"_s);
        QTRY_VERIFY(!filesIn(m_folder.path()).isEmpty() &&
                    firstReadings(filesIn(m_folder.path()).first()).endsWith(typed + u'3'));
    } else {
        QCOMPARE(written.work.student, typed);
    }
    QCOMPARE(QFileInfo(recovery->filePath()).fileName().section(u'-', 0, 0),
             QString::number(QCoreApplication::applicationPid()));
}

void RecoveryTest::killedProgramIsRestored() {
    const QString folder = WorkRecovery::defaultFolder();
    QProcess first;
    startProgram(first, "kill");
    QTRY_VERIFY_WITH_TIMEOUT(holdsReading(folder, Reading), 60000);
    {
        // A second window while the first runs: the first one's file is not offered.
        QuestionRecorder questions;
        openWindow(folder);
        QCOMPARE(questions.texts, QStringList());
        form.reset();
        QVERIFY(holdsReading(folder, Reading));
    }
    first.kill();
    QVERIFY(first.waitForFinished());
    QCOMPARE(first.exitStatus(), QProcess::CrashExit);

    QuestionRecorder questions;
    questions.answers << u"Восстановить"_s;
    openWindow(folder);
    QCOMPARE(questions.texts.size(), 1);
    QVERIFY2(questions.texts.first().startsWith(WorkRecovery::Question + u"\n\n"_s),
             qPrintable(questions.texts.first()));
    QCOMPARE(questions.offered.first(), (QStringList{u"Восстановить"_s, u"Нет"_s}));
    QCOMPARE(form->DatGrid->Cells(1, 1), Reading);
    QCOMPARE(form->CurrentWork().quantities.value(0).readings, QStringList{Reading});
    QVERIFY(form->isWindowModified());
    // The killed run's file gave way to this run's, which holds the restored work.
    QCOMPARE(entries(folder),
             (QStringList{QFileInfo(recovery->filePath()).fileName(),
                          QFileInfo(recovery->filePath()).completeBaseName() + u".lock"_s}));
    QVERIFY(holdsReading(folder, Reading));
}

void RecoveryTest::normalCloseLeavesNoFile() {
    const QString folder = WorkRecovery::defaultFolder();
    QProcess program;
    startProgram(program, "close");
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(entries(folder), QStringList());
}

void RecoveryTest::declinedFileGoesOnceThisRunIsSafe_data() {
    QTest::addColumn<bool>("typeFirst");
    QTest::newRow("a change") << true;
    QTest::newRow("a normal close") << false;
}

void RecoveryTest::declinedFileGoesOnceThisRunIsSafe() {
    QFETCH(bool, typeFirst);
    leaveFile(m_folder.path(), u"1-0badf00d"_s, {u"7"_s, u"8"_s});
    {
        QuestionRecorder questions;
        questions.answers << u"Нет"_s;
        openWindow(m_folder.path());
        QCOMPARE(questions.texts.size(), 1);
    }
    // Declined but kept while this run has nothing of its own, and not offered to another.
    QVERIFY(QFileInfo::exists(m_folder.filePath(u"1-0badf00d.json"_s)));
    {
        QuestionRecorder others;
        TMainForm other;
        (new WorkRecovery(&other, m_folder.path()))->offerLeftOver();
        QCOMPARE(others.texts, QStringList());
    }
    QVERIFY(!form->TypedWork().quantities.value(0).readings.contains(u"7"_s));
    if (typeFirst) {
        type(u"9"_s);
        QTRY_VERIFY(holdsReading(m_folder.path(), u"9"_s));
        QVERIFY(!QFileInfo::exists(m_folder.filePath(u"1-0badf00d.json"_s)));
    }
    form.reset();
    QCOMPARE(entries(m_folder.path()), QStringList());
}

void RecoveryTest::unreadableFileIsSetAside() {
    leaveFile(m_folder.path(), u"2-0badf00d"_s, {u"7"_s});
    QFile damaged(m_folder.filePath(u"1-0000dead.json"_s));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"format\": \"mirelo-recovery\", \"version\": 1, \"work\": {\"stud");
    // The newest, so that it is come to first.
    QVERIFY(damaged.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                QFileDevice::FileModificationTime));
    damaged.close();
    QuestionRecorder questions;
    questions.answers << u"Восстановить"_s;
    openWindow(m_folder.path());
    QCOMPARE(errors->texts,
             QStringList{u"Не удалось прочитать работу «%1»: файл восстановления повреждён."_s.arg(
                 QDir::toNativeSeparators(damaged.fileName()))});
    errors->texts.clear();
    // The readable one is still offered, and the damaged one is kept under another name.
    QCOMPARE(questions.texts.size(), 1);
    QCOMPARE(form->DatGrid->Cells(1, 1), u"7"_s);
    QVERIFY(QFileInfo::exists(damaged.fileName() + u".unreadable"_s));
    form.reset();
    QCOMPARE(entries(m_folder.path()), QStringList{u"1-0000dead.json.unreadable"_s});
}

void RecoveryTest::savedWorkIsNotOffered_data() {
    QTest::addColumn<QString>("workFile");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("markedModified");
    QTest::newRow("saved, unchanged since") << u"/home/u/lab.mirelo"_s << false << false << false;
    QTest::newRow("saved, changed since") << u"/home/u/lab.mirelo"_s << true << true << true;
    QTest::newRow("never saved") << QString() << false << true << true;
}

void RecoveryTest::savedWorkIsNotOffered() {
    QFETCH(QString, workFile);
    QFETCH(bool, modified);
    QFETCH(bool, offered);
    QFETCH(bool, markedModified);
    leaveFile(m_folder.path(), u"1-0badf00d"_s, {u"7"_s}, workFile, modified);
    QuestionRecorder questions;
    questions.answers << u"Восстановить"_s;
    openWindow(m_folder.path());
    QCOMPARE(questions.texts.size(), offered ? 1 : 0);
    QVERIFY(!QFileInfo::exists(m_folder.filePath(u"1-0badf00d.json"_s)));
    if (!offered)
        return;
    QCOMPARE(form->DatGrid->Cells(1, 1), u"7"_s);
    // As the system writes it absolute: Windows puts a drive before "/home/u".
    QCOMPARE(form->Files->path(),
             workFile.isEmpty() ? QString() : QFileInfo(workFile).absoluteFilePath());
    QCOMPARE(form->isWindowModified(), markedModified);
    if (!workFile.isEmpty())
        QVERIFY(questions.texts.first().contains(u"Работа «lab.mirelo»; последнее изменение "_s));
}

void RecoveryTest::failedWritesAreReportedOnce() {
    if (!FullDisk::inside()) {
        FullDisk::runInside();
        return;
    }
    const QString folder = FullDisk::folder() + u"/recovery"_s;
    openWindow(folder);
    type(u"1"_s);
    QTRY_VERIFY(holdsReading(folder, u"1"_s));
    QFile file(recovery->filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    QVERIFY(FullDisk::fillAfter(u"other"_s, {}));

    // Writes that keep failing are told of once, and the file keeps what it had.
    for (const QString &more : {u"2"_s, u"3"_s}) {
        type(more);
        QTRY_COMPARE(errors->texts.size(), 1);
        QTest::qWait(2 * int(WorkRecovery::WriteDelay.count()));
        QCOMPARE(errors->texts.size(), 1);
    }
    QVERIFY2(errors->texts.first().startsWith(u"Не удалось записать файл «%1»: "_s.arg(
                 QDir::toNativeSeparators(recovery->filePath()))),
             qPrintable(errors->texts.first()));
    QVERIFY(errors->texts.first().endsWith(
        u"Пока запись не удаётся, работа не защищена от сбоя программы: сохраните её."_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), written);
    file.close();

    // Once a write succeeds again, the next failure is told of again.
    QVERIFY(QFile::remove(FullDisk::folder() + u"/filler"_s));
    type(u"4"_s);
    QTRY_VERIFY(holdsReading(folder, u"1234"_s));
    QVERIFY(FullDisk::fillAfter(u"more"_s, {}));
    type(u"5"_s);
    QTRY_COMPARE(errors->texts.size(), 2);
    errors->texts.clear();
}

MIRELO_TEST_MAIN_WRAPPER(RecoveryTest,
                         if (const int status = runTyped(argc, argv); status >= 0) return status;
                         QTEST_MAIN_SETUP())
#include "tst_recovery.moc"
