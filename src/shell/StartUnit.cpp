/*
 * Draws the splash window once in the constructor and then lets a timer decide when it ends. Each
 * tick polls MainReady(); on the second ready tick the window hides, runs the show callback,
 * closes and runs the closed callback. The window deletes itself on close, so it must be created
 * with new, and its creator must drop the pointer by the time the closed callback has run.
 */
#include "shell/StartUnit.h"

#include "shell/KeyPreview.h"
#include "shell/RunState.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace {

constexpr QSize kClient(340, 100);

}  // namespace

QRegion TStartForm::SplashRegion(const QSize& client) {
  const int w = client.width();
  const int h = client.height();
  QPainterPath rounded;
  // Corner ellipses h/2 wide and high: radius h/4.
  rounded.addRoundedRect(QRectF(0, 0, w, h), h / 4.0, h / 4.0);
  // For 340 x 100 the radius is 25 and the two rectangles added below are 170 x 50 each. They fill
  // the top-left and bottom-right corners, leaving the other two round.
  QRegion region(rounded.toFillPolygon().toPolygon());
  region += QRect(0, 0, w / 2, h / 2);
  region += QRect(w / 2, h / 2, w - w / 2, h - h / 2);
  return region;
}

TStartForm::TStartForm(std::function<void()> showWindows, std::function<void()> closed)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Image1(new QLabel(this)),
      Label1(new QLabel(QStringLiteral("Загрузка..."), this)),
      Timer1(new QTimer(this)),
      FShowWindows(std::move(showWindows)),
      FClosed(std::move(closed)) {
  setObjectName(QStringLiteral("StartForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(kClient);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);

  QPixmap picture(kClient);
  picture.fill(Qt::white);
  {
    // The inner block ends the painter before the pixmap is handed to the label.
    QPainter painter(&picture);
    painter.drawImage(QPoint(25, 25), QImage(QStringLiteral(":/logos/LOGO2.jpg")));
    painter.drawImage(QPoint(75, 15), QImage(QStringLiteral(":/logos/LOGO1.jpg")));
  }
  Image1->setGeometry(0, 0, kClient.width(), kClient.height());
  Image1->setPixmap(picture);

  Label1->setGeometry(40, 80, 260, 13);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setFont(QFont(QStringLiteral("Tahoma"), 8));
  QPalette silver = Label1->palette();
  silver.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
  Label1->setPalette(silver);

  FullRgn = SplashRegion(kClient);
  setMask(FullRgn);
  new TKeyPreview(this, [](QKeyEvent&, QObject*) { return false; });

  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - QPoint(kClient.width() / 2, kClient.height() / 2));

  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, &TStartForm::Timer1Timer);
  Timer1->start();
}

TStartForm::~TStartForm() = default;

void TStartForm::Timer1Timer() {
  if (!MainReady())
    return;
  if (++FReadyTicks < 2)
    return;
  // Stopped first, so an event loop run inside the callback cannot bring another tick in here.
  Timer1->stop();
  hide();
  if (FShowWindows)
    FShowWindows();
  // WA_DeleteOnClose frees the object through deleteLater(), so FClosed can still be read
  // afterwards.
  close();
  if (FClosed)
    FClosed();
}
