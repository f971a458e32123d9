#pragma once
// The recovery file: the work as the window held it a moment ago, kept so that a run which
// ends without closing (a crash, a kill, a power cut) loses nothing typed. It is the work
// file's own text inside a small wrapper that says where the work came from:
//
//   {"format": "mirelo-recovery", "version": 1, "file": "/home/…/cylinder.mirelo",
//    "modified": true, "work": {"format": "mirelo-work", "version": 1, …}}
//
// "file" is empty for a work not yet saved. The work file's reader refuses what does not pass
// the rules of typing; this one keeps every text as it is, however few readings a quantity has
// and whatever they hold, since what was typed is what the user wants back.

#include "calc/Work.h"

#include <QByteArray>
#include <QString>

inline const QString RecoveryFileFormat = QStringLiteral("mirelo-recovery");
constexpr int RecoveryFileVersion = 1;

struct RecoveredWork {
    Work work;
    // The work file the work was opened from or saved to; empty when none.
    QString filePath;
    // The work had changes not in that file.
    bool modified = true;
};

QByteArray RecoveryToJson(const RecoveredWork &recovered);

// Throws EWorkFileError naming `fileName` when `bytes` are not a recovery file of this or an
// older version. Within the work a key of the wrong type reads as absent.
RecoveredWork RecoveryFromJson(const QByteArray &bytes, const QString &fileName);
