#pragma once
// TAboutForm: the About box: the program's version, the user and the system, live memory
// figures refreshed every second, and links to the help page, the support address and the web
// site (each link closes the box). The help menu of the main window offers the same links.
#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TDialogAttention;
class TJOVALabel;
class TJOVCursorTo;
struct MemoryStatus;

// "%d.%d.%d.%d" of a program file's version; empty for a file that carries none. Program files
// here have no version resource: the program's own file has the version it was built with.
QString ProgramVersionText(const QString& file);

// Where the memory figures come from (tests; empty: /proc/meminfo).
void SetMemoryStatusSource(std::function<bool(MemoryStatus&)> source);

class TAboutForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutForm(QWidget* owner = nullptr);
  ~TAboutForm() override;

  bool SetHook() const;
  bool FlashStart() const;

  // Reads the memory figures into LPhysMem, LFreeMem and LVirtMem.
  void ShowMemory();

  QLabel* Image1;
  TJOVALabel* Version;
  TJOVALabel* LE;
  TJOVALabel* LH;
  QLineEdit* Lines[4];
  QLabel* LU;
  QLabel* LO;
  QLabel* OS;
  QLabel* LPhysMem;
  QLabel* LFreeMem;
  QLabel* LVirtMem;
  QPushButton* Button1;
  TJOVCursorTo* JOVCursorTo1;
  QTimer* Timer1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString WebSite;
  TDialogAttention* Attention;
};

// "О программе": the About box, modal, inside the modal bracket.
void ShowAboutBox();

// A help-menu link: the address in the item's hint (its status tip), or its caption when the
// hint is empty.
QString MenuLinkAddress(const QAction* item);
// Opens MenuLinkAddress as a web page.
void OpenMenuLink(const QAction* item);
// Opens the help page readme.html of the program's data folder.
void OpenHelpPage();
