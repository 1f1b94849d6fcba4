// The program on this machine: the real terminal when there is one, the
// unattended forms of keyboard and screen when there is not.
#pragma once

namespace dirlume {

// Runs one conversion with the keyboard on standard input and the screen on
// standard output, and gives the exit status.
int runProgram();

}  // namespace dirlume
