#pragma once
// The program's command line, read before any window exists.

#include <optional>

// Runs what the arguments ask of the command line itself (help, version, a calculation) and
// returns the exit code; returns nothing when the window should open instead: no arguments,
// one work file to open (FILE.mirelo, with --snapshot or not), or --snapshot FILE, which the window
// handles.
std::optional<int> RunCommandLine(int argc, char **argv);
