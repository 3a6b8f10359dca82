/*
 * Builds the about box and holds small helpers for the version text and for links opened from
 * menus. The constructor lays everything out at fixed pixel positions, fills in the texts that
 * stay, and starts a timer that refreshes the memory figures each second. Three labels act as
 * links: the form filters their events, opens what was clicked and closes itself. ShowAboutBox
 * runs the form between the calls that begin and end a modal dialog.
 */
#include "shell/AboutUnit.h"

#include "components/JOVALabel.h"
#include "components/JOVCursorTo.h"
#include "platform/MemoryStatus.h"
#include "platform/ProcessTable.h"
#include "shell/AllMsgUnit.h"
#include "shell/AttentionHelpers.h"
#include "shell/KeyPreview.h"
#include "shell/ModalBracket.h"
#include "shell/ShellUtilities.h"
#include "shell/SystemInfo.h"
#include "shell/TextHelpers.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

namespace {

// Shared by all about boxes; while it is empty, ShowMemory reads the figures through
// ReadMemoryStatus.
std::function<bool(MemoryStatus&)> gMemorySource;

constexpr int kWidth = 399;
constexpr int kHeight = 389;
constexpr int kLogoPanelHeight = 90;
constexpr int kTextLeft = 88;
constexpr int kTextWidth = 301;
constexpr int kValueLeft = 282;

// bounded() excludes its upper limit, so the index is always valid; an empty list is caught first
// because it has no index to draw.
QString oneOf(const QStringList& choices) {
  return choices.isEmpty() ? QString() : choices.at(QRandomGenerator::global()->bounded(choices.size()));
}

// The rows stand 16 pixels apart: each control keeps to its row.
constexpr int kRowHeight = 16;

template <typename Label>
Label* place(Label* label, int left, int top, int width) {
  label->setGeometry(left, top, width, kRowHeight);
  return label;
}

// A text wider than its label ends in "…"; the whole text is the label's tool tip.
void setFittingText(QLabel* label, const QString& text) {
  // The label's present width and font decide the cut, so a label must be placed before it gets
  // its text here, as LU, LO and OS are.
  const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, label->width());
  label->setText(shown);
  label->setToolTip(shown == text ? QString() : text);
}

// The two logos on white, spaced evenly across the panel.
QPixmap logoPanel(int width, int height) {
  QPixmap panel(width, height);
  panel.fill(Qt::white);
  QPainter painter(&panel);
  // The arithmetic counts on images 41 and 240 pixels wide, 281 together, and shares the rest
  // among three gaps. At width 399 a gap is 39, so the images start at 39 and 119.
  const int d = (width - 281) / 3;
  painter.drawImage(QPoint(d, (height - 41) / 2), QImage(QStringLiteral(":/logos/LOGO2.jpg")));
  painter.drawImage(QPoint(2 * d + 41, (height - 71) / 2), QImage(QStringLiteral(":/logos/LOGO1.jpg")));
  return panel;
}

}  // namespace

QString ProgramVersionText(const QString& file) {
  const QString canonical = QFileInfo(file).canonicalFilePath();
  if (canonical.isEmpty() || canonical != OwnProgramFile())
    return {};
  const QStringList parts = QStringLiteral(PLITKON_VERSION).split(u'.');
  QStringList numbers;
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    const uint part = parts.value(i, QStringLiteral("0")).toUInt(&ok);
    if (!ok || part > 0xFFFF)
      return {};
    numbers.append(QString::number(part));
  }
  return numbers.join(u'.');
}

// An empty function brings ReadMemoryStatus back. The form reads the figures while it is being
// constructed, so a source meant for its first display must be set before that.
void SetMemoryStatusSource(std::function<bool(MemoryStatus&)> source) { gMemorySource = std::move(source); }

