#pragma once
// The oscilloscope's picture, drawn without any window: 640 x 320 pixels in one of sixteen
// styles from one sample picture (640 columns of channel 0 maximum and minimum, channel 1
// maximum and minimum; 128 is silence).
//
// The technical styles clear and redraw the picture each frame. The others keep the previous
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

// The sixteen styles. The numbers are those the settings store and must not change.
enum class ScopeStyle : int {
  LinearTechnical = 0,
  RadialTechnical = 1,
  LinearColour = 2,
  LinearAbstract = 3,
  LinearFaceted = 4,
  LinearLaser = 5,
  LinearFlame = 6,
  RadialFlame1 = 7,
  RadialColour1 = 8,
  RadialFlame2 = 9,
  RadialColour2 = 10,
  RadialFlame3 = 11,
  RadialColour3 = 12,
  Hearts = 13,
  Lissajous = 14,
  Star = 15,
};

// The style of a stored number, out-of-range numbers taken to the nearest style.
constexpr ScopeStyle ScopeStyleAt(int number) {
  return static_cast<ScopeStyle>(number < 0 ? 0 : number > 15 ? 15 : number);
}
constexpr int ScopeStyleNumber(ScopeStyle style) { return static_cast<int>(style); }

// The menu's three groups, also the first word of a caption.
enum class ScopeFamily : std::uint8_t { Linear, Radial, Figured };

// What a frame draws over the picture, each channel.
enum class ScopeTrace : std::uint8_t {
  Columns,    // every column from maximum to minimum
  Abstract,   // thick strokes between randomly chosen columns, maxima and minima apart
  Faceted,    // the same, silent columns left out, the maxima going on from the pen
  Laser,      // rays from the centre to random columns, joined by thick strokes
  Flame,      // the columns, silent ones left out
  Radial,     // the columns round two circles
  Hearts,
  Lissajous,
  Star,
};

// How the kept picture glows, burns or smokes after the traces.
enum class ScopeFilter : std::uint8_t {
  None,
  Glow,          // each channel spreads its own way, both halves from their middles
  BandFlames,    // red and green rise and fall from both halves' middles
  NarrowFlames,  // red and green rise over the middle columns 100..539
  WideFlames,    // the same over columns 1..638
  Smoke,         // all three channels rise over the middle columns
  BurningCross,  // red and green spread from the centre, up, down and sideways
  SmokyCross,    // all three channels do
  Sparks,        // bright blue and green rise as saturated sparks
};

// How the kept picture darkens each frame.
enum class ScopeFade : std::uint8_t {
  None,
  Quick,   // by 7..20, drawn anew every 7..13 frames
  Slow,    // by 3..8
  Halves,  // the lower and upper halves apart, each by 14..27
};

struct ScopeStyleTraits {
  ScopeStyle Style;
  ScopeFamily Family;
  const char* Variant;  // the caption's last words, UTF-8
  bool Technical;       // grid and lime trace on black, redrawn from scratch each frame
  bool Zoom;            // the kept picture is stretched a little before the traces
  bool Tinted;          // radial traces in the channel's tint rather than the colour phase
  ScopeTrace Trace;
  ScopeFilter Filter;
  ScopeFade Fade;
};

