#pragma once
// The whole program behind main(): the floating-point unit set first, then the command line
// or the window. Apart from main() so that a test can run the program's own start.

int RunProgram(int argc, char *argv[]);
