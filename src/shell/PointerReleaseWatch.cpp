#include "shell/PointerReleaseWatch.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <cstdint>
#include <cstring>
#include <map>

namespace {

// X11 wire format (X protocol and the X Input 2 extension), read by offset so that no X
// library or header is needed: the event structures are fixed by the protocol.
constexpr std::uint8_t kButtonRelease = 5;
constexpr std::uint8_t kFocusIn = 9;
constexpr std::uint8_t kGenericEvent = 35;
constexpr std::uint16_t kXIButtonRelease = 5;
constexpr std::uint8_t kNotifyNormal = 0;
constexpr std::uint8_t kNotifyInferior = 2;
constexpr std::uint8_t kNotifyPointer = 5;
constexpr std::uint32_t kLeftButton = 1;
constexpr std::uint32_t kRightButton = 3;

template <typename T>
T ReadAt(const unsigned char* event, std::size_t offset) {
  T value;
  std::memcpy(&value, event + offset, sizeof value);
  return value;
}

QWindow* WindowOfId(std::uint32_t id) {
  // handle() first: winId() would create a native window for a window that has none.
  for (QWindow* window : QGuiApplication::allWindows())
    if (window->handle() != nullptr && window->winId() == id) return window;
  return nullptr;
}

Qt::MouseButton ButtonOf(std::uint32_t detail) {
  if (detail == kLeftButton) return Qt::LeftButton;
  if (detail == kRightButton) return Qt::RightButton;
  return Qt::NoButton;
}

class X11ReleaseFilter : public QAbstractNativeEventFilter {
public:
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const unsigned char*>(message);
    const std::uint8_t code = event[0] & 0x7f;
    if (code == kButtonRelease) {
      // Core event: detail (the button) at 1, time at 4, event window at 12.
      Report(ButtonOf(event[1]), ReadAt<std::uint32_t>(event, 4),
             ReadAt<std::uint32_t>(event, 12));
    } else if (code == kGenericEvent && ReadAt<std::uint16_t>(event, 8) == kXIButtonRelease) {
      // X Input 2 device event: time at 12, detail at 16, event window at 24. The only other
      // extension that sends Qt generic events, Present, has no event type 5.
      Report(ButtonOf(ReadAt<std::uint32_t>(event, 16)), ReadAt<std::uint32_t>(event, 12),
             ReadAt<std::uint32_t>(event, 24));
    } else if (code == kFocusIn) {
      // Focus event: detail at 1, event window at 4, mode at 8. Grabs (menus, drags) and
      // moves inside a window are no change of window.
      const std::uint8_t detail = event[1];
      if (event[8] == kNotifyNormal && detail != kNotifyPointer && detail != kNotifyInferior)
        ReportBlockedFocus(ReadAt<std::uint32_t>(event, 4));
    }
    return false;  // Qt goes on handling every event as usual.
  }

private:
  void Report(Qt::MouseButton button, std::uint32_t time, std::uint32_t windowId) {
    if (button == Qt::NoButton) return;
    // X Input 2 sends one event for the physical device and one for the master pointer, both
    // with the same time: one click is one release.
    if (time == lastTime_ && button == lastButton_) return;
    lastTime_ = time;
    lastButton_ = button;
    DeliverPointerRelease(button, WindowOfId(windowId));
  }

  void ReportBlockedFocus(std::uint32_t windowId) {
    QWindow* modal = QGuiApplication::modalWindow();
    QWindow* window = WindowOfId(windowId);
    if (modal == nullptr || window == nullptr || window == modal) return;
    // Pop-ups and windows owned by the dialog belong to the dialog, not to what it blocks.
    if (window->type() == Qt::Popup || window->type() == Qt::ToolTip) return;
    if (IsOwnedBy(window, modal)) return;
    for (const QWindow* parent = modal->transientParent(); parent != nullptr;
         parent = parent->transientParent()) {
      if (parent == window) {
        DeliverPointerRelease(Qt::LeftButton, window);
        return;
      }
    }
    // A window outside the dialog's chain of owners is blocked only by an application-modal
    // dialog, which every dialog of the program is.
    if (modal->modality() == Qt::ApplicationModal) DeliverPointerRelease(Qt::LeftButton, window);
  }

  static bool IsOwnedBy(const QWindow* window, const QWindow* owner) {
    for (const QWindow* w = window->transientParent(); w != nullptr; w = w->transientParent())
      if (w == owner) return true;
    return false;
  }

  std::uint32_t lastTime_ = 0;
  Qt::MouseButton lastButton_ = Qt::NoButton;
};

struct HookRegistry {
  std::map<int, PointerHook> hooks;
  int lastHandle = 0;
  // Installed once and kept: removing it from inside its own callback (a hook that closes its
  // dialog) would pull it out from under the dispatcher. Without hooks it only reads a byte.
  X11ReleaseFilter filter;
  QPointer<QCoreApplication> filteredApplication;
};

HookRegistry& Registry() {
  static HookRegistry registry;
  return registry;
}

}  // namespace

int InstallPointerHook(PointerHook hook) {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app == nullptr || !hook) return 0;
  HookRegistry& registry = Registry();
  if (registry.filteredApplication != app && QGuiApplication::platformName() == QLatin1String("xcb")) {
    app->installNativeEventFilter(&registry.filter);
    registry.filteredApplication = app;
  }
  registry.hooks.emplace(++registry.lastHandle, std::move(hook));
  return registry.lastHandle;
}

void RemovePointerHook(int handle) {
  Registry().hooks.erase(handle);
}

bool PointerHookInstalled(int handle) { return Registry().hooks.count(handle) != 0; }

void DeliverPointerRelease(Qt::MouseButton button, QWindow* window) {
  // A copy: a hook may close its dialog and so remove itself or another hook.
  const std::map<int, PointerHook> hooks = Registry().hooks;
  for (const auto& [handle, hook] : hooks)
    if (PointerHookInstalled(handle)) hook(button, window);
}
