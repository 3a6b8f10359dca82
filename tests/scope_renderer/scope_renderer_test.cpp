// The oscilloscope's renderer on its own: the technical styles pixel by pixel, each filter on a
// hand-made buffer, the fades, and the figured and linear styles' edge cases.
#include "music_ui/ScopeRenderer.h"

#include <gtest/gtest.h>

#include "scope_renderer/scope_frames.h"

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

using plitkon::ScopeRenderer;
using plitkon::ScopeStyle;

int Number(ScopeStyle style) { return plitkon::ScopeStyleNumber(style); }

ScopeRenderer::Samples Filled(std::uint8_t value) {
  ScopeRenderer::Samples data;
  data.fill(value);
  return data;
}

// A random source that always answers the same end of its range.
plitkon::ScopeRandom Lowest() {
  return [](int) { return 0; };
}
plitkon::ScopeRandom Highest() {
  return [](int n) { return n - 1; };
}

QRgb Pixel(const ScopeRenderer& r, int x, int y) { return r.Image().pixel(x, y) & 0xFFFFFF; }

constexpr QRgb kLime = 0x00FF00;
constexpr QRgb kGreen = 0x008000;

int LitPixels(const ScopeRenderer& r) {
  int lit = 0;
  for (int y = 0; y < ScopeRenderer::kHeight; ++y)
    for (int x = 0; x < ScopeRenderer::kWidth; ++x) lit += Pixel(r, x, y) != 0;
  return lit;
}

TEST(ScopeTechnical, LinearSilenceIsTwoFlatLimeLinesOnTheGrid) {
  ScopeRenderer r(Lowest());
  r.DrawFrame(ScopeStyle::LinearTechnical, Filled(128));
  for (int x = 0; x < 640; ++x) {
    ASSERT_EQ(Pixel(r, x, 80), kLime) << x;
    ASSERT_EQ(Pixel(r, x, 240), kLime) << x;
  }
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 640; ++x) {
      if (y == 80 || y == 240) continue;
      const bool grid = x % 16 == 0 || y % 16 == 0 || x == 639 || y == 319;
      ASSERT_EQ(Pixel(r, x, y), grid ? kGreen : 0u) << x << "," << y;
    }
}

TEST(ScopeTechnical, RadialSilenceIsTwoCirclesOfRadius64And128) {
  ScopeRenderer r(Lowest());
  r.DrawFrame(ScopeStyle::RadialTechnical, Filled(128));
  int onInner = 0, onOuter = 0;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 640; ++x) {
      if (Pixel(r, x, y) != kLime) continue;
      const double d = std::hypot(x - 320, y - 160);
      if (std::abs(d - 64) < 1) ++onInner;
      else if (std::abs(d - 128) < 1) ++onOuter;
      else ADD_FAILURE() << "lime off both circles at " << x << "," << y;
    }
  // Circumferences of about 402 and 804 pixels: the traces go all the way round.
  EXPECT_GT(onInner, 300);
  EXPECT_GT(onOuter, 600);
  EXPECT_EQ(Pixel(r, 320 + 16, 160 - 0), kGreen) << "grid circle of radius 16, crossed by the axis";
  EXPECT_EQ(Pixel(r, 320 + 200, 30), 0u);
}

TEST(ScopeStyles, AStoredNumberOutOfRangeIsTheNearestStyle) {
  ScopeRenderer r(Lowest());
  r.DrawFrame(plitkon::ScopeStyleAt(-3), Filled(128));
  EXPECT_EQ(Pixel(r, 16, 5), kGreen) << "drawn as the linear technical style";
  EXPECT_EQ(plitkon::ScopeCaption(plitkon::ScopeStyleAt(20)),
            plitkon::ScopeCaption(ScopeStyle::Star));
  for (int number = 0; number < ScopeRenderer::kStyles; ++number)
    EXPECT_EQ(Number(plitkon::ScopeStyleAt(number)), number);
}

// One source pixel at (x, y) of the buffer (rows from the bottom), everything else black.
struct Seed {
  int x, y;
  std::uint8_t b, g, r;
};

struct Expect {
  int x, y;
  std::uint8_t b, g, r;
};

