#pragma once
// Composes the well picture and the next-figure preview from the game state, pixel by pixel
// on 32-bit images: cell pictures, the grid, the colour scheme, the background picture, and
// the masked bomb, sphere, pause and end signs. No widgets: the window shows the results.

#include <QImage>
#include <array>

#include "game/Game.h"

namespace plitkon {

inline constexpr int CellPitch = 16;  // a 15-pixel cell and one grid line
inline constexpr int CellSize = 15;
inline constexpr int PreviewSize = 111;

// The built-in pictures, loaded once from the program's resources.
struct CellPictures {
  std::array<QImage, ColourCount + 1> cells;  // [1..15]
  QImage bomb, bombMask, sphere, sphereMask, stop, stopMask, over, overMask;

  // False when a resource is missing or has the wrong size.
  bool Load();
};

struct WellLook {
  int scheme = 2;                   // 1 light, anything else dark
  bool grid = true;                 // "Сетка"
  bool background = false;          // a background picture is in use
  bool copyBackgroundToPreview = true;  // "Копировать рисунок"
  bool showNext = true;             // "Следующая фигура"
  bool difficulty = true;           // the sphere is drawn
};

struct SchemeColours {
  QRgb grid;
  QRgb background;
};
SchemeColours SchemeOf(int scheme);

QSize WellPictureSize(const Well& well);

class WellRenderer {
 public:
  explicit WellRenderer(const CellPictures& pictures) : pictures_(pictures) {}

  // Requires: background is empty or of WellPictureSize(state.well).
  void RenderWell(const GameState& state, const WellLook& look, const QImage& background,
                  QImage& out) const;
  void RenderNext(const GameState& state, const WellLook& look, const QImage& background,
                  QImage& out) const;
  // The pause sign over a picture already shown.
  void DrawPauseSign(QImage& shown) const;

 private:
  const CellPictures& pictures_;
};

// The background bitmap: the picture stretched over the whole well.
QImage StretchBackground(const QImage& picture, QSize size);

}  // namespace plitkon