TAboutForm::TAboutForm(QWidget* owner)
    : QDialog(owner),
      Image1(new QLabel(this)),
      Version(new TJOVALabel(this)),
      LE(new TJOVALabel(this)),
      LH(new TJOVALabel(this)),
      Lines{new QLineEdit(this), new QLineEdit(this), new QLineEdit(this), new QLineEdit(this)},
      LU(new QLabel(this)),
      LO(new QLabel(this)),
      OS(new QLabel(this)),
      LPhysMem(new QLabel(this)),
      LFreeMem(new QLabel(this)),
      LVirtMem(new QLabel(this)),
      Button1(new QPushButton(QStringLiteral("OK"), this)),
      JOVCursorTo1(new TJOVCursorTo(this)),
      Timer1(new QTimer(this)) {
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QStringLiteral("О программе «") + kProgramName + QStringLiteral("»"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  QFont font(QStringLiteral("Tahoma"), 8);
  setFont(font);
  QPalette black = palette();
  black.setColor(QPalette::WindowText, Qt::black);
  setPalette(black);
  // Nothing here is in a layout, so the size is fixed to match the pixel positions used below.
  setFixedSize(kWidth, kHeight);

  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, kWidth, kLogoPanelHeight);
  Image1->setPixmap(logoPanel(kWidth, kLogoPanelHeight));

  const QString programFile = OwnProgramFile();
  Version->setObjectName(QStringLiteral("Version"));
  Version->setText(QStringLiteral("Версия: ") + ProgramVersionText(programFile));
  Version->setAlignment(Qt::AlignCenter);
  place(Version, kTextLeft, 101, kTextWidth);

  // The address shown is the one the link opens.
  LE->setObjectName(QStringLiteral("LE"));
  LE->setText(QStringLiteral("e-mail: ") + oneOf(SupportMailAddresses()));
  WebSite = oneOf(WebSiteAddresses());
  LH->setObjectName(QStringLiteral("LH"));
  LH->setText(QStringLiteral("url: http://") + WebSite);
  for (TJOVALabel* link : {LE, LH})
    link->setAlignment(Qt::AlignCenter);
  place(LE, kTextLeft, 133, kTextWidth);
  place(LH, kTextLeft, 149, kTextWidth);

  // The two Qt versions can differ: QT_VERSION_STR is fixed when the program is built, qVersion()
  // comes from the library loaded at run time.
  const QString lineTexts[4] = {
      QStringLiteral("Игра с падающими фигурами и фоновой музыкой"),
      QStringLiteral("Собрано с Qt ") + QStringLiteral(QT_VERSION_STR),
      QStringLiteral("Работает с Qt ") + QString::fromLatin1(qVersion()),
      QString(),
  };
  // The first line fills the row between the version at 101 and the mail link at 133; the others
  // follow the site link at 149 in steps of 16.
  const int lineTops[4] = {117, 165, 181, 197};
  for (int i = 0; i < 4; ++i) {
    Lines[i]->setReadOnly(true);
    Lines[i]->setFrame(false);
    Lines[i]->setFocusPolicy(Qt::NoFocus);
    Lines[i]->setAlignment(Qt::AlignCenter);
    Lines[i]->setText(lineTexts[i]);
    Lines[i]->setAccessibleName(lineTexts[i]);
    QPalette flat = Lines[i]->palette();
    // A line edit paints its background in the Base colour; giving it the window's colour makes
    // the frameless field look like a label.
    flat.setColor(QPalette::Base, palette().color(QPalette::Window));
    Lines[i]->setPalette(flat);
    place(Lines[i], kTextLeft, lineTops[i], kTextWidth);
  }

  const SystemInformation& system = SystemInfo();
  LU->setObjectName(QStringLiteral("LU"));
  LO->setObjectName(QStringLiteral("LO"));
  place(LU, kTextLeft, 242, kTextWidth);
  place(LO, kTextLeft, 258, kTextWidth);
  setFittingText(LU, system.RegisteredOwner);
  setFittingText(LO, system.RegisteredOrganization);
  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(kTextLeft, 278, kTextWidth, 2);
  OS->setObjectName(QStringLiteral("OS"));
  place(OS, kTextLeft, 286, kTextWidth);
  setFittingText(OS, system.WindowsVersionText);

  const struct {
    const char* caption;
    QLabel* value;
    int top;
  } figures[] = {{"Доступная физическая память:", LPhysMem, 302},
                 {"Свободная физическая память:", LFreeMem, 318},
                 {"Используемая виртуальная память:", LVirtMem, 334}};
  for (const auto& figure : figures) {
    // The caption may run on below the right-aligned figure, which is short.
    place(new QLabel(QString::fromUtf8(figure.caption), this), kTextLeft, figure.top, kTextWidth);
    figure.value->setAlignment(Qt::AlignRight);
    // The width is 88 + 301 - 282 = 107, so the figures end at 389, the right edge shared by the
    // other rows.
    place(figure.value, kValueLeft, figure.top, kTextLeft + kTextWidth - kValueLeft);
  }
  LPhysMem->setObjectName(QStringLiteral("LPhysMem"));
  LFreeMem->setObjectName(QStringLiteral("LFreeMem"));
  LVirtMem->setObjectName(QStringLiteral("LVirtMem"));

  auto* panel1 = new QFrame(this);
  panel1->setFrameShape(QFrame::HLine);
  panel1->setFrameShadow(QFrame::Sunken);
  panel1->setGeometry(0, kHeight - 40, kWidth, 2);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(kWidth - 75 - 8, kHeight - 33, 75, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

  for (QLabel* link : {static_cast<QLabel*>(Version), static_cast<QLabel*>(LE), static_cast<QLabel*>(LH)})
    link->installEventFilter(this);
  new TKeyPreview(this, [](QKeyEvent&, QObject*) { return false; });

  // The timer first fires after a full second; without this call the figures would be blank until
  // then.
  ShowMemory();
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TAboutForm::ShowMemory);
  Timer1->start();

  JOVCursorTo1->SetCount(TJOVCursorTo::kDefaultCount);
  Attention = new TDialogAttention(this, staticMetaObject, JOVCursorTo1, Version, Button1);
}