void CheckFilter(ScopeStyle style, Seed seed, std::initializer_list<Expect> expected, int lit,
                 plitkon::ScopeRandom random = Lowest()) {
  ScopeRenderer r(std::move(random));
  std::uint8_t* buffer = r.Buffer();
  std::uint8_t* s = buffer + seed.y * 1920 + seed.x * 3;
  s[0] = seed.b;
  s[1] = seed.g;
  s[2] = seed.r;
  r.Filter(style);
  const int kind = Number(style);
  for (const Expect& e : expected) {
    const std::uint8_t* p = buffer + e.y * 1920 + e.x * 3;
    EXPECT_EQ(p[0], e.b) << "style " << kind << " blue at " << e.x << "," << e.y;
    EXPECT_EQ(p[1], e.g) << "style " << kind << " green at " << e.x << "," << e.y;
    EXPECT_EQ(p[2], e.r) << "style " << kind << " red at " << e.x << "," << e.y;
  }
  if (lit >= 0) {
    int count = 0;
    for (int k = 0; k < ScopeRenderer::kBufferBytes; k += 3)
      count += buffer[k] || buffer[k + 1] || buffer[k + 2];
    EXPECT_EQ(count, lit) << "style " << kind;
  }
}

TEST(ScopeFilters, RisingFlamesBurnRedAboveABrightSourceAndAverageAboveADimOne) {
  // The source sits in the bottom row, which nothing writes before it is read. Row 1: it gives
  // green 100/2 and full red (green 100 >= 64) to both sides; the black source two columns on
  // then halves the right one. Row 2: dim sources (green < 64) average red.
  for (const ScopeStyle style : {ScopeStyle::RadialFlame1, ScopeStyle::RadialFlame2,
                                 ScopeStyle::Hearts, ScopeStyle::Lissajous})
    CheckFilter(style, {200, 0, 0, 100, 50},
                {{199, 1, 0, 50, 255}, {201, 1, 0, 25, 127}, {200, 1, 0, 0, 0},
                 {198, 2, 0, 25, 127}, {200, 2, 0, 25, 127}, {202, 2, 0, 6, 31},
                 {199, 2, 0, 0, 0}},
                -1);
}

TEST(ScopeFilters, TheNarrowFlamesLeaveTheSidesAlone) {
  CheckFilter(ScopeStyle::RadialFlame1, {50, 0, 0, 100, 50}, {{49, 1, 0, 0, 0}, {51, 1, 0, 0, 0}},
              1);
  CheckFilter(ScopeStyle::Hearts, {50, 0, 0, 100, 50}, {{49, 1, 0, 50, 255}, {51, 1, 0, 25, 127}},
              -1);
}

TEST(ScopeFilters, SmokeAveragesAllThreeChannels) {
  for (const ScopeStyle style : {ScopeStyle::RadialColour1, ScopeStyle::RadialColour2})
    CheckFilter(style, {300, 0, 200, 100, 40},
                {{299, 1, 100, 50, 20}, {301, 1, 50, 25, 10}, {298, 2, 50, 25, 10},
                 {300, 2, 50, 25, 10}, {302, 2, 12, 6, 2}, {299, 2, 0, 0, 0}},
                -1);
}

TEST(ScopeFilters, GlowSpreadsEachChannelItsOwnWay) {
  // The source opens the upper band's upward pass (row 239). It gives blue to (300, 240) and
  // (301, 241), green to (301, 240) and (299, 241), red to (299, 240) and (300, 241); row 240
  // then passes half of each on (green of (301, 240) reaches (302, 241)), and its black pixels
  // halve what they reach. Row 241 is beyond
  // the downward pass.
  CheckFilter(ScopeStyle::LinearColour, {300, 239, 200, 100, 40},
              {{299, 241, 0, 25, 0}, {300, 241, 50, 0, 10}, {301, 241, 50, 0, 0},
               {302, 241, 0, 25, 0}},
              -1);
}

TEST(ScopeFilters, BandFlamesTakeThreePixelsAbove) {
  // Upward from row 239: row 240 gets 50/255 at 299, halved once (25/127) and twice (12/63) by
  // the black sources to the right; row 241, beyond the downward pass, averages those.
  CheckFilter(ScopeStyle::LinearFlame, {300, 239, 9, 100, 10},
              {{298, 241, 0, 25, 127}, {299, 241, 0, 25, 127}, {300, 241, 0, 18, 95},
               {301, 241, 0, 6, 31}, {302, 241, 0, 1, 7}},
              -1);
  // Downward at the bottom: the two black pixels above halve the source (25/2) before it is
  // read; it feeds only (x-1, y-1) and (x+1, y-1), columns running leftwards.
  CheckFilter(ScopeStyle::LinearFlame, {300, 2, 9, 100, 10},
              {{301, 1, 0, 12, 1}, {299, 1, 0, 6, 0}, {300, 1, 0, 0, 0}}, -1);
}

