#pragma once
// The state of the running program that several units look at: whether the main window has
// finished its creation, and how many operations that must not be cut short are under way.
// User-interface thread, except the counter, which a worker may change.

// Set once, as the last step of the main window's creation; the splash window waits for it.
bool MainReady();
void SetMainReady();

// Greater than zero while a folder scan of the music player runs; the main window refuses to
// close meanwhile.
int UnfinishedOperations();
void RaiseUnfinishedOperations();
void LowerUnfinishedOperations();

// Raises the counter for the lifetime of the object.
class TUnfinishedOperation {
 public:
  TUnfinishedOperation() { RaiseUnfinishedOperations(); }
  ~TUnfinishedOperation() { LowerUnfinishedOperations(); }
  TUnfinishedOperation(const TUnfinishedOperation&) = delete;
  TUnfinishedOperation& operator=(const TUnfinishedOperation&) = delete;
};

// The close rule of the main window: false, with the message "Имеются незавершенные
// операции!" in the message window, while an unfinished operation runs; true otherwise.
bool MainWindowMayClose();
