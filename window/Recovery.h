#pragma once
// Keeps the window's work safe from a run that ends without closing. A change of the work
// (a key typed into an open cell editor included) is written, by the checked write, to this
// run's recovery file in the recovery folder within WriteDelay, without ending the edit; a
// normal close removes the file. At start a file left by a run that has ended without closing
// is offered for restoring.
//
// Each running window holds a lock beside its file (QLockFile, which tells a lock whose process
// is gone from a live one), so a second window neither offers nor removes the first one's.
// Files: "<pid>-<random>.json" (calc/WorkRecovery.h) and "<pid>-<random>.lock".

#include "calc/WorkRecovery.h"

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <vector>

class TMainForm;

class WorkRecovery : public QObject {
    Q_OBJECT
public:
    // The longest a change waits for its write: at most one write in this time while the
    // user types, and none while nothing changes.
    static constexpr std::chrono::milliseconds WriteDelay{800};
    static const QString Question;

    // "recovery" in QStandardPaths::AppLocalDataLocation.
    static QString defaultFolder();

    // Watches `window`'s work and writes it to a new file of `folder`, which is made when
    // missing. A child of `window`.
    explicit WorkRecovery(TMainForm *window, const QString &folder = defaultFolder());
    // Removes this run's file, and the files this run was offered: the window goes away
    // after a close that happened.
    ~WorkRecovery() override;

    // Asks about each file left by a run that ended without closing, the newest first, until
    // one is restored; the others wait for the next start. A work saved to its file and not
    // changed since is not asked about: its file is removed. A file declined («Нет») is removed
    // once this run has written its own, or at its normal close: a run that ends without
    // closing before either offers it again.
    void offerLeftOver();

    // This run's recovery file.
    QString filePath() const { return m_base + QStringLiteral(".json"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Held {
        QString base;
        std::unique_ptr<QLockFile> lock;
    };
    void changed();
    void write();
    // Removes the files of `held` and its lock.
    static void remove(Held &held);

    TMainForm *m_window;
    QString m_folder;
    QString m_base;
    QLockFile m_lock;
    QTimer m_timer;
    // Files of ended runs this run has locked: offered, and declined or restored.
    std::vector<Held> m_offered;
    // A write failed and was reported; the next failure is not, until a write succeeds.
    bool m_failureShown = false;
};