TEST(ScopeFilters, TheCrossSpreadsUpDownAndSideways) {
  // Style 11 from (330, 158): up the column (159: 50/255, 160: 25/127), back down it (159:
  // 37/191, 158: 68/97, 157: 34/255), then along every row from column 320 out, where the
  // black pixel to the left halves each before it passes half on to the right.
  CheckFilter(ScopeStyle::RadialFlame3, {330, 158, 0, 100, 4},
              {{330, 159, 0, 18, 95}, {331, 159, 0, 9, 47}, {330, 157, 0, 17, 127},
               {331, 157, 0, 8, 63}},
              -1);
  // Style 12 from (330, 200): all three channels, never saturated.
  CheckFilter(ScopeStyle::RadialColour3, {330, 200, 8, 100, 4},
              {{330, 200, 2, 25, 1}, {331, 200, 1, 12, 0}, {330, 201, 1, 12, 0},
               {331, 201, 0, 6, 0}},
              -1);
}

TEST(ScopeFilters, SparksSaturateAboveBrightBlue) {
  // With the lowest random thresholds (128, 176): dim blue averages all three channels.
  CheckFilter(ScopeStyle::Star, {300, 0, 100, 100, 80}, {{299, 1, 50, 50, 40}, {301, 1, 25, 25, 20}}, -1);
  // Blue 150 is above 128 + 0: green and red go to full.
  CheckFilter(ScopeStyle::Star, {300, 0, 150, 10, 10}, {{299, 1, 75, 255, 255}}, -1);
  // With the highest thresholds (191, 239) the same blue stays dim; green 200 is still below.
  CheckFilter(ScopeStyle::Star, {300, 0, 150, 200, 10}, {{299, 1, 75, 100, 5}}, -1, Highest());
  // Green 245 lies above every threshold: red full.
  CheckFilter(ScopeStyle::Star, {300, 0, 10, 245, 10}, {{299, 1, 5, 122, 255}}, -1, Highest());
}

TEST(ScopeFades, AmountsAndPeriodsPerStyle) {
  const struct {
    ScopeStyle style;
    bool highest;
    int amount, period;
  } cases[] = {
      {ScopeStyle::LinearColour, false, 7, 7},   {ScopeStyle::LinearColour, true, 20, 13},
      {ScopeStyle::RadialFlame2, true, 20, 13},  {ScopeStyle::Hearts, false, 7, 7},
      {ScopeStyle::RadialColour1, false, 3, 7},  {ScopeStyle::RadialColour1, true, 8, 13},
      {ScopeStyle::RadialColour2, true, 8, 13},  {ScopeStyle::RadialColour3, false, 3, 7},
      {ScopeStyle::Star, true, 8, 13},
  };
  for (const auto& c : cases) {
    const int kind = Number(c.style);
    ScopeRenderer r(c.highest ? Highest() : Lowest());
    std::fill(r.Buffer(), r.Buffer() + ScopeRenderer::kBufferBytes, std::uint8_t{200});
    // Nine frames at the creation amount 15 (ages 0..8 are not above the period 8) ...
    for (int frame = 0; frame < 9; ++frame) r.Fade(c.style);
    EXPECT_EQ(r.Buffer()[1000], 200 - 9 * 15) << kind;
    // ... then the renewed one.
    r.Fade(c.style);
    EXPECT_EQ(r.State().FadeAmount, c.amount) << kind;
    EXPECT_EQ(r.State().FadePeriod, c.period) << kind;
    EXPECT_EQ(r.Buffer()[1000], std::max(0, 200 - 9 * 15 - c.amount)) << kind;
    EXPECT_EQ(r.Buffer()[ScopeRenderer::kBufferBytes - 1], r.Buffer()[0]) << kind;
  }
}

