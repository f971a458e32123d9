// The program's entry: everything it does is RunProgram().

#include "window/Program.h"

int main(int argc, char *argv[]) {
    return RunProgram(argc, argv);
}