TAboutForm::~TAboutForm() = default;

// This and FlashStart only forward to Attention, which the constructor creates in its last
// statement, so neither can be used before the form is complete.
bool TAboutForm::SetHook() const { return Attention->SetHook(); }

bool TAboutForm::FlashStart() const { return Attention->FlashStart(); }

void TAboutForm::ShowMemory() {
  MemoryStatus status;
  const bool read = gMemorySource ? gMemorySource(status) : ReadMemoryStatus(status);
  // A failed reading leaves the previous figures standing, and the next tick tries again.
  if (!read)
    return;
  LPhysMem->setText(FormatMegabytes(status.totalPhysical));
  LFreeMem->setText(FormatMegabytes(status.availablePhysical));
  // Used is total less available, held at zero: 1000 in total with 1200 available shows 0, not
  // -200.
  LVirtMem->setText(FormatMegabytes(std::max<qint64>(0, status.totalPageFile - status.availablePageFile)));
}

// A link acts on the release of the left button, and only inside the label: Qt sends the release
// to the widget that was pressed, so dragging off it before letting go cancels the click. The type
// is tested first because the casts to QMouseEvent hold only for a mouse event.
bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      static_cast<QWidget*>(watched)->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
    if (watched == Version)
      OpenHelpPage();
    else if (watched == LE)
      SendMail();
    else if (watched == LH)
      OpenWebPage(WebSite);
    else
      return QDialog::eventFilter(watched, event);
    // Following a link also closes the form; returning true keeps the release from reaching the
    // label afterwards.
    accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void ShowAboutBox() {
  BeginModalDialog();
  {
    // The inner block destroys the form, and its timer with it, before EndModalDialog runs.
    TAboutForm dialog;
    dialog.exec();
  }
  EndModalDialog();
}

// A menu item can show a readable name and carry its address in the status tip; without a tip its
// text is taken as the address. The item must not be null.
QString MenuLinkAddress(const QAction* item) {
  const QString hint = item->statusTip();
  return hint.isEmpty() ? item->text() : hint;
}

void OpenMenuLink(const QAction* item) { OpenWebPage(MenuLinkAddress(item)); }

// Opened as a document, never run: the folder name is not looked at for variables.
void OpenHelpPage() { ShellOpen(QDir(SystemInfo().ProgramDataDir).filePath(QStringLiteral("readme.html"))); }