TEST(ScopeFades, StyleSixFadesItsHalvesApart) {
  for (const bool highest : {false, true}) {
    ScopeRenderer r(highest ? Highest() : Lowest());
    std::fill(r.Buffer(), r.Buffer() + ScopeRenderer::kBufferBytes, std::uint8_t{255});
    for (int frame = 0; frame < 10; ++frame) r.Fade(ScopeStyle::LinearFlame);
    EXPECT_EQ(r.State().FadeLow, highest ? 27 : 14);
    EXPECT_EQ(r.State().FadeHigh, highest ? 27 : 14);
    EXPECT_EQ(r.State().FadeLowPeriod, highest ? 13 : 7);
    EXPECT_EQ(r.State().FadeAmount, 15) << "the common fade is not style 6's";
    const int after = std::max(0, 255 - 9 * 15 - (highest ? 27 : 14));
    EXPECT_EQ(r.Buffer()[0], after);
    EXPECT_EQ(r.Buffer()[614399], after);
  }
}

TEST(ScopeZoom, StretchesTheInnerRectangleOverThePictureAndKeepsTheLastRowAndColumn) {
  // Every pixel names its own place: blue the low byte of x, green the high bytes of x and y,
  // red the low byte of y (picture rows, top first).
  ScopeRenderer r(Lowest());
  auto at = [&r](int x, int y) { return r.Buffer() + (319 - y) * 1920 + 3 * x; };
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 640; ++x) {
      std::uint8_t* p = at(x, y);
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(x >> 8 | (y >> 8) << 4);
      p[2] = static_cast<std::uint8_t>(y);
    }
  r.Zoom();
  // Picture point <- (6 + x * 627 div 639, 3 + y * 313 div 319), worked by hand; row 160 takes
  // row 159 and row 159 itself, which the zoom does in place.
  const struct {
    int x, y, fromX, fromY;
  } cases[] = {{0, 0, 6, 3},         {0, 160, 6, 159},     {500, 159, 496, 159},
               {100, 200, 104, 199}, {638, 318, 632, 315}, {639, 10, 639, 10},
               {10, 319, 10, 319},   {639, 319, 639, 319}};
  for (const auto& c : cases) {
    const std::uint8_t* p = at(c.x, c.y);
    EXPECT_EQ(p[0] | (p[1] & 0x0F) << 8, c.fromX) << c.x << "," << c.y;
    EXPECT_EQ(p[2] | (p[1] >> 4) << 8, c.fromY) << c.x << "," << c.y;
  }
}

TEST(ScopeStyles, TheSilentLinearStylesDrawNothingNew) {
  for (const ScopeStyle style : {ScopeStyle::LinearLaser, ScopeStyle::LinearFlame}) {
    for (auto random : {Lowest(), Highest()}) {
      ScopeRenderer r(random);
      for (int c = 0; c < 2; ++c) r.DrawTrace(style, c, Filled(128));
      r.BufferToImage();
      EXPECT_EQ(LitPixels(r), 0) << Number(style);
      for (int c = 0; c < 2; ++c) r.DrawTrace(style, c, Filled(129));
      r.BufferToImage();
      EXPECT_EQ(LitPixels(r), 0) << Number(style);
    }
  }
}

TEST(ScopeStyles, HeartsOnSilenceDrawOnlyPointsOfTheOutline) {
  ScopeRenderer r(Lowest());
  const int phaseBefore = r.State().Carried.FigurePhase;
  EXPECT_EQ(phaseBefore, 0);
  for (int c = 0; c < 2; ++c) r.DrawTrace(ScopeStyle::Hearts, c, Filled(128));
  r.BufferToImage();
  // The first channel turns the shift from falling to rising (still 0); the second steps it to 2.
  const int phase = r.State().Carried.FigurePhase;
  EXPECT_EQ(phase, 2);
  std::set<std::pair<int, int>> outline;
  for (int c = 0; c < 2; ++c) {
    const int shift = c == 0 ? 0 : phase;
    for (int i = 0; i < 640; ++i) {
      const double t = i / 101.54;
      const double s = std::sin(t);
      const int x = 320 + shift + static_cast<int>(std::lrint(24 * 6 * s * s * s));
      const int y = 160 + static_cast<int>(
                              std::lrint(24 * (4.65 * std::cos(t) + 2 * std::cos(2 * t) - 1)));
      outline.insert({x, y});
    }
  }
  int lit = 0;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 640; ++x)
      if (Pixel(r, x, y) != 0) {
        ++lit;
        EXPECT_TRUE(outline.count({x, y})) << "off the outline at " << x << "," << y;
      }
  EXPECT_GT(lit, 400);
  // A loud column draws a spike that leaves the outline.
  ScopeRenderer quiet(Lowest()), loud(Lowest());
  ScopeRenderer::Samples data = Filled(128);
  data[4 * 100] = 255;
  quiet.DrawTrace(ScopeStyle::Hearts, 0, Filled(128));
  loud.DrawTrace(ScopeStyle::Hearts, 0, data);
  quiet.BufferToImage();
  loud.BufferToImage();
  EXPECT_GT(LitPixels(loud), LitPixels(quiet));
}

