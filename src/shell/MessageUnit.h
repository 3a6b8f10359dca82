#pragma once
// TMessageForm: the program's modeless message window, a text beside a stock icon and an OK
// button, captioned with the program's name and kept above other windows. At most one exists:
// asking for another replaces the text and icon of the open one and brings it forward. It
// frees itself when closed (OK, Enter, Esc or the close button).
#include <QStyle>
#include <QWidget>

class QLabel;
class QPushButton;

class TMessageForm : public QWidget {
  Q_OBJECT

public:
  explicit TMessageForm(QWidget* owner = nullptr);
  ~TMessageForm() override;

  // Lays the window out around the text and the stock icon: the text beside the icon and
  // vertically centred on it, the button centred below, the client at least 200 pixels plus
  // the icon margin wide.
  void SetText(const QString& AText, QStyle::StandardPixmap AID_Icon);

  QLabel* Image1;
  QLabel* LText;
  QPushButton* BOK;

private:
  bool HandleKey(int key);
};

// Shows text with the stock icon in the message window, reusing the open one.
void ShowMessageWindow(const QString& text, QStyle::StandardPixmap icon);
// Whether the message window exists, and the window itself (null when it does not).
bool MessageWindowOpen();
TMessageForm* MessageWindow();
// Frees the message window if it exists.
void CloseMessageWindow();
