#pragma once
// Work files on the command line: `mirelo --calc FILE.mirelo…` prints each quantity's final
// line as the panel «Работа» shows it, or, for a class, one TSV table or one JSON array of
// every file's quantities. The texts only; the command line reads the files and writes them.

#include "calc/Work.h"

#include <QString>
#include <QStringList>

// An argument of --calc names a work file when it ends in ".mirelo" (in any case); a reading
// never does.
bool IsWorkFileArgument(const QString &argument);
bool HasWorkFiles(const QStringList &positional);

// What is wrong with a --calc run on work files, given its positional arguments and the names
// of the options it was given (QCommandLineParser::optionNames()), or an empty text: readings
// and work files do not mix, and each work brings its own probability, names, units and
// instruments, so only --format goes with them.
QString WorkArgumentsError(const QStringList &positional, const QStringList &optionNames);

// `text` in lines of at most 80 characters after `first`, the others indented as far.
QString WrappedHelp(const QString &first, const QString &text);

// The section of --help on work files.
QString WorkFilesHelp();

// The output of several works in one format ("text", "tsv" or "json"), built piece by piece
// as the files are read, so that a damaged file leaves the others printed.
class WorkListOutput {
public:
    // `files` is how many files are to come; one file's text output has no title.
    WorkListOutput(const QString &format, qsizetype files);

    // Before the first work: TSV's title row, JSON's opening bracket.
    QString begin() const;
    // The work read from `path` (as the user named it).
    QString work(const QString &path, const Work &work);
    // After the last work.
    QString end() const;

private:
    QString m_format;
    qsizetype m_files = 0;
    qsizetype m_printed = 0;
};