TEST(ScopeStyles, TheFirstFrameOfStyleFourStartsAtTheCentre) {
  // Every column chosen: the random source names the very value it is compared with.
  ScopeRenderer r([](int n) { return n == 256 ? 200 : 0; });
  EXPECT_EQ(r.PenPosition(), QPoint(320, 160));
  r.DrawTrace(ScopeStyle::LinearFaceted, 0, Filled(200));
  r.BufferToImage();
  // The first line runs from the centre to (0, 44); its middle is lit.
  EXPECT_NE(Pixel(r, 160, 102), 0u);
  // The next drawing starts where this one ended: the minima's last point.
  EXPECT_EQ(r.PenPosition(), QPoint(639, 44));
  ScopeRenderer quiet([](int n) { return n == 256 ? 200 : 0; });
  quiet.MoveTo({639, 44});
  quiet.DrawTrace(ScopeStyle::LinearFaceted, 0, Filled(200));
  quiet.BufferToImage();
  EXPECT_EQ(Pixel(quiet, 160, 102), 0u);
}

TEST(ScopeStyles, ARadialTintLastsFiveToSevenFrames) {
  const struct {
    bool highest;
    int frames;
  } cases[] = {{false, 5}, {true, 7}};
  for (const auto& c : cases) {
    ScopeRenderer r(c.highest ? Highest() : Lowest());
    std::vector<int> renewed;  // frames that drew a new tint
    for (int frame = 0; frame < 20; ++frame) {
      r.DrawTrace(ScopeStyle::RadialColour1, 0, Filled(128));
      if (r.State().Carried.TintAge[0] == 0) renewed.push_back(frame);
      EXPECT_NE(r.State().Carried.ChannelTint[0], 0u);
    }
    ASSERT_GE(renewed.size(), 2u);
    EXPECT_EQ(renewed[0], 0);
    EXPECT_EQ(renewed[1] - renewed[0], c.frames) << c.highest;
  }
}

TEST(ScopeStyles, EveryStyleKeepsToThePicture) {
  // Loud, silent and extreme pictures through whole frames of every style, several times: no
  // drawing outside the picture (the sanitizers watch) and the picture stays opaque.
  ScopeRenderer r(plitkon::DefaultScopeRandom());
  ScopeRenderer::Samples loud;
  for (int i = 0; i < 640; ++i) {
    loud[4 * i] = static_cast<std::uint8_t>(255 - i % 64);
    loud[4 * i + 1] = static_cast<std::uint8_t>(i % 64);
    loud[4 * i + 2] = 255;
    loud[4 * i + 3] = 0;
  }
  for (const auto& traits : plitkon::kScopeStyles)
    for (const auto& data : {loud, Filled(128), Filled(0), Filled(255)})
      for (int frame = 0; frame < 3; ++frame) {
        const int kind = Number(traits.Style);
        r.DrawFrame(traits.Style, data);
        ASSERT_EQ(r.Image().format(), QImage::Format_RGB32) << kind;
        ASSERT_EQ(r.Image().size(), QSize(640, 320)) << kind;
        // Qt's painting takes an RGB32 picture's alpha bytes to be 0xFF, and QImage::pixel
        // reports it opaque whatever they hold: the bytes themselves are counted.
        int translucent = 0;
        for (int y = 0; y < ScopeRenderer::kHeight; ++y) {
          const auto* line = reinterpret_cast<const QRgb*>(r.Image().constScanLine(y));
          for (int x = 0; x < ScopeRenderer::kWidth; ++x) translucent += qAlpha(line[x]) != 0xFF;
        }
        ASSERT_EQ(translucent, 0) << "style " << kind;
      }
}

