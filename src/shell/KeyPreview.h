#pragma once
// Keys seen by a window before its controls, and the Alt key swallowed by the program's windows.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QKeyEvent;

// The program's windows take the Alt key away from the controls and the menu-bar navigation:
// a key code of Qt::Key_Alt becomes 0, every other code is returned unchanged.
int SwallowAltKey(int key);

// Lets a window handle the key presses of all its controls before they do. Alt presses and
// releases anywhere in the window are swallowed (SwallowAltKey). The handler receives each key
// press together with the control it was sent to and returns true when it used the key up.
// A key it does not use goes on to the control, and, when the control passes it on, to the
// control's parent, where the handler sees it once more: a handler acts only on keys it uses up.
//
// Requires: a QApplication. The object belongs to the window (it is the window's child).
class TKeyPreview : public QObject {
public:
  using Handler = std::function<bool(QKeyEvent& key, QObject* receiver)>;

  TKeyPreview(QWidget* form, Handler onKeyDown);
  ~TKeyPreview() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* FForm;
  Handler FOnKeyDown;
};
