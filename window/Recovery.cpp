#include "window/Recovery.h"

#include "calc/CheckedWrite.h"
#include "calc/Rules.h"
#include "calc/WorkFile.h"
#include "table/MeasurementGrid.h"
#include "widgets/ErrorBox.h"
#include "widgets/QuestionBox.h"
#include "window/UInaccur.h"
#include "window/WorkFileMethods.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <utility>

const QString WorkRecovery::Question =
    QStringLiteral("Восстановить работу, не сохранённую при прошлом завершении?");

namespace {

const QString DataSuffix = QStringLiteral(".json");
const QString LockSuffix = QStringLiteral(".lock");
// A file that does not read is set aside under this suffix: kept for whoever wants to look,
// never offered again.
const QString UnreadableSuffix = QStringLiteral(".unreadable");

QString newBase(const QString &folder) {
    return QDir(folder).filePath(
        QStringLiteral("%1-%2")
            .arg(QCoreApplication::applicationPid())
            .arg(qulonglong(QRandomGenerator::system()->generate()), 8, 16, QChar(u'0')));
}

// QLockFile counts an old lock of a live process as stale after 30 s by default; only a lock
// whose process is gone may be.
std::unique_ptr<QLockFile> lockOf(const QString &base) {
    auto lock = std::make_unique<QLockFile>(base + LockSuffix);
    lock->setStaleLockTime(0);
    return lock;
}

QString lockFailure(QLockFile::LockError error) {
    return error == QLockFile::PermissionError ? QStringLiteral("нет доступа")
                                               : QStringLiteral("файл занят или папки нет");
}

QString questionText(const RecoveredWork &recovered, const QFileInfo &file) {
    const QString what =
        recovered.filePath.isEmpty()
            ? QStringLiteral("Работа не была сохранена в файл")
            : QStringLiteral("Работа «%1»").arg(QFileInfo(recovered.filePath).fileName());
    return QStringLiteral("%1\n\n%2; последнее изменение %3.")
        .arg(WorkRecovery::Question, what,
             file.lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
}

// Closed again at once: Windows removes no file that is open.
QByteArray contentsOf(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EWorkFileError(QDir::toNativeSeparators(path), QStringLiteral("файл не читается"));
    return file.readAll();
}

} // namespace

Work TMainForm::TypedWork() {
    storeCurrentQuantity();
    Work work = m_work;
    const auto edit = DatGrid->pendingEdit();
    if (!edit || edit->col != 1 || !m_tableHoldsWork || m_currentQuantity < 0 ||
        m_currentQuantity >= work.quantities.size() ||
        work.quantities.at(m_currentQuantity).kind != Quantity::Measured)
        return work;
    // The editor's text in its row before the empty rows are cut: a reading typed into the
    // row Enter added is the last one.
    QStringList readings = readingTexts();
    if (edit->row >= 1 && edit->row <= readings.size())
        readings[edit->row - 1] = edit->text;
    work.quantities[m_currentQuantity].readings = WithoutEmptyEnd(readings);
    return work;
}

QString WorkRecovery::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/recovery");
}

WorkRecovery::WorkRecovery(TMainForm *window, const QString &folder)
    : QObject(window), m_window(window), m_folder(folder), m_base(newBase(folder)),
      m_lock(m_base + LockSuffix) {
    // A folder or lock that cannot be made is reported by the first write, which needs them.
    QDir().mkpath(folder);
    m_lock.setStaleLockTime(0);
    m_lock.tryLock(0);
    m_timer.setSingleShot(true);
    m_timer.setInterval(WriteDelay);
    connect(&m_timer, &QTimer::timeout, this, &WorkRecovery::write);
    connect(window, &TMainForm::workChanged, this, &WorkRecovery::changed);
    connect(window->DatGrid, &MeasurementGrid::editorTextEdited, this, &WorkRecovery::changed);
    window->installEventFilter(this);
}

WorkRecovery::~WorkRecovery() {
    QFile::remove(filePath());
    m_lock.unlock();
    for (Held &held : m_offered)
        remove(held);
}

bool WorkRecovery::eventFilter(QObject *watched, QEvent *event) {
    // A save or a new work changes the modified mark but not the work: the file says so too.
    if (watched == m_window && event->type() == QEvent::ModifiedChange)
        changed();
    return QObject::eventFilter(watched, event);
}

void WorkRecovery::changed() {
    // Not restarted by each change: a user typing steadily would otherwise never be written.
    if (!m_timer.isActive())
        m_timer.start();
}

void WorkRecovery::write() {
    m_timer.stop();
    try {
        // The folder may have been removed since the start.
        if (!m_lock.isLocked() && (!QDir().mkpath(m_folder) || !m_lock.tryLock(0)))
            throw EWriteError(m_base + LockSuffix, lockFailure(m_lock.error()));
        WriteChecked(filePath(), RecoveryToJson({m_window->TypedWork(), m_window->Files->path(),
                                                 m_window->isWindowModified()}));
    } catch (const std::exception &e) {
        // Once until a write succeeds again: a box every second would stop the typing.
        if (!std::exchange(m_failureShown, true))
            ErrorBox::show(m_window, QStringLiteral("%1. Пока запись не удаётся, работа не "
                                                    "защищена от сбоя программы: сохраните её")
                                         .arg(MessageOf(e)));
        return;
    }
    m_failureShown = false;
    for (Held &held : m_offered)
        remove(held);
    m_offered.clear();
}

void WorkRecovery::remove(Held &held) {
    QFile::remove(held.base + DataSuffix);
    held.lock->unlock();
}

void WorkRecovery::offerLeftOver() {
    const QDir folder(m_folder);
    const QFileInfoList files = folder.entryInfoList({u'*' + DataSuffix}, QDir::Files, QDir::Time);
    for (const QFileInfo &file : files) {
        const QString base = folder.filePath(file.completeBaseName());
        if (base == m_base)
            continue;
        Held held{base, lockOf(base)};
        // Locked by a run that is still going: its window's own.
        if (!held.lock->tryLock(0))
            continue;
        RecoveredWork recovered;
        try {
            recovered = RecoveryFromJson(contentsOf(file.filePath()),
                                         QDir::toNativeSeparators(file.filePath()));
        } catch (const std::exception &e) {
            QFile::rename(file.filePath(), file.filePath() + UnreadableSuffix);
            ErrorBox::show(m_window, e);
            continue;
        }
        // Saved and not changed since: its file holds it all.
        if (!recovered.modified && !recovered.filePath.isEmpty()) {
            remove(held);
            continue;
        }
        const int answer =
            QuestionBox::ask(m_window, questionText(recovered, file),
                             {QStringLiteral("Восстановить"), QStringLiteral("Нет")}, 0, 1);
        m_offered.push_back(std::move(held));
        if (answer == 0) {
            // A work never saved is unsaved whatever the mark said.
            m_window->Files->restore(recovered.work, recovered.filePath,
                                     recovered.modified || recovered.filePath.isEmpty());
            write();
            return;
        }
    }
    // Locks of ended runs that never wrote their file.
    for (const QFileInfo &lock : folder.entryInfoList({u'*' + LockSuffix}, QDir::Files)) {
        const QString base = folder.filePath(lock.completeBaseName());
        if (base != m_base && !QFileInfo::exists(base + DataSuffix)) {
            if (const auto stale = lockOf(base); stale->tryLock(0))
                stale->unlock();
        }
    }
}
