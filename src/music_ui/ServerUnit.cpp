/*
 * Blanks the screen with a modal window that shows four lines of clock and uptime text. A
 * one-second timer drives it: each tick raises a counter, samples pointer and time, and asks for a
 * repaint of the block, which gets a new random place once the counter passes 10. Keys, mouse
 * buttons and clear pointer moves all lead to close(), and closeEvent then stops the timer and
 * ends the local event loop in which RunModal waits. RunScreenSaver borrows the oscilloscope
 * window if asked, blocks in RunModal, and gives that window back before the form is freed.
 */
#include "music_ui/ServerUnit.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdlib>

#include "music_ui/ScopeUnit.h"
#include "platform/KeepAwake.h"
#include "shell/ModalBracket.h"
#include "shell/TextHelpers.h"

namespace {

bool g_screenSaverExists = false;

constexpr QRgb kSilver = 0xC0C0C0;

// The locale's long time without the zone the Qt format appends.
QString LongTime(const QTime& time) {
  QString format = QLocale().timeFormat(QLocale::LongFormat);
  format.remove(QLatin1Char('t'));
  return QLocale().toString(time, format.trimmed());
}

// Whole days, a space, and the rest as a time of day.
QString Span(qint64 ms) {
  constexpr qint64 kDay = 86400000;
  // A clock set back during the run gives a negative span, shown as zero. For 90061000 ms the day
  // count is 1 and the remainder 3661000 ms, shown as 01:01:01 in the locale's form.
  if (ms < 0) ms = 0;
  return QString::number(ms / kDay) + QLatin1Char(' ') +
         LongTime(QTime(0, 0).addMSecs(static_cast<int>(ms % kDay)));
}

qint64 SystemUpMs() {
  // The monotonic clock counts from the system's start.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool ScreenSaverExists() { return g_screenSaverExists; }

TServerForm::TServerForm(std::function<int(int)> random,
                         std::unique_ptr<plitkon::ScreenSaverInhibit> inhibit)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      random_(random ? std::move(random) : plitkon::DefaultScopeRandom()),
      inhibit_(inhibit ? std::move(inhibit) : std::make_unique<plitkon::ScreenSaverInhibit>()) {
  g_screenSaverExists = true;
  setObjectName(QStringLiteral("ServerForm"));
  inhibit_->Inhibit(S("Хранитель экрана"));
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  setCursor(Qt::BlankCursor);
  setMouseTracking(true);
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(11);
  setFont(tahoma);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->geometry());
  Point_ = QCursor::pos();
  // Needs the font set above; RandomPlace below depends on the sizes derived here.
  const QFontMetrics metrics(font());
  TextW_ = metrics.horizontalAdvance(QStringLiteral("W"));
  TextH_ = metrics.size(Qt::TextSingleLine, QStringLiteral("JOV")).height();
  TextW2_ = TextW_ / 2;
  TextH2_ = TextH_ / 2;
  TextW31_ = 31 * TextW_;
  TextH5_ = 5 * TextH_;
  // The first tick makes this 0 and the second 1, the lowest value at which PointerMoved may close
  // the window.
  ServerTick_ = -1;
  Start_ = ServerDT_ = QDateTime::currentDateTime();
  Timer1_ = new QTimer(this);
  Timer1_->setObjectName(QStringLiteral("Timer1"));
  Timer1_->setInterval(1000);
  connect(Timer1_, &QTimer::timeout, this, &TServerForm::Timer1Timer);
  Timer1_->start();
  RandomPlace();
  Draw();
}

TServerForm::~TServerForm() {
  g_screenSaverExists = false;
  inhibit_->Release();
}

// With a 1920 px wide screen and a 310 px text width, X_ runs from 0 to 1609. Without a screen the
// size is -1 by -1, so both ranges are negative and the block sits at 0, 0.
void TServerForm::RandomPlace() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen ? screen->size() : QSize();
  // A screen narrower than the block keeps it at the edge.
  auto random = [this](int n) { return n > 0 ? random_(n) : 0; };
  X_ = random(size.width() - TextW31_);
  Y_ = random(size.height() - 4 * TextH_);
}

// Adds half a letter of margin on the left and top. With a W 10 px wide, it runs from X_ - 5 to X_
// + 310, both included, so 316 px.
QRect TServerForm::BlockRect() const {
  return QRect(QPoint(X_ - TextW2_, Y_ - TextH2_), QPoint(X_ + TextW31_, Y_ + TextH5_));
}

QStringList TServerForm::BlockLines() const {
  const QLocale locale;
  return {S("Справка"),
          S("Сейчас: ") + locale.toString(ServerDT_.date(), QLocale::ShortFormat) +
              QLatin1Char(' ') + LongTime(ServerDT_.time()),
          S("OC работает: ") + Span(SystemUpMs()),
          S("Хранитель работает: ") + Span(Start_.msecsTo(ServerDT_))};
}

