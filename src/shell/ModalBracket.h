#pragma once
// Every modal dialog of the program opens between BeginModalDialog and EndModalDialog: the
// program's stay-on-top windows step down while it is open, so the dialog is never hidden
// under one of them, and come back up afterwards.
//
// Calls nest: only the outermost pair lowers and restores. User-interface thread only.

void BeginModalDialog();
void EndModalDialog();
// No modal dialog is open (the outermost bracket has ended or none began).
bool NoModalOpen();
