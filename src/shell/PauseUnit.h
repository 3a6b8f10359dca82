#pragma once
// TPauseForm: the wait window shown while a long operation runs on the user-interface thread.
// A frameless strip above other windows that reads "Подождите, <operation> выполняется." and,
// with the Esc hint, " Esc - отмена." after it. The application shows the busy cursor while
// it exists. Esc, or closing the window, sets CancelRequested, which the operation polls; when
// the window goes, the window that was active before it is activated again if it still exists.
//
// At most one wait window exists: ShowWaitWindow reuses the open one.
#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>

class QLabel;

// The operations the wait window can name.
enum : quint8 { kOperationFileSearch = 1 };

class TPauseForm : public QFrame {
  Q_OBJECT

public:
  // CreatePauseForm: AOperation names the operation, AEsc adds the Esc hint.
  TPauseForm(QWidget* AOwner, quint8 AOperation, bool AEsc);
  ~TPauseForm() override;

  bool Esc;
  quint8 Operation;
  // The window that was active when the wait window was created.
  QPointer<QWidget> Wnd;
  QLabel* Label1;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  bool HandleKey(int key);
};

// The label text of the wait window for an operation.
QString WaitWindowText(quint8 operation, bool escHint);

// Shows the wait window, or brings the open one forward.
void ShowWaitWindow(quint8 operation, bool escHint);
// Frees the wait window if it exists. Does not touch CancelRequested.
void CloseWaitWindow();
bool WaitWindowOpen();
TPauseForm* WaitWindow();

// Set by Esc in the wait window and by closing it; cleared by the operation when it starts.
bool CancelRequested();
void SetCancelRequested(bool value);

// The bracket of a long operation on the user-interface thread. Construction clears
// CancelRequested. Continue() lets pending events through (so that no window freezes and Esc
// reaches the wait window), shows the wait window once the operation has run for showAfterMs,
// and returns false when the user has asked to cancel. The destructor closes the wait window
// if this operation showed it.
class TLongOperation {
public:
  explicit TLongOperation(quint8 operation, bool escHint = true, int showAfterMs = 1000);
  ~TLongOperation();
  TLongOperation(const TLongOperation&) = delete;
  TLongOperation& operator=(const TLongOperation&) = delete;

  bool Continue();
  bool ShowedWaitWindow() const { return FShown; }

private:
  quint8 FOperation;
  bool FEscHint;
  int FShowAfterMs;
  bool FShown = false;
  QElapsedTimer FRunning;
};