void TServerForm::Draw() {
  // Counting from -1, the first move comes on the twelfth tick; after the reset to 1, each further
  // one takes ten.
  if (ServerTick_ > 10) {
    // The old place must be marked for repainting before RandomPlace overwrites X_ and Y_, or the
    // old block would stay on the screen.
    update(BlockRect().adjusted(-1, -1, 1, 1));
    RandomPlace();
    // Stays above 0 so that pointer moves can still end the screen saver right after a jump.
    ServerTick_ = 1;
  }
  update(BlockRect().adjusted(-1, -1, 1, 1));
}

void TServerForm::Timer1Timer() {
  ++ServerTick_;
  // Renewing the reference each tick means that a slow drift of a few pixels a second does not add
  // up to a clear move.
  Point_ = QCursor::pos();
  ServerDT_ = QDateTime::currentDateTime();
  Draw();
}

void TServerForm::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter painter(this);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  painter.drawRect(BlockRect().adjusted(0, 0, -1, -1));
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(Qt::white);
  painter.setPen(QColor(kSilver));
  const QStringList lines = BlockLines();
  // drawText takes the baseline, not the top, so the ascent is added to keep the first line below
  // Y_.
  const int ascent = QFontMetrics(font()).ascent();
  for (int k = 0; k < lines.size(); ++k)
    painter.drawText(QPoint(X_, Y_ + k * TextH_ + ascent), lines[k]);
}

void TServerForm::PointerMoved(const QPoint& global) {
  if (ServerTick_ > 0 &&
      (std::abs(global.x() - Point_.x()) > 9 || std::abs(global.y() - Point_.y()) > 9))
    close();
}

void TServerForm::keyPressEvent(QKeyEvent*) { close(); }
void TServerForm::mousePressEvent(QMouseEvent*) { close(); }
void TServerForm::mouseMoveEvent(QMouseEvent* event) {
  const QPoint global = event->globalPosition().toPoint();
  if (!pointerSeen_) {
    pointerSeen_ = true;
    Point_ = global;
    return;
  }
  PointerMoved(global);
}
void TServerForm::wheelEvent(QWheelEvent*) {}

void TServerForm::closeEvent(QCloseEvent* event) {
  Timer1_->stop();
  event->accept();
  if (loop_) loop_->quit();
}

void TServerForm::RunModal() {
  setWindowModality(Qt::ApplicationModal);
  showFullScreen();
  raise();
  activateWindow();
  QEventLoop loop;
  loop_ = &loop;
  // A program that quits ends every loop, this one included.
  loop.exec();
  // The loop lives on this stack frame; a later closeEvent must not find a pointer to it.
  loop_ = nullptr;
  hide();
}

void RunScreenSaver(bool withScope) {
  if (ScreenSaverExists()) return;
  if (!withScope) BeginModalDialog();
  auto server = std::make_unique<TServerForm>();
  QPointer<TScopeForm> scope;
  bool existed = false;
  QPoint place;
  // A Wayland compositor keeps no window above a full-screen one and places none: there the
  // oscilloscope plays inside the screen saver's window, where clicks and moves over it are
  // the screen saver's, for the time it runs.
  const bool inside = withScope && !StayOnTopAvailable();
  if (withScope) {
    // Has to be asked before OpenScope; it decides whether the oscilloscope is kept or closed at
    // the end.
    existed = ScopeForm() != nullptr;
    OpenScope();
    scope = ScopeForm();
    if (scope && inside) {
      scope->setParent(server.get(), Qt::Widget);
      scope->setAttribute(Qt::WA_TransparentForMouseEvents);
      scope->move((server->width() - scope->width()) / 2, (server->height() - scope->height()) / 2);
      // setParent hides a widget, so it has to be shown again even if it was visible before.
      scope->show();
    } else if (scope) {
      place = scope->pos();
      scope->SetBorder(false);
      if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        scope->move(area.x() + (area.width() - scope->width()) / 2,
                    area.y() + (area.height() - scope->height()) / 2);
      }
      if (!existed) scope->show();
    }
  }
  server->RunModal();
  if (inside && scope) {
    scope->hide();
    scope->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Must come before server.reset(), because the form deletes its child widgets along with
    // itself.
    scope->setParent(nullptr);
    scope->SetBorder(true);
    if (existed) scope->show();
    else scope->close();
  } else if (withScope && scope) {
    // The oscilloscope may have been closed meanwhile; then there is nothing to put back.
    if (!existed) scope->hide();
    scope->SetBorder(true);
    // The frame comes back with the new native window; placing the frame itself keeps the
    // place from shifting by the frame's width once the margins are known.
    if (QWindow* window = scope->windowHandle())
      window->setFramePosition(place);
    else
      scope->move(place);
    if (!existed) scope->close();
    else scope->raise();
  }
  server.reset();
  if (!withScope) EndModalDialog();
}
