#include "shell/AttentionHelpers.h"

#include <QApplication>
#include <QCursor>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <map>
#include <string>

#include "components/JOVCursorTo.h"
#include "shell/PointerReleaseWatch.h"
#include "shell/WindowPlacement.h"

namespace {

bool glideEnabled = true;

// The hook handle of each dialog class, by class name.
std::map<std::string, int>& ClassHooks() {
  static std::map<std::string, int> hooks;
  return hooks;
}

// How long the flash may last when the pointer never arrives (the target went away).
constexpr int kFlashMarginMs = 500;

}  // namespace

bool GlideEnabled() { return glideEnabled; }

void SetGlideEnabled(bool value) { glideEnabled = value; }

bool IsActiveDialogAndPointerOutside(const QMetaObject& dialogClass) {
  QWidget* active = QApplication::activeWindow();
  if (active == nullptr || dialogClass.cast(active) == nullptr) return false;
  active->raise();
  active->activateWindow();
  return !active->frameGeometry().contains(QCursor::pos());
}

TDialogAttention::TDialogAttention(QWidget* dialog, const QMetaObject& dialogClass,
                                   TJOVCursorTo* cursorTo, QWidget* openingTarget,
                                   QWidget* attentionTarget)
    : QObject(dialog),
      FDialog(dialog),
      FClass(dialogClass),
      FCursorTo(cursorTo),
      FAttentionTarget(attentionTarget),
      FFlashLimit(new QTimer(this)) {
  int& classHook = ClassHooks()[dialogClass.className()];
  if (classHook == 0) {
    classHook = InstallPointerHook(
        [this](Qt::MouseButton button, QWindow* window) { PointerReleased(button, window); });
    FSetHook = classHook != 0;
  }
  FFlashLimit->setSingleShot(true);
  connect(FFlashLimit, &QTimer::timeout, this, [this] { ShowFlash(false); });
  connect(FCursorTo, &TJOVCursorTo::OnMouseEnter, this, [this] {
    if (FFlashStart) ShowFlash(false);
  });
  // A Wayland client cannot move the pointer: the glide would only ask for it at every step.
  if (openingTarget != nullptr && PointerPositionKnown()) {
    FCursorTo->SetToControl(openingTarget);
    FCursorTo->SetEnabled(true);
  }
}

TDialogAttention::~TDialogAttention() {
  if (!FSetHook) return;
  auto& hooks = ClassHooks();
  const auto found = hooks.find(FClass.className());
  if (found != hooks.end()) {
    RemovePointerHook(found->second);
    hooks.erase(found);
  }
}

bool TDialogAttention::IsBlockedWindow(const QWindow* window) const {
  if (window == nullptr) return false;
  if (window->type() == Qt::Popup || window->type() == Qt::ToolTip) return false;
  const QWindow* own = FDialog->windowHandle();
  for (const QWindow* w = window; w != nullptr; w = w->transientParent())
    if (w == own) return false;
  return true;
}

void TDialogAttention::PointerReleased(Qt::MouseButton button, QWindow* window) {
  if (!glideEnabled) return;
  if (button != Qt::LeftButton && button != Qt::RightButton) return;
  // A click beside an open pop-up only closes the pop-up.
  if (QApplication::activePopupWidget() != nullptr) return;
  if (!IsBlockedWindow(window)) return;
  if (!IsActiveDialogAndPointerOutside(FClass)) return;
  ShowFlash(true);
  FFlashStart = true;
  if (!FAttentionTarget.isNull()) FCursorTo->SetToControl(FAttentionTarget);
  FCursorTo->SetEnabled(true);
}

// The window manager draws the caption, so the dialog cannot invert it as its own. The
// flash asks the window manager for attention (it ignores the request for the active window)
// and shows the dialog in the selection colours until the pointer arrives.
void TDialogAttention::ShowFlash(bool on) {
  if (on == FFlashing) return;
  FFlashing = on;
  if (on) {
    FHadOwnPalette = FDialog->testAttribute(Qt::WA_SetPalette);
    FNormalPalette = FDialog->palette();
    QPalette flash = FNormalPalette;
    flash.setColor(QPalette::Window, FNormalPalette.color(QPalette::Highlight));
    flash.setColor(QPalette::WindowText, FNormalPalette.color(QPalette::HighlightedText));
    FDialog->setPalette(flash);
    const int glideMs = std::max(FCursorTo->Count(), 1) * TJOVCursorTo::kStepIntervalMs;
    QApplication::alert(FDialog, glideMs);
    FFlashLimit->start(glideMs + kFlashMarginMs);
  } else {
    FFlashLimit->stop();
    FDialog->setPalette(FHadOwnPalette ? FNormalPalette : QPalette());
  }
}
