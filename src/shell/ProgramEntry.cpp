#include "shell/ProgramEntry.h"

#include "platform/AppBusService.h"
#include "platform/DesktopWindows.h"
#include "platform/HandOverBlock.h"
#include "platform/ProcessTable.h"
#include "platform/StartLock.h"
#include "shell/HandOver.h"
#include "shell/MessageUnit.h"
#include "shell/PauseUnit.h"
#include "shell/ProgramRestart.h"
#include "shell/RunState.h"
#include "shell/Settings.h"
#include "shell/ShellUtilities.h"
#include "shell/StartUnit.h"
#include "shell/SystemInfo.h"
#include "shell/WindowModes.h"
#include "shell/WindowPlacement.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace {

// A late starter tries the lock for this long (the other copy's start takes longer).
constexpr int kStartWaitMs = 10;
// A restarted copy waits this long for the old copy to end and give up the lock.
constexpr int kRestartWaitMs = 10000;
// After telling the old copy to quit.
constexpr unsigned long kQuitPauseMs = 500;
// The longest wait for the splash window to appear.
constexpr int kSplashShowWaitMs = 300;
// The longest wait for the serving copy's answer to a request to come forward.
constexpr int kActivateWaitMs = 2000;

// A call that waits for the bus's answer has left after everything sent before it: a process
// about to end makes sure its requests to the serving copy are on their way.
void flushBusRequests() { AppBusServiceHasOwner(); }

}  // namespace

TServingCopy::TServingCopy() : lock_(std::make_unique<StartLock>()) {}

TServingCopy::~TServingCopy() { Release(); }

TStartDecision TServingCopy::Decide(const QStringList& arguments) {
  const int allowed = Startup().AllowedCopies;
  const QString ownFile = OwnProgramFile();

  // More copies of this program file run than are tolerated. Counting alone decides nothing
  // when several start at once and none serves yet, so a serving copy must exist.
  if (CountProcessesOfFile(ownFile, true) > allowed && lock_->HeldElsewhere()) {
    CloseSettingsStore();
    HandOverCommandLine(arguments);
    flushBusRequests();
    return TStartDecision::HandedOver;
  }

  // A serving copy (maybe of another program file) owns the block; or, on a restart, the old
  // copy is told to quit.
  HandOverBlock& block = ProcessHandOverBlock();
  if (allowed == 1) {
    if (HandOverBlock::Exists()) {
      if (lock_->HeldElsewhere())
        block.Open();
      else if (lock_->TryAcquire(0))
        HandOverBlock::Remove();  // left by a copy that died; removed under the lock
    }
  } else if (AppBusServiceHasOwner()) {
    CallAppQuit();
    QThread::msleep(kQuitPauseMs);
  }

  // Hand over to the block's owner, after bringing its windows forward.
  if (HandOverOpen()) {
    CloseSettingsStore();
    QString owner;
    if (block.ReadText(owner) && !owner.isEmpty())
      CountProcessesOfFile(owner, true);
    HandOverCommandLine(arguments);
    flushBusRequests();
    return TStartDecision::HandedOver;
  }

  // The start lock decides. A restarted copy waits for the old one to end.
  if (!lock_->TryAcquire(allowed > 1 ? kRestartWaitMs : kStartWaitMs)) {
    CloseSettingsStore();
    // The winner creates its block a moment after taking the lock: the files of this start
    // still reach it.
    HandOverCommandLine(arguments);
    CallAppActivate(kAppBusServiceName, kActivateWaitMs, LaunchActivationToken());
    return TStartDecision::BroughtForward;
  }
  // What the previous copy wrote while it ended is read now.
  SyncSettingsStore();
  return TStartDecision::Serve;
}

bool TServingCopy::CreateHandOverBlock() {
  HandOverBlock& block = ProcessHandOverBlock();
  return block.Create() && block.WriteText(HandOverIdleText());
}

bool TServingCopy::RegisterService() {
  AppBusService::Handlers handlers;
  handlers.copyData = [](uint kind, const QString& text) { return AnswerTextMessage(kind, text); };
  handlers.activate = ActivateMainWindow;
  handlers.quit = QuitIfMainWindowShown;
  service_ = std::make_unique<AppBusService>(std::move(handlers));
  return service_->Register();
}

void TServingCopy::Release() {
  service_.reset();
  ReleaseHandOver();
  lock_->Release();
}

void ActivateMainWindow(const QString& activationToken) {
  QWidget* window = MainWindow();
  if (!window || !window->isVisible())
    return;
  BringWindowForwardOnRequest(window, activationToken);
  // A window manager may refuse a program's own request to take the focus away from the
  // window the user works in; asked as a pager does, it brings the window forward.
  if (QGuiApplication::platformName() == u"xcb")
    BringForeignWindowToFront(static_cast<quint32>(window->winId()), true);
}

void QuitIfMainWindowShown() {
  QWidget* window = MainWindow();
  if (window && window->isVisible())
    QCoreApplication::quit();
}

int RunProgram(const QStringList& arguments, const std::function<TProgramWindow*()>& createMainWindow) {
  // System information and the start-up settings (AllowedCopies; ReStart is reset).
  GatherSystemInformation();

  TServingCopy serving;
  // Serve, or hand the command line over to the copy that serves.
  if (serving.Decide(arguments) != TStartDecision::Serve)
    return 0;

  // This copy serves. Without a block it still runs; later starts then only bring it forward.
  serving.CreateHandOverBlock();
  SetRestartStarter([] { return StartProcess(OwnProgramFile()); });

  // The run ends with the main window, not with the last window shown.
  QApplication::setQuitOnLastWindowClosed(false);

  // The splash window, shown and painted at once.
  QPointer<QWidget> mainWindow;
  TProgramWindow* program = nullptr;
  QPointer<TStartForm> splash = new TStartForm([&] { if (mainWindow) program->ShowWindows(); },
                                               [&] { if (mainWindow) program->SplashClosed(); });
  splash->show();
  // The window system shows a window when it gets round to it; the main window's creation
  // keeps this thread busy, so wait (briefly) until the splash can be seen, then paint it.
  for (QDeadlineTimer shown(kSplashShowWaitMs); !splash->windowHandle()->isExposed() && !shown.hasExpired();)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
  splash->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

  // The main window; its creation reads every setting and starts a game.
  program = createMainWindow();
  mainWindow = program->Window();
  mainWindow->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(mainWindow, &QObject::destroyed, qApp, &QCoreApplication::quit);
  program->StartMusic(arguments);
  serving.RegisterService();
  program->RegisterServices();
  SetMainReady();
  program->ShowAtStart();

  const int result = QApplication::exec();

  // Quit (a restarted copy's request) ends the loop with the main window still there; the
  // shared windows that free themselves when closed may still be open, too.
  delete mainWindow.data();
  delete splash.data();
  CloseMessageWindow();
  CloseWaitWindow();
  CloseSettingsStore();
  serving.Release();
  return result;
}
