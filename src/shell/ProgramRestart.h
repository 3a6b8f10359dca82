#pragma once
// Restarting the program (after "Все по умолчанию" and after a change of the well's size).
//
// RestartProgram marks the restart for the next copy (ReStart) and starts that copy at once;
// the caller then closes the main window. The new copy sees ReStart, tolerates two running
// copies, tells the old one to quit when its main window is still shown, waits for the start
// lock the old one gives up when it ends, and serves.
#include <functional>

// Writes ReStart and starts the new copy. Only a process that runs the program entry starts
// one (the entry arms it); elsewhere only ReStart is written.
void RestartProgram();
// Installed by the program entry: starts the new copy, true when it started.
void SetRestartStarter(std::function<bool()> starter);