// Everything the renderer and the window tell the styles apart by, one row per style in the
// order of their numbers.
inline constexpr std::array<ScopeStyleTraits, 16> kScopeStyles = {{
    {ScopeStyle::LinearTechnical, ScopeFamily::Linear, "технический", true, false, false,
     ScopeTrace::Columns, ScopeFilter::None, ScopeFade::None},
    {ScopeStyle::RadialTechnical, ScopeFamily::Radial, "технический", true, false, false,
     ScopeTrace::Radial, ScopeFilter::None, ScopeFade::None},
    {ScopeStyle::LinearColour, ScopeFamily::Linear, "цветной", false, false, false,
     ScopeTrace::Columns, ScopeFilter::Glow, ScopeFade::Quick},
    {ScopeStyle::LinearAbstract, ScopeFamily::Linear, "абстрактный", false, false, false,
     ScopeTrace::Abstract, ScopeFilter::Glow, ScopeFade::Quick},
    {ScopeStyle::LinearFaceted, ScopeFamily::Linear, "многогранный", false, false, false,
     ScopeTrace::Faceted, ScopeFilter::Glow, ScopeFade::Quick},
    {ScopeStyle::LinearLaser, ScopeFamily::Linear, "лазерный", false, false, false,
     ScopeTrace::Laser, ScopeFilter::Glow, ScopeFade::Quick},
    {ScopeStyle::LinearFlame, ScopeFamily::Linear, "пламенный", false, false, false,
     ScopeTrace::Flame, ScopeFilter::BandFlames, ScopeFade::Halves},
    {ScopeStyle::RadialFlame1, ScopeFamily::Radial, "пламенный 1", false, false, false,
     ScopeTrace::Radial, ScopeFilter::NarrowFlames, ScopeFade::Quick},
    {ScopeStyle::RadialColour1, ScopeFamily::Radial, "цветной 1", false, false, true,
     ScopeTrace::Radial, ScopeFilter::Smoke, ScopeFade::Slow},
    {ScopeStyle::RadialFlame2, ScopeFamily::Radial, "пламенный 2", false, true, false,
     ScopeTrace::Radial, ScopeFilter::NarrowFlames, ScopeFade::Quick},
    {ScopeStyle::RadialColour2, ScopeFamily::Radial, "цветной 2", false, true, true,
     ScopeTrace::Radial, ScopeFilter::Smoke, ScopeFade::Slow},
    {ScopeStyle::RadialFlame3, ScopeFamily::Radial, "пламенный 3", false, true, false,
     ScopeTrace::Radial, ScopeFilter::BurningCross, ScopeFade::Quick},
    {ScopeStyle::RadialColour3, ScopeFamily::Radial, "цветной 3", false, true, true,
     ScopeTrace::Radial, ScopeFilter::SmokyCross, ScopeFade::Slow},
    {ScopeStyle::Hearts, ScopeFamily::Figured, "«Сердца»", false, true, false,
     ScopeTrace::Hearts, ScopeFilter::WideFlames, ScopeFade::Quick},
    {ScopeStyle::Lissajous, ScopeFamily::Figured, "«Лиссажу»", false, true, false,
     ScopeTrace::Lissajous, ScopeFilter::WideFlames, ScopeFade::Quick},
    {ScopeStyle::Star, ScopeFamily::Figured, "«Звезда»", false, false, false,
     ScopeTrace::Star, ScopeFilter::Sparks, ScopeFade::Slow},
}};

constexpr bool ScopeStylesInOrder() {
  for (int n = 0; n < static_cast<int>(kScopeStyles.size()); ++n)
    if (kScopeStyles[static_cast<size_t>(n)].Style != ScopeStyleAt(n)) return false;
  return true;
}
static_assert(ScopeStylesInOrder(), "one row per style, in the order of their numbers");

constexpr const ScopeStyleTraits& Traits(ScopeStyle style) {
  return kScopeStyles[static_cast<size_t>(ScopeStyleNumber(style))];
}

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
  static constexpr int kStyles = static_cast<int>(kScopeStyles.size());
  // One sample picture: column i holds bytes 4i..4i+3.
  using Samples = std::array<std::uint8_t, kColumns * 4>;

  explicit ScopeRenderer(ScopeRandom random, const ScopeCarriedState& carried = {});

  // One frame of a style. The technical styles draw grid and trace on black. The others go
  // through zoom (where the style has it), pen, both channels' traces, filter and fade on the
  // pixel buffer, which holds the picture between frames, and the picture copied from it.
  void DrawFrame(ScopeStyle style, const Samples& data);

  // The steps of a kept-picture frame, each on its own. The zoom and the traces draw into the
  // pixel buffer; BufferToImage shows it.
  void Zoom();
  void DrawTrace(ScopeStyle style, int channel, const Samples& data);
  void Filter(ScopeStyle style);
  void Fade(ScopeStyle style);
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
  void DrawStyleFrame(ScopeStyle style, const Samples& data);
  void DrawTechnical(ScopeStyle style, const Samples& data);
  void DrawLinear(ScopeTrace trace, int channel, const Samples& data);
  void DrawRadial(bool tinted, int channel, const Samples& data);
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
  // The technical styles draw their grid once (by family: linear, radial) and copy it in each
  // frame.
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
  bool toBuffer_ = false;  // the pen draws into the pixel buffer (the kept-picture styles)
};

// Title for the window: "Осциллограф " + family + variant of the style.
QString ScopeCaption(ScopeStyle style);

}  // namespace PLITKON_SCOPE_PATHS
}  // namespace plitkon
