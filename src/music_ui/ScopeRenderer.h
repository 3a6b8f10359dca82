#pragma once
// The oscilloscope's picture, drawn without any window: 640 x 320 pixels in one of sixteen
// styles from one sample picture (640 columns of channel 0 maximum and minimum, channel 1
// maximum and minimum; 128 is silence).
//
// Styles 0 and 1 clear and redraw the picture each frame. Styles 2..15 keep the previous
// picture, draw over it, let it glow or burn by neighbour-averaging filters on a raw 24-bit copy
// (PixelBuffer: 320 rows of 1920 bytes, bottom row first, each pixel blue, green, red) and fade
// it. The filters work on that copy so that their byte arithmetic is the one the styles were
// designed with; the picture itself is 32-bit, which Qt draws and blits fastest.
//
// Lines are drawn by our own rasteriser (both end points included, square pen of the pen's
// width), since thousands of single-colour segments a frame through QPainter cost far more.
//
// Random numbers come from the injected source so that tests can fix them. Not thread-safe:
// the user-interface thread owns a renderer.
#include <QImage>
#include <QPoint>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// A build may hold the renderer twice: the tests link a second copy built with the portable
// vector paths (PLITKON_PORTABLE_SIMD) beside the usual one, to compare the two. Each copy's
// names live in a namespace of their own.
#if defined(PLITKON_PORTABLE_SIMD)
#define PLITKON_SCOPE_PATHS portable_paths
#else
#define PLITKON_SCOPE_PATHS native_paths
#endif

namespace plitkon {
inline namespace PLITKON_SCOPE_PATHS {

// Random(n): a whole number in 0..n-1, every one equally likely.
using ScopeRandom = std::function<int(int)>;
// A uniform source for the program (seeded from the clock).
ScopeRandom DefaultScopeRandom();

// The part of the renderer's state that lives as long as the program: a new oscilloscope
// window takes it over from the last one instead of starting again.
struct ScopeCarriedState {
  std::array<std::uint32_t, 2> ChannelTint{0, 0};  // 0x00BBGGRR
  std::array<int, 2> TintAge{0, 0};
  std::array<int, 2> TintLife{0, 0};
  int FigurePhase = 0;
  bool FigureRising = false;
  int StarAngle = 0;
};

// The whole state of the animated styles; the values given are those of a new window.
struct ScopeRendererState {
  int ColourPhase = 0;
  bool ColourFalling = false;
  double LissajousRatio = 1.0;
  bool LissajousSine = false;  // drawn at random when the renderer is made
  int LissajousMirror = 1;
  int FadeAmount = 15;
  int FadePeriod = 8;
  int FadeAge = 0;
  int FadeLow = 15;
  int FadeLowPeriod = 8;
  int FadeLowAge = 0;
  int FadeHigh = 15;
  int FadeHighPeriod = 8;
  int FadeHighAge = 0;
  ScopeCarriedState Carried;
};

class ScopeRenderer {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 320;
  static constexpr int kColumns = 640;
  static constexpr int kRowBytes = kWidth * 3;
  static constexpr int kBufferBytes = kRowBytes * kHeight;  // 614 400
  static constexpr int kStyles = 16;
  // One sample picture: column i holds bytes 4i..4i+3.
  using Samples = std::array<std::uint8_t, kColumns * 4>;

  explicit ScopeRenderer(ScopeRandom random, const ScopeCarriedState& carried = {});

  // One frame of style kind (clamped to 0..15): the technical styles redraw from scratch, the
  // others go through DrawStyleFrame.
  void DrawFrame(int kind, const Samples& data);
  // Styles 2..15: zoom (9..14), pen, both channels' traces, filter and fade on the pixel
  // buffer, which holds the picture between frames, then the picture copied from it.
  void DrawStyleFrame(int kind, const Samples& data);
  // Styles 0 and 1: grid and trace on black.
  void DrawTechnical(int kind, const Samples& data);

  // The steps of DrawStyleFrame, each on its own. The zoom and the traces of styles 2..15 draw
  // into the pixel buffer; BufferToImage shows it.
  void Zoom();
  void DrawTrace(int kind, int channel, const Samples& data);
  void Filter(int kind);
  void Fade(int kind);
  void BufferToImage();

  // Black picture and buffer; the pen stays where it is.
  void Clear();

  const QImage& Image() const { return image_; }
  QImage& Image() { return image_; }
  std::uint8_t* Buffer() { return storage_.data() + kPadding; }
  const std::uint8_t* Buffer() const { return storage_.data() + kPadding; }
  ScopeRendererState& State() { return state_; }
  const ScopeRendererState& State() const { return state_; }
  QPoint PenPosition() const { return pen_; }
  void MoveTo(QPoint point) { pen_ = point; }

  // Linear placement of value v of channel c, and radial placement at column i.
  static int LinearY(int channel, int value) { return 144 + 160 * channel - value / 2; }
  QPoint RadialPoint(int channel, int column, int value) const;

 private:
  void LineTo(QPoint to);
  void Line(QPoint from, QPoint to);
  void Plot(int x, int y);
  void Fill(int left, int top, int columns, int rows);
  void Put(int x, int y);
  template <bool kToBuffer>
  void ThinLine(QPoint from, QPoint to);
  void Circle(int radius);
  void StepColourPhase(int& phase, bool& falling) const;
  void AgeTint(int channel);
  void StepFigurePhase();
  void StepLissajous();
  void DrawLinear(int kind, int channel, const Samples& data);
  void DrawRadial(int kind, int channel, const Samples& data);
  void DrawHearts(int channel, const Samples& data);
  void DrawLissajous(int channel, const Samples& data);
  void DrawStar(int channel, const Samples& data);
  void Beam(QPoint tip, int fallOff);
  void BottomLine();
  void Sparks();
  std::uint32_t RandomLinearColour();
  int Random(int n) { return random_(n); }

  // The filters read sixteen-byte groups a few bytes beyond the rows they work on; the
  // buffer and the scratch rows carry that much room on either side.
  static constexpr int kPadding = 64;

  ScopeRandom random_;
  ScopeRendererState state_;
  QImage image_;
  std::vector<std::uint8_t> storage_;  // the pixel buffer with its padding
  // Scratch row of the sparks: which channels of each source pixel saturate.
  std::vector<std::uint8_t> saturated_;
  std::vector<std::uint8_t> turned_;  // the cross's rows, sixteen at a time, turned on their side
  std::vector<std::uint8_t> zoomRow_;
  // Styles 0 and 1 draw their grid once and copy it in each frame.
  std::array<QImage, 2> grids_;
  std::array<double, kColumns> cos_{};
  std::array<double, kColumns> sin_{};
  // The figures' fixed curves at columns -2..641 (index + 2): heart x and y, Lissajous x.
  std::array<double, kColumns + 4> heartX_{};
  std::array<double, kColumns + 4> heartY_{};
  std::array<double, kColumns + 4> lissajousX_{};
  QPoint pen_{kWidth / 2, kHeight / 2};
  std::uint32_t colour_ = 0;  // 0x00BBGGRR
  std::uint32_t pixel_ = 0xFF000000;  // colour_ as a picture pixel
  int width_ = 1;
  bool toBuffer_ = false;  // the pen draws into the pixel buffer (styles 2..15)
};

// Title for the window: "Осциллограф " + family + variant of the style.
QString ScopeCaption(int kind);

}  // namespace PLITKON_SCOPE_PATHS
}  // namespace plitkon
