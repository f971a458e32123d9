#pragma once
// What differs between the systems the program runs on, behind one small interface. CMake
// builds the one source file for the system built for; nothing else asks which system it is.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace Platform {

// The x87 control word the rules are written for: a 64-bit significand, rounding to nearest
// and every exception masked (division by zero and overflow are detected by the rules
// themselves). No system's start-up value is relied on: Windows' x64 convention documents
// 53 bits at a program's start.
inline constexpr unsigned short ExtendedControlWord = 0x037F;

// Sets the x87 unit to ExtendedControlWord, and SSE to rounding to nearest with every
// exception masked and subnormals kept. Called first thing in main().
void setFloatingPointUnit();
unsigned short floatingPointControlWord();

// Whether the window's given font families ("MS Sans Serif", "Arial", "Times New Roman",
// "System") are asked for by name, as on Windows, where the system maps them itself;
// elsewhere the installed faces nearest in shape stand in for them.
bool asksGivenFontFamilies();

// Whether a display to open the window on is there: on Linux an X or Wayland display named in
// the environment; Windows always has its desktop.
bool hasDisplay();

// The folder that Qt's own Russian texts (qtbase_ru.qm) are loaded from.
QString qtTranslationsPath();

// Opens each standard stream that was closed when the program started on the null device, so
// that no file opened later takes its place and receives what was meant for the stream; says
// which of input and output were closed.
void holdClosedStandardStreams(bool *inputClosed, bool *outputClosed);

// The system's own error codes (what GetLastError() gives on Windows, errno itself elsewhere)
// that mean the errno value `code`: Qt's text of a failed file call is the system's text of
// such a code.
QList<int> systemCodesOf(int code);

// Makes a write into a pipe whose reader has gone fail with EPIPE, to be reported, instead of
// ending the program unannounced by SIGPIPE (Linux); Windows' writes fail so already.
void reportClosedPipes();

// The cause of a failed write to a C stream that set errno to `code`. Windows' C library
// reports a reader that has gone (a closed pipe) as EINVAL; the system error behind it tells.
int writeErrorOf(int code);

// The help's example of readings piped into the program, in the system's own shell: lines
// indented by two spaces, the command naming the program "mirelo", each ending in a line feed.
QString pipedReadingsExample();

// Makes a console the program was started from show its UTF-8 output as text.
void prepareConsoleOutput();

// What stands at a name, a symbolic link followed: Windows knows only files and folders.
enum class FileKind { Missing, Regular, Folder, Pipe, CharacterDevice, BlockDevice, Socket };
FileKind fileKindOf(const QString &path);

// Opens the existing `path` for writing as it is, without truncating or replacing it, and
// without waiting for a reader of a named pipe: a descriptor for QFile::open(), or -1 with
// errno set (ENXIO: a pipe that nobody reads).
int openAsIs(const QString &path);

// The command line's file arguments with `*` and `?` in a file name replaced by the names they
// match, as expandWildcardsIn() does: Windows' shells leave that to the program. On Linux the
// shell has done it, and an argument that still holds them names a file as it is.
QStringList expandWildcards(const QStringList &arguments);

// Windows' expansion, the same on every system: in each argument whose file-name part (after
// the last slash, forward or back, or after a drive's "C:") holds `*` (any characters) or `?`
// (one character), that part is replaced by the names of `namesIn(folder)` it matches
// regardless of case, sorted so, each after the folder as typed ("" is the current folder).
// As a shell does, a name starting with '.' matches only a pattern that does; an argument
// matching no name, or with a wildcard in its folder, stays as it is.
QStringList expandWildcardsIn(const QStringList &arguments,
                              const std::function<QStringList(const QString &folder)> &namesIn);

} // namespace Platform
