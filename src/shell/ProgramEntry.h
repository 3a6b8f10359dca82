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

// What the entry needs of the main window it creates; the main window implements it.
class TProgramWindow {
 public:
  // The window itself: the run ends when it is destroyed.
  virtual QWidget* Window() = 0;
  // Once the program has started: the window is shown and brought to the foreground, unless
  // the program starts hidden in the notification area.
  virtual void ShowAtStart() = 0;
  // When the splash window goes: the program's windows are shown.
  virtual void ShowWindows() = 0;
  // After the splash window has gone ("Поверх всех окон" takes effect).
  virtual void SplashClosed() = 0;
  // The end of the window's creation: the music is collected from the command line's paths,
  // or from the saved sources when none of them can be played.
  virtual void StartMusic(const QStringList& arguments) = 0;
  // The services only the serving copy offers besides its own (the player on the bus).
  virtual void RegisterServices() = 0;

 protected:
  ~TProgramWindow() = default;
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
  // Decides whether this process serves; when it does not, it has handed over its command line
  // or asked the serving copy forward. Requires the settings store open (GatherSystemInformation)
  // and closes it when this process does not serve.
  TStartDecision Decide(const QStringList& arguments);
  // The serving copy's hand-over block with the idle text; later starts write into it.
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
int RunProgram(const QStringList& arguments, const std::function<TProgramWindow*()>& createMainWindow);
