#pragma once
// The program entry: the start-up steps in their order, the decision which process serves the
// user, and the serving copy's run and ordered end.
//
// One copy serves a user at a time: the one that holds the start lock. It owns the hand-over
// block (polled by the main window's TimerMap) and the D-Bus service org.jov.Plitkon. A later
// start hands its command line to it and ends; so does a start of another copy of the program
// file. A copy started by a restart tells the old one to quit and takes over.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AppBusService;
class QWidget;
class StartLock;

// What the entry needs of the main window it creates.
struct TMainWindowHooks {
  QWidget* window = nullptr;
  // The tray icon's ShowMainForm: shows the main window and brings it to the foreground.
  std::function<void()> showMainForm;
  // The main window's ShowWindows, when the splash window goes.
  std::function<void()> showWindows;
  // After the splash window has gone (the main window applies "Поверх всех окон").
  std::function<void()> splashClosed;
  // The end of the main window's creation: the music is collected from the command line's
  // paths, or from the saved sources when none of them can be played.
  std::function<void(const QStringList& arguments)> startMusic;
  // The services only the serving copy offers besides its own (the player on the bus), once
  // the main window is made.
  std::function<void()> registerServices;
};

enum class TStartDecision {
  Serve,           // this process serves: it holds the start lock
  HandedOver,      // a serving copy runs: the command line went to it
  BroughtForward,  // another process won the start: its window was asked forward
};

// The objects the serving copy holds for its run: the start lock, the hand-over block and the
// D-Bus service.
class TServingCopy {
 public:
  TServingCopy();
  ~TServingCopy();
  TServingCopy(const TServingCopy&) = delete;
  TServingCopy& operator=(const TServingCopy&) = delete;

  StartLock& Lock() { return *lock_; }
  // Steps 3 to 7: decides whether this process serves; when it does not, it has handed over
  // or asked the serving copy forward. Requires the settings store open (GatherSystemInformation)
  // and closes it when this process does not serve.
  TStartDecision Decide(const QStringList& arguments);
  // Step 8: the hand-over block with the idle text; later starts write into it.
  bool CreateHandOverBlock();
  // The D-Bus service, acting on the registered main window.
  bool RegisterService();
  // Gives up the service, the block and the lock.
  void Release();

 private:
  std::unique_ptr<StartLock> lock_;
  std::unique_ptr<AppBusService> service_;
};

// The service's answers to Activate (with the caller's activation token, if any) and Quit:
// only a shown main window comes forward or quits the run loop.
void ActivateMainWindow(const QString& activationToken = {});
void QuitIfMainWindowShown();

// Runs the program with its arguments (without the program's name): every start-up step,
// the run loop and the ordered end. createMainWindow makes the main window. Returns the exit
// code. Requires a QApplication.
int RunProgram(const QStringList& arguments, const std::function<TMainWindowHooks()>& createMainWindow);
