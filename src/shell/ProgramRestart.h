#pragma once
// Restarting the program: the running copy marks the restart in the settings and closes;
// once it has written its settings and left its run loop, a new copy starts.
#include <QStringList>

// Marks the restart (ReStart) for the next copy and asks for it to be started when this
// one's run loop ends. The caller closes the main window.
void RestartProgram();
bool RestartRequested();
// Starts the new copy when a restart was asked for; called after the run loop has ended and
// the settings are written. Returns whether a copy was started.
bool StartRestartedCopy(const QStringList& arguments = {});
