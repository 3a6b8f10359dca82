#include "game_window/GameKeys.h"

#include <QKeyEvent>

namespace plitkon {

GameKey GameKeyOf(const QKeyEvent& event) {
  // The pause letters also on a Russian layout, where the same keys give П, Р and З.
  const QString text = event.text().toLower();
  if (text == QStringLiteral("п")) return GameKey::G;
  if (text == QStringLiteral("р")) return GameKey::H;
  if (text == QStringLiteral("з")) return GameKey::P;
  switch (event.key()) {
    case Qt::Key_Space: return GameKey::Space;
    case Qt::Key_Left: return GameKey::Left;
    case Qt::Key_Right: return GameKey::Right;
    case Qt::Key_Up: return GameKey::Up;
    case Qt::Key_Down: return GameKey::Down;
    case Qt::Key_G: return GameKey::G;
    case Qt::Key_H: return GameKey::H;
    case Qt::Key_P: return GameKey::P;
    case Qt::Key_F1: return GameKey::F1;
    case Qt::Key_F2: return GameKey::F2;
    case Qt::Key_F3: return GameKey::F3;
    case Qt::Key_F5: return GameKey::F5;
    case Qt::Key_F6: return GameKey::F6;
    default: return GameKey::Other;
  }
}

}  // namespace plitkon