TEST(ScopeCaption, FamilyAndVariantPerStyle) {
  const std::pair<int, const char*> cases[] = {
      {0, "Осциллограф линейный технический"},  {1, "Осциллограф радиальный технический"},
      {2, "Осциллограф линейный цветной"},      {6, "Осциллограф линейный пламенный"},
      {8, "Осциллограф радиальный цветной 1"},  {11, "Осциллограф радиальный пламенный 3"},
      {13, "Осциллограф фигурный «Сердца»"},    {15, "Осциллограф фигурный «Звезда»"},
  };
  for (const auto& [number, text] : cases)
    EXPECT_EQ(plitkon::ScopeCaption(plitkon::ScopeStyleAt(number)), QString::fromUtf8(text))
        << number;
}

TEST(ScopeBuffer, RowsRunBottomFirstInBlueGreenRed) {
  ScopeRenderer r(Lowest());
  // Style 6's flame colour (red 255, green 247, blue 0) traced at picture row 44 of column 0.
  ScopeRenderer::Samples data = Filled(128);
  data[0] = data[1] = 200;
  r.DrawTrace(ScopeStyle::LinearFlame, 0, data);
  const std::uint8_t* p = r.Buffer() + (319 - 44) * 1920;
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 0xF7);
  EXPECT_EQ(p[2], 0xFF);
  r.Buffer()[7] = 99;  // pixel 2 of the bottom row, green
  r.Buffer()[1920 * 319 + 3 * 639] = 55;  // the top row's last pixel, blue
  r.BufferToImage();
  EXPECT_EQ(r.Image().pixel(2, 319), qRgb(0, 99, 0));
  EXPECT_EQ(r.Image().pixel(639, 0), qRgb(0, 0, 55));
  EXPECT_EQ(r.Image().pixel(0, 44), qRgb(255, 0xF7, 0));
}

// Recorded from the renderer as it stood when the styles' pictures were last meant to change.
// A digest that differs means some style now draws other bytes: if that is intended, record
// the new digests printed here; if not, the change broke the pictures.
TEST(ScopeDigests, EveryStyleDrawsTheRecordedPictures) {
  const char* const recorded[ScopeRenderer::kStyles] = {
      "2f2ad5db8959b03b50692eb08c043877200093621aefb8274ffadb62e480b6ed",  // 0
      "63ee7ca9edd9a2bb022c35d5311082c88d070b63241c535faf536e7c5c1c8c23",  // 1
      "0137f1107377d3737899a8c53181a06ffd4f17e0d8a4c7707aebd16d20ebcf0f",  // 2
      "470300014b72c3a5c4b4631e86ab1cc90606fb86c71d779875b886d1c067b874",  // 3
      "959b3df65aaae4f03e8e3f8b9a1fc9fc4167f9a8d9e1d5e22babb03cd34a08b9",  // 4
      "b76df032dcc9af32c745fae6cc5084bc09f3e6c3cea9b001b7bfda02cde48b0e",  // 5
      "8d64a4df5cf7f969c86479eb5ac0b92ca56c8190e15ef791e735d43ddd4e8515",  // 6
      "3e723d2bebc71a4af2476fcce9e19fdfa033a3c9a13923d9737d845887ddebfd",  // 7
      "ca505b94193d36e42296e4921183d5c79220183e6cd1d8423b6f0ce0c281e422",  // 8
      "5c08633775e202c8cb7b29f0769f0d2e4433464ffc3f7e3e64dded5f538c9dbd",  // 9
      "eb7a364980f397f497889358cabe790a98a46e68d26257fddb5e54831730a6ca",  // 10
      "739c8a00718a96f1595410021d82688c4519082e5972baac75f535cd6571069f",  // 11
      "091dbed781c95636f8902b4f0c668708cf7a24653f89a62c099c8bf7d5e6f4d4",  // 12
      "6713a6db2010d524a28a05afbc81b8030c3f14a8fb60fafa21eff543634130aa",  // 13
      "6c14c6f40f1efc748ba3b568845e0a8026990d0b0585be207b6df7bf7400e251",  // 14
      "81277ddda9ec6950b33f9d11ac1790e9e4e4b85070b6e4db99ef386d6d6c678f",  // 15
  };
  const auto digests = EveryStyleDigest();
  for (int kind = 0; kind < ScopeRenderer::kStyles; ++kind)
    EXPECT_EQ(digests[static_cast<size_t>(kind)], recorded[kind]) << "style " << kind;
}

}  // namespace

std::array<std::string, plitkon::ScopeRenderer::kStyles> UsualStyleDigests() {
  return EveryStyleDigest();
}
