#pragma once
// The attention behaviour of the program's dialogs: a click beside an open dialog, on a window
// the dialog blocks, flashes the dialog and glides the pointer onto the button that closes it.
//
// A dialog creates one TDialogAttention with its TJOVCursorTo. The first open dialog of a class
// installs the pointer hook of that class; a second one of the same class while the first is
// open goes without (SetHook false). GlideEnabled switched off silences every dialog, for the
// time a system dialog of the program is open.
#include <QObject>
#include <QPalette>
#include <QPointer>

class QMetaObject;
class QTimer;
class QWidget;
class QWindow;
class TJOVCursorTo;

bool GlideEnabled();
void SetGlideEnabled(bool value);

// False unless the active window is a dialogClass (or derives from it); otherwise that window
// is raised and activated, and the result is whether the pointer lies outside its frame.
bool IsActiveDialogAndPointerOutside(const QMetaObject& dialogClass);

class TDialogAttention : public QObject {
  Q_OBJECT

public:
  // openingTarget: where the pointer glides when the dialog opens (null: no glide on opening).
  // attentionTarget: where it glides on attention (null: the cursor's current ToControl).
  // The object belongs to dialog (it is the dialog's child).
  TDialogAttention(QWidget* dialog, const QMetaObject& dialogClass, TJOVCursorTo* cursorTo,
                   QWidget* openingTarget, QWidget* attentionTarget);
  ~TDialogAttention() override;

  // This dialog installed its class's hook.
  bool SetHook() const { return FSetHook; }
  // A flash was started.
  bool FlashStart() const { return FFlashStart; }
  // The flash look is shown now.
  bool Flashing() const { return FFlashing; }

  // The hook: a release of button over window. Flashes and glides when glides are enabled, the
  // button is the left or right one, the window is one the dialog blocks (not the dialog nor
  // one of its pop-ups), no pop-up is open, and the dialog is active with the pointer outside.
  void PointerReleased(Qt::MouseButton button, QWindow* window);

private:
  bool IsBlockedWindow(const QWindow* window) const;
  void ShowFlash(bool on);

  QWidget* FDialog;
  const QMetaObject& FClass;
  TJOVCursorTo* FCursorTo;
  QPointer<QWidget> FAttentionTarget;
  bool FSetHook = false;
  bool FFlashStart = false;
  bool FFlashing = false;
  QPalette FNormalPalette;
  bool FHadOwnPalette = false;
  QTimer* FFlashLimit;
};
