#include "music_ui/ScopeRenderer.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>

// The x86 vector instructions where the processor has them. PLITKON_PORTABLE_SIMD builds the
// paths every other processor takes instead, so that x86 machines can test those too.
#if defined(__SSE2__) && !defined(PLITKON_PORTABLE_SIMD)
#define PLITKON_SCOPE_SSE2 1
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace plitkon {
inline namespace PLITKON_SCOPE_PATHS {

namespace {

constexpr int kCX = 320;
constexpr int kCY = 160;
// 640 columns run slightly more than once round the circle.
constexpr double kColumnsPerRadian = 101.54085540771484;
// The figured styles use the rounder figure.
constexpr double kFigureColumnsPerRadian = 101.54;
constexpr double kDegree = 0.017453292;

constexpr std::uint32_t kLinearColours[4] = {0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF};
constexpr std::uint32_t kTints[6] = {0x000063, 0x006363, 0x006300,
                                     0x636300, 0x630000, 0x630063};
constexpr std::uint32_t kFlame = 0x00F7FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kGreen = 0x008000;
constexpr std::uint32_t kLime = 0x00FF00;

// 0x00BBGGRR as a 32-bit picture pixel.
constexpr std::uint32_t ToPixel(std::uint32_t bgr) {
  return 0xFF000000u | (bgr & 0xFFu) << 16 | (bgr & 0xFF00u) | (bgr >> 16 & 0xFFu);
}

constexpr std::uint32_t Bgr(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b) << 16;
}

// Round to nearest, halves to even (the default rounding mode).
int Round(double v) { return static_cast<int>(std::lrint(v)); }

bool Silent(int v) { return v / 2 == 64; }
bool InUpperQuarter(int v) { return v >= 128 && v <= 191; }

std::uint8_t Avg(std::uint8_t a, std::uint8_t b) {
  return static_cast<std::uint8_t>((a + b) >> 1);
}

int Max(const ScopeRenderer::Samples& d, int c, int i) { return d[static_cast<size_t>(4 * i + 2 * c)]; }
int Min(const ScopeRenderer::Samples& d, int c, int i) {
  return d[static_cast<size_t>(4 * i + 2 * c + 1)];
}

// Buffer pixel (x, y), rows from the bottom.
std::uint8_t* At(std::uint8_t* buffer, int x, int y) {
  return buffer + y * ScopeRenderer::kRowBytes + x * 3;
}

// Green and red of target t from source green sg and red sr; a bright source sets full red.
void Burn(std::uint8_t* t, std::uint8_t sg, std::uint8_t sr) {
  t[1] = Avg(t[1], sg);
  t[2] = sg >= 64 ? 255 : Avg(t[2], sr);
}

void Smoke(std::uint8_t* t, std::uint8_t sb, std::uint8_t sg, std::uint8_t sr) {
  t[0] = Avg(t[0], sb);
  t[1] = Avg(t[1], sg);
  t[2] = Avg(t[2], sr);
}

// ---- vector registers ----
// glibc's AVX-512 memcpy and memset (and some of Qt's AVX code) can leave the upper halves of
// the vector registers in use. Until a VZEROUPPER clears them, every SSE instruction waits to
// merge with them: the frame's arithmetic, ours and libm's alike, then ran three to five times
// slower. Called after such library code and before the arithmetic; nothing to do on
// processors without AVX, where no code can leave them in use.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
__attribute__((target("avx"))) void ZeroUpperHalves() { _mm256_zeroupper(); }

void SettleVectorRegisters() {
  static const bool avx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
  if (avx) ZeroUpperHalves();
}
#else
void SettleVectorRegisters() {}
#endif

// ---- sixteen bytes at a time ----
// The filters see the buffer as rows of bytes: each target byte takes from a source byte a
// fixed distance away (3 bytes a pixel), and the channel of a byte follows from its offset in
// the row, modulo 3. Sixteen bytes are one value to GCC (its vector extension), which keeps it
// in the machine's vector registers (SSE2 on x86-64, NEON on ARM); lanes that a rule leaves
// alone are put back through masks.

using Bytes = std::uint8_t __attribute__((vector_size(16)));
constexpr int kGroup = static_cast<int>(sizeof(Bytes));

inline Bytes Load(const std::uint8_t* p) {
  Bytes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void Store(std::uint8_t* p, Bytes v) { std::memcpy(p, &v, sizeof v); }

// Lanes of a and b picked by constant numbers (b's lanes count from 16 on). GCC and Clang spell
// it differently, and Clang wants the numbers as constants, hence a macro.
#if defined(__clang__)
#define PLITKON_PICK_LANES(a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)
#else
#define PLITKON_PICK_LANES(a, b, ...) __builtin_shuffle(a, b, Bytes{__VA_ARGS__})
#endif

// Lane j of the result is lane lanes[j] of v, for lane numbers below 16. GCC shuffles by a
// vector of numbers (one pshufb where SSSE3 is there); Clang has that only as the SSSE3
// instruction itself, and otherwise goes lane by lane.
inline Bytes PickLanes(Bytes v, Bytes lanes) {
#if !defined(__clang__)
  return __builtin_shuffle(v, lanes);
#elif defined(__SSSE3__) && defined(PLITKON_SCOPE_SSE2)
  return (Bytes)_mm_shuffle_epi8((__m128i)v, (__m128i)lanes);
#else
  Bytes picked;
  for (int j = 0; j < kGroup; ++j) picked[j] = v[lanes[j] & (kGroup - 1)];
  return picked;
#endif
}

// (a + b) div 2 in every lane.
inline Bytes Average(Bytes a, Bytes b) {
#if defined(PLITKON_SCOPE_SSE2)
  // The instruction rounds halves up; odd sums are taken down again.
  return (Bytes)_mm_avg_epu8((__m128i)a, (__m128i)b) - ((a ^ b) & 1);
#else
  return (a & b) + ((a ^ b) >> 1);
#endif
}

// All ones in the lanes whose value is 64 or more (a bright green).
inline Bytes Bright(Bytes v) { return (Bytes)(v >= 64); }

// Bit j set when lane j of a mask is set.
inline unsigned LaneBits(Bytes mask) {
#if defined(PLITKON_SCOPE_SSE2)
  return static_cast<unsigned>(_mm_movemask_epi8((__m128i)mask));
#else
  unsigned bits = 0;
  for (int j = 0; j < kGroup; ++j) bits |= static_cast<unsigned>(mask[j] >> 7) << j;
  return bits;
#endif
}

// The lanes of group moved one lane up, lane 0 taking the last lane of the group before.
inline Bytes OneLaneOn(Bytes before, Bytes group) {
#if defined(PLITKON_SCOPE_SSE2)
  return (Bytes)_mm_or_si128(_mm_slli_si128((__m128i)group, 1),
                             _mm_srli_si128((__m128i)before, 15));
#else
  return PLITKON_PICK_LANES(before, group, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                            29, 30);
#endif
}

// The lanes moved kLanesUp lanes up, the lowest ones 0.
template <int kLanesUp>
inline Bytes ShiftLanesUp(Bytes v) {
#if defined(PLITKON_SCOPE_SSE2)
  return (Bytes)_mm_slli_si128((__m128i)v, kLanesUp);
#else
  for (int k = 0; k < kLanesUp; ++k) v = OneLaneOn(Bytes{}, v);
  return v;
#endif
}

// kept where mask is set, changed elsewhere.
inline Bytes Keep(Bytes mask, Bytes kept, Bytes changed) {
  return (kept & mask) | (changed & ~mask);
}

// The lanes of a group that hold blue, green and red, by the group's offset modulo 3.
struct ChannelLanes {
  Bytes blue, green, red;
};

ChannelLanes LanesAt(int offset) {
  ChannelLanes lanes{};
  for (int j = 0; j < kGroup; ++j) {
    const int channel = (offset + j) % 3;
    (channel == 0 ? lanes.blue : channel == 1 ? lanes.green : lanes.red)[j] = 0xFF;
  }
  return lanes;
}

const ChannelLanes kLanes[3] = {LanesAt(0), LanesAt(1), LanesAt(2)};

// Rewrites bytes first..last of a row (at least a group of them) as kernel(t, offset, lanes),
// group by group, where t holds the bytes at that offset. The kernel may read other rows but
// nothing of this one except t. The range's last group is worked first, from the untouched
// row, and stored last: where it overlaps the groups before, it writes the same values again.
template <typename Kernel>
inline __attribute__((always_inline)) void MapRow(std::uint8_t* row, int first, int last,
                                                  Kernel kernel) {
  const int end = last + 1;
  const int tailAt = end - kGroup;
  const Bytes tail = kernel(Load(row + tailAt), tailAt, kLanes[tailAt % 3]);
  const ChannelLanes lanes0 = kLanes[first % 3], lanes1 = kLanes[(first + 1) % 3],
                     lanes2 = kLanes[(first + 2) % 3];
  int o = first;
  for (; o + 3 * kGroup <= end; o += 3 * kGroup) {
    Store(row + o, kernel(Load(row + o), o, lanes0));
    Store(row + o + kGroup, kernel(Load(row + o + kGroup), o + kGroup, lanes1));
    Store(row + o + 2 * kGroup, kernel(Load(row + o + 2 * kGroup), o + 2 * kGroup, lanes2));
  }
  if (o + kGroup <= end) {
    Store(row + o, kernel(Load(row + o), o, lanes0));
    o += kGroup;
  }
  if (o + kGroup <= end) Store(row + o, kernel(Load(row + o), o, lanes1));
  Store(row + tailAt, tail);
}

// Burn on a group: s holds the source's channel in every lane and sg the source's green in the
// red lanes. Blue lanes come out changed; the caller puts them back.
inline Bytes BurnGroup(Bytes t, Bytes s, Bytes sg, const ChannelLanes& lanes) {
  return Average(t, s) | (Bright(sg) & lanes.red);
}

// Target pixels 2..637 of a row, whose three channels all have sources in columns 1..638.
constexpr int kInnerFirst = 3 * 2;
constexpr int kInnerLast = 3 * 637 + 2;

// One target row of the glow: blue, green and red of pixel t average with the source row's
// pixels t + shiftB, t + shiftG, t + shiftR, for every t whose source lies in columns 1..638.
template <int kShiftB, int kShiftG, int kShiftR>
void GlowRow(std::uint8_t* target, const std::uint8_t* source) {
  MapRow(target, kInnerFirst, kInnerLast, [source](Bytes t, int o, const ChannelLanes& lanes) {
    const Bytes s = (Load(source + o + 3 * kShiftB) & lanes.blue) |
                    (Load(source + o + 3 * kShiftG) & lanes.green) |
                    (Load(source + o + 3 * kShiftR) & lanes.red);
    return Average(t, s);
  });
  const int shifts[3] = {kShiftB, kShiftG, kShiftR};
  for (int ch = 0; ch < 3; ++ch)
    for (const int t : {0, 1, 638, 639}) {
      const int x = t + shifts[ch];
      if (x >= 1 && x <= 638) target[3 * t + ch] = Avg(target[3 * t + ch], source[3 * x + ch]);
    }
}

// Within one source row every target byte is written exactly once, so a row's pass is a map
// over each target row (source x feeding target x + d is target t fed by source t - d); only
// the rows depend on each other, as in the pixel-by-pixel order.
void Glow(std::uint8_t* buffer) {
  for (const auto& [from, to] : {std::pair{79, 159}, std::pair{239, 317}}) {
    for (int y = from; y <= to; ++y) {
      const std::uint8_t* s = At(buffer, 0, y);
      // Blue of (x, y+1), green of (x+1, y+1), red of (x-1, y+1); blue of (x+1, y+2), green of
      // (x-1, y+2), red of (x, y+2).
      GlowRow<0, -1, 1>(At(buffer, 0, y + 1), s);
      GlowRow<-1, 1, 0>(At(buffer, 0, y + 2), s);
    }
  }
  for (const auto& [from, to] : {std::pair{81, 2}, std::pair{241, 160}}) {
    for (int y = from; y >= to; --y) {
      const std::uint8_t* s = At(buffer, 0, y);
      // Blue of (x, y-1), green of (x-1, y-1), red of (x+1, y-1); blue of (x-1, y-2), green of
      // (x+1, y-2), red of (x, y-2).
      GlowRow<0, 1, -1>(At(buffer, 0, y - 1), s);
      GlowRow<1, -1, 0>(At(buffer, 0, y - 2), s);
    }
  }
}

// A row's sources are read from one row and written into another, so each row's pass is a map
// over its target pixels; a target takes from its sources in the order the columns run.
void BandFlames(std::uint8_t* buffer) {
  for (const auto& [from, to] : {std::pair{79, 159}, std::pair{239, 317}}) {
    for (int y = from; y <= to; ++y) {
      const std::uint8_t* s = At(buffer, 0, y);
      std::uint8_t* target = At(buffer, 0, y + 1);
      // Columns rising: target t takes from t - 1, t and t + 1.
      MapRow(target, kInnerFirst, kInnerLast, [s](Bytes t, int o, const ChannelLanes& lanes) {
        Bytes u = BurnGroup(t, Load(s + o - 3), Load(s + o - 4), lanes);
        u = BurnGroup(u, Load(s + o), Load(s + o - 1), lanes);
        u = BurnGroup(u, Load(s + o + 3), Load(s + o + 2), lanes);
        return Keep(lanes.blue, t, u);
      });
      auto from = [&](int t, int x) { Burn(target + 3 * t, s[3 * x + 1], s[3 * x + 2]); };
      from(0, 1);
      from(1, 1);
      from(1, 2);
      from(638, 637);
      from(638, 638);
      from(639, 638);
    }
  }
  for (const auto& [from, to] : {std::pair{81, 2}, std::pair{241, 160}}) {
    for (int y = from; y >= to; --y) {
      const std::uint8_t* s = At(buffer, 0, y);
      std::uint8_t* target = At(buffer, 0, y - 1);
      // Columns falling: target t takes from t + 1, then t - 1.
      MapRow(target, kInnerFirst, kInnerLast, [s](Bytes t, int o, const ChannelLanes& lanes) {
        Bytes u = BurnGroup(t, Load(s + o + 3), Load(s + o + 2), lanes);
        u = BurnGroup(u, Load(s + o - 3), Load(s + o - 4), lanes);
        return Keep(lanes.blue, t, u);
      });
      auto from = [&](int t, int x) { Burn(target + 3 * t, s[3 * x + 1], s[3 * x + 2]); };
      from(0, 1);
      from(1, 2);
      from(638, 637);
      from(639, 638);
    }
  }
}

// Every source row feeds the row above it, so the rows go strictly in order. Within a row the
// sources are read from the row below and only the row above is written; target t takes first
// from source t - 1 (the earlier column) and then from source t + 1.
void RisingFlames(std::uint8_t* buffer, int firstColumn, int lastColumn) {
  for (int y = 0; y <= 318; ++y) {
    const std::uint8_t* s = At(buffer, 0, y);
    std::uint8_t* target = At(buffer, 0, y + 1);
    MapRow(target, 3 * (firstColumn + 1), 3 * (lastColumn - 1) + 2,
           [s](Bytes t, int o, const ChannelLanes& lanes) {
             Bytes u = BurnGroup(t, Load(s + o - 3), Load(s + o - 4), lanes);
             u = BurnGroup(u, Load(s + o + 3), Load(s + o + 2), lanes);
             return Keep(lanes.blue, t, u);
           });
    // The two targets at either end that only one source reaches.
    for (const int t : {firstColumn - 1, firstColumn})
      Burn(target + 3 * t, s[3 * t + 4], s[3 * t + 5]);
    for (const int t : {lastColumn, lastColumn + 1})
      Burn(target + 3 * t, s[3 * t - 2], s[3 * t - 1]);
  }
}

void RisingSmoke(std::uint8_t* buffer) {
  for (int y = 0; y <= 318; ++y) {
    const std::uint8_t* s = At(buffer, 0, y);
    std::uint8_t* target = At(buffer, 0, y + 1);
    MapRow(target, 3 * 101, 3 * 538 + 2, [s](Bytes t, int o, const ChannelLanes&) {
      return Average(Average(t, Load(s + o - 3)), Load(s + o + 3));
    });
    for (const int t : {99, 100}) Smoke(target + 3 * t, s[3 * t + 3], s[3 * t + 4], s[3 * t + 5]);
    for (const int t : {539, 540}) Smoke(target + 3 * t, s[3 * t - 3], s[3 * t - 2], s[3 * t - 1]);
  }
}

// Bytes a and b taken in turn from their first halves, and from their second halves.
inline Bytes InterleaveLow(Bytes a, Bytes b) {
#if defined(PLITKON_SCOPE_SSE2)
  return (Bytes)_mm_unpacklo_epi8((__m128i)a, (__m128i)b);
#else
  return PLITKON_PICK_LANES(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
#endif
}

inline Bytes InterleaveHigh(Bytes a, Bytes b) {
#if defined(PLITKON_SCOPE_SSE2)
  return (Bytes)_mm_unpackhi_epi8((__m128i)a, (__m128i)b);
#else
  return PLITKON_PICK_LANES(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
#endif
}

// A 16 x 16 block of bytes transposed: each round interleaves rows i and i + 8 into rows 2i and
// 2i + 1, which rotates the bits of a byte's (row, column) index by one; four rounds swap them.
inline void Transpose(Bytes (&block)[kGroup]) {
  for (int round = 0; round < 4; ++round) {
    Bytes next[kGroup];
    for (int i = 0; i < kGroup / 2; ++i) {
      next[2 * i] = InterleaveLow(block[i], block[i + kGroup / 2]);
      next[2 * i + 1] = InterleaveHigh(block[i], block[i + kGroup / 2]);
    }
    std::copy(next, next + kGroup, block);
  }
}

// The cross's passes along the rows, where every pixel feeds the next: sixteen rows at a time,
// their bytes turned so that a group holds the same byte of every row, and the passes go over
// the groups with all sixteen rows at once. Bytes 297..1624 of a row, pixels 99..540 and two
// bytes beyond that go back unchanged.
constexpr int kCrossFirstByte = 3 * 99;
constexpr int kCrossGroups = 83;
constexpr int kCrossTurnedBytes = kCrossGroups * kGroup * kGroup;

template <bool kSmoke>
void CrossAlongRows(std::uint8_t* buffer, std::uint8_t* turned) {
  static_assert(ScopeRenderer::kHeight % kGroup == 0);
  auto at = [turned](int x, int channel) {
    return turned + kGroup * (3 * x + channel - kCrossFirstByte);
  };
  // Pixel x - 1 (step -1) or x + 1 (step 1) takes from pixel x, for x = from .. to; the
  // source's channels are carried from step to step.
  auto along = [&at](int from, int to, int step) {
    [[maybe_unused]] Bytes blue = Load(at(from, 0));
    Bytes green = Load(at(from, 1)), red = Load(at(from, 2));
    for (int x = from + step; x != to + 2 * step; x += step) {
      if constexpr (kSmoke) {
        blue = Average(Load(at(x, 0)), blue);
        Store(at(x, 0), blue);
        red = Average(Load(at(x, 2)), red);
      } else {
        red = Average(Load(at(x, 2)), red) | Bright(green);
      }
      green = Average(Load(at(x, 1)), green);
      Store(at(x, 1), green);
      Store(at(x, 2), red);
    }
  };
  for (int y = 0; y < ScopeRenderer::kHeight; y += kGroup) {
    for (int g = 0; g < kCrossGroups; ++g) {
      Bytes block[kGroup];
      for (int i = 0; i < kGroup; ++i)
        block[i] = Load(At(buffer, 0, y + i) + kCrossFirstByte + kGroup * g);
      Transpose(block);
      for (int j = 0; j < kGroup; ++j) Store(turned + kGroup * (kGroup * g + j), block[j]);
    }
    along(320, 100, -1);
    along(318, 539, 1);
    for (int g = 0; g < kCrossGroups; ++g) {
      Bytes block[kGroup];
      for (int j = 0; j < kGroup; ++j) block[j] = Load(turned + kGroup * (kGroup * g + j));
      Transpose(block);
      for (int i = 0; i < kGroup; ++i)
        Store(At(buffer, 0, y + i) + kCrossFirstByte + kGroup * g, block[i]);
    }
  }
}

// The cross from the centre: up and down along the columns 100..539, then out to both sides
// along every row. Each column's passes touch that column only, so all columns go up together
// row by row, then all go down; the rows' passes follow, sixteen rows at a time.
template <bool kSmoke>
void Cross(std::uint8_t* buffer, std::uint8_t* turned) {
  auto spread = [](Bytes t, const std::uint8_t* s, int o, const ChannelLanes& lanes) {
    if constexpr (kSmoke) {
      return Average(t, Load(s + o));
    } else {
      return Keep(lanes.blue, t, BurnGroup(t, Load(s + o), Load(s + o - 1), lanes));
    }
  };
  auto columns = [buffer, spread](int source, int target) {
    const std::uint8_t* s = At(buffer, 0, source);
    MapRow(At(buffer, 0, target), 3 * 100, 3 * 539 + 2,
           [s, spread](Bytes t, int o, const ChannelLanes& lanes) {
             return spread(t, s, o, lanes);
           });
  };
  for (int y = 158; y <= 318; ++y) columns(y, y + 1);
  for (int y = 160; y >= 1; --y) columns(y, y - 1);
  CrossAlongRows<kSmoke>(buffer, turned);
}

void SubtractSaturated(std::uint8_t* bytes, int count, int amount) {
  const std::uint8_t a = static_cast<std::uint8_t>(std::clamp(amount, 0, 255));
  int k = 0;
  for (; k + kGroup <= count; k += kGroup) {
#if defined(PLITKON_SCOPE_SSE2)
    const __m128i amounts = _mm_set1_epi8(static_cast<char>(a));
    Store(bytes + k, (Bytes)_mm_subs_epu8((__m128i)Load(bytes + k), amounts));
#else
    const Bytes v = Load(bytes + k);
    Store(bytes + k, (v - a) & (Bytes)(v > a));
#endif
  }
  for (; k < count; ++k) bytes[k] = bytes[k] > a ? static_cast<std::uint8_t>(bytes[k] - a) : 0;
}

}  // namespace

ScopeRandom DefaultScopeRandom() {
  auto engine = std::make_shared<std::minstd_rand>(
      static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return [engine](int n) {
    if (n <= 1) return 0;
    // The engine gives 1..2^31 - 2; scaled to 0..n-1 rather than reduced modulo n, which costs a
    // division a draw (the sparks draw thousands a frame).
    const std::uint64_t value = (*engine)() - std::minstd_rand::min();
    return static_cast<int>(value * static_cast<std::uint32_t>(n) >> 31);
  };
}

ScopeRenderer::ScopeRenderer(ScopeRandom random, const ScopeCarriedState& carried)
    : random_(std::move(random)),
      image_(kWidth, kHeight, QImage::Format_RGB32),
      storage_(kBufferBytes + 2 * kPadding, 0),
      saturated_(kRowBytes + 2 * kPadding, 0),
      turned_(kCrossTurnedBytes),
      zoomRow_(kRowBytes) {
  state_.Carried = carried;
  state_.LissajousSine = Random(2) == 1;
  for (int i = 0; i < kColumns; ++i) {
    const double a = i / kColumnsPerRadian;
    cos_[static_cast<size_t>(i)] = std::cos(a);
    sin_[static_cast<size_t>(i)] = std::sin(a);
  }
  for (int j = -2; j < kColumns + 2; ++j) {
    const double t = j / kFigureColumnsPerRadian;
    const double s = std::sin(t);
    const auto n = static_cast<size_t>(j + 2);
    heartX_[n] = 6 * s * s * s;
    heartY_[n] = 4.65 * std::cos(t) + 2 * std::cos(2 * t) - 1;
    lissajousX_[n] = 11 * std::sin(2 * t);
  }
  image_.fill(ToPixel(kBlack));
}

void ScopeRenderer::Clear() {
  image_.fill(ToPixel(kBlack));
  std::fill(Buffer(), Buffer() + kBufferBytes, std::uint8_t{0});
}

QPoint ScopeRenderer::RadialPoint(int channel, int column, int value) const {
  const double r = value / 2 + 64 * channel;
  return {kCX + Round(r * cos_[static_cast<size_t>(column)]),
          kCY + Round(r * sin_[static_cast<size_t>(column)])};
}

// ---- drawing primitives ----

void ScopeRenderer::Put(int x, int y) {
  if (toBuffer_) {
    std::uint8_t* p = Buffer() + (kHeight - 1 - y) * kRowBytes + 3 * x;
    p[0] = static_cast<std::uint8_t>(pixel_);
    p[1] = static_cast<std::uint8_t>(pixel_ >> 8);
    p[2] = static_cast<std::uint8_t>(pixel_ >> 16);
  } else {
    reinterpret_cast<std::uint32_t*>(image_.scanLine(y))[x] = pixel_;
  }
}

void ScopeRenderer::Fill(int left, int top, int columns, int rows) {
  const int right = std::min(kWidth - 1, left + columns - 1);
  const int bottom = std::min(kHeight - 1, top + rows - 1);
  left = std::max(0, left);
  top = std::max(0, top);
  if (!toBuffer_) {
    for (int py = top; py <= bottom; ++py)
      for (int px = left; px <= right; ++px) Put(px, py);
    return;
  }
  const auto blue = static_cast<std::uint8_t>(pixel_);
  const auto green = static_cast<std::uint8_t>(pixel_ >> 8);
  const auto red = static_cast<std::uint8_t>(pixel_ >> 16);
  for (int py = top; py <= bottom; ++py) {
    std::uint8_t* p = Buffer() + (kHeight - 1 - py) * kRowBytes + 3 * left;
    for (int px = left; px <= right; ++px, p += 3) {
      p[0] = blue;
      p[1] = green;
      p[2] = red;
    }
  }
}

void ScopeRenderer::Plot(int x, int y) {
  // The pen's square.
  const int low = -(width_ - 1) / 2;
  Fill(x + low, y + low, width_, width_);
}

namespace {

// ThinLine works a line's points out by a 32-bit reciprocal, exact for lines up to this long
// along their longer axis: (2 x 1000 x 1000 + 1000) x 2000 < 2^32. Every line the styles draw is
// shorter; a longer one would be walked point by point.
constexpr int kLongestClosedLine = 1000;
static_assert((2LL * kLongestClosedLine * kLongestClosedLine + kLongestClosedLine) *
                  (2LL * kLongestClosedLine) <
              (1LL << 32));

// 2^32 / (2 major) rounded up, for every length: a division per line cost more than drawing the
// short strokes of the figured styles.
constexpr std::array<std::uint32_t, kLongestClosedLine + 1> LineReciprocals() {
  std::array<std::uint32_t, kLongestClosedLine + 1> reciprocals{};
  for (int major = 1; major <= kLongestClosedLine; ++major) {
    const auto divisor = 2 * static_cast<std::uint64_t>(major);
    reciprocals[static_cast<size_t>(major)] =
        static_cast<std::uint32_t>((std::uint64_t{1} << 32) / divisor + 1);
  }
  return reciprocals;
}
constexpr std::array<std::uint32_t, kLongestClosedLine + 1> kLineReciprocals = LineReciprocals();

// Bresenham from one end to the other, both included: visit(x, y) for every point.
template <typename Visit>
void WalkLine(QPoint from, QPoint to, Visit visit) {
  int x = from.x(), y = from.y();
  const int dx = std::abs(to.x() - x), sx = x < to.x() ? 1 : -1;
  const int dy = -std::abs(to.y() - y), sy = y < to.y() ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    visit(x, y);
    if (x == to.x() && y == to.y()) break;
    const int e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y += sy;
    }
  }
}

}  // namespace

void ScopeRenderer::Line(QPoint from, QPoint to) {
  // Bresenham, both ends included. Far-off ends (long star beams) are walked all the same;
  // pixels outside the picture are skipped. The thin pen, which draws nearly everything,
  // writes straight into the rows; a vertical stroke (every column of the linear traces) is
  // one run down a column.
  if (width_ <= 1) {
    if (toBuffer_)
      ThinLine<true>(from, to);
    else
      ThinLine<false>(from, to);
    return;
  }
  // A wide pen's line is the union of its squares, all of one colour: after the first square,
  // each point adds only what the square before it left out, the column and the row on the side
  // it moved to.
  const int width = width_, low = -(width - 1) / 2;
  const auto blue = static_cast<std::uint8_t>(pixel_);
  const auto green = static_cast<std::uint8_t>(pixel_ >> 8);
  const auto red = static_cast<std::uint8_t>(pixel_ >> 16);
  // width pixels from picture point (x, y), step bytes apart in the buffer.
  auto run = [&](int x, int y, std::ptrdiff_t step) {
    std::uint8_t* p = Buffer() + (kHeight - 1 - y) * kRowBytes + 3 * x;
    for (int k = 0; k < width; ++k, p += step) {
      p[0] = blue;
      p[1] = green;
      p[2] = red;
    }
  };
  bool first = true;
  QPoint before;
  WalkLine(from, to, [&](int x, int y) {
    const int left = x + low, top = y + low;
    if (left >= kWidth || top >= kHeight || left + width <= 0 || top + width <= 0) {
      // Off the picture (long star beams): nothing to draw, but the next point compares
      // with this one.
    } else if (first) {
      Fill(left, top, width, width);
      first = false;
    } else if (toBuffer_ && left >= 0 && top >= 0 && left + width <= kWidth &&
               top + width <= kHeight) {
      if (x != before.x()) run(x > before.x() ? left + width - 1 : left, top, -kRowBytes);
      if (y != before.y()) run(left, y > before.y() ? top + width - 1 : top, 3);
    } else {
      if (x != before.x()) Fill(x > before.x() ? left + width - 1 : left, top, 1, width);
      if (y != before.y()) Fill(left, y > before.y() ? top + width - 1 : top, width, 1);
    }
    before = {x, y};
  });
}

template <bool kToBuffer>
void ScopeRenderer::ThinLine(QPoint from, QPoint to) {
  // Rows run downwards in the picture and upwards in the buffer.
  constexpr int kPixelBytes = kToBuffer ? 3 : 4;
  std::uint8_t* const base = kToBuffer ? Buffer() + (kHeight - 1) * kRowBytes : image_.bits();
  const std::ptrdiff_t stride = kToBuffer ? -kRowBytes : image_.bytesPerLine();
  const std::uint32_t pixel = pixel_;
  auto put = [base, pixel](std::ptrdiff_t at) {
    if constexpr (kToBuffer) {
      const auto blueGreen = static_cast<std::uint16_t>(pixel);
      std::memcpy(base + at, &blueGreen, sizeof blueGreen);
      base[at + 2] = static_cast<std::uint8_t>(pixel >> 16);
    } else {
      std::memcpy(base + at, &pixel, sizeof pixel);
    }
  };
  if (from.x() == to.x()) {
    const int x = from.x();
    if (x < 0 || x >= kWidth) return;
    const int top = std::max(0, std::min(from.y(), to.y()));
    const int bottom = std::min(kHeight - 1, std::max(from.y(), to.y()));
    for (int y = top; y <= bottom; ++y) put(y * stride + x * kPixelBytes);
    return;
  }
  const int dx = std::abs(to.x() - from.x()), dy = std::abs(to.y() - from.y());
  const bool alongX = dx >= dy;
  const int major = alongX ? dx : dy, minor = alongX ? dy : dx;
  if (major > kLongestClosedLine) {
    WalkLine(from, to, [&](int x, int y) {
      if (static_cast<unsigned>(x) < static_cast<unsigned>(kWidth) &&
          static_cast<unsigned>(y) < static_cast<unsigned>(kHeight))
        put(y * stride + x * kPixelBytes);
    });
    return;
  }
  // Point k (0..major) lies k steps along the longer axis and floor((2k minor + major) /
  // (2 major)) steps along the other: exactly WalkLine's points, each worked out on its own, so
  // no step waits for the one before and no branch follows the line's slope. The division is a
  // multiplication by 2^32 / divisor rounded up, exact while numerator x divisor < 2^32.
  const std::uint64_t reciprocal = kLineReciprocals[static_cast<size_t>(major)];
  const std::uint64_t numeratorStep = 2 * static_cast<std::uint64_t>(minor);
  const int majorStart = alongX ? from.x() : from.y(), minorStart = alongX ? from.y() : from.x();
  const int majorSign = (alongX ? from.x() < to.x() : from.y() < to.y()) ? 1 : -1;
  const int minorSign = (alongX ? from.y() < to.y() : from.x() < to.x()) ? 1 : -1;
  const int majorLimit = alongX ? kWidth : kHeight, minorLimit = alongX ? kHeight : kWidth;
  const std::ptrdiff_t majorBytes = alongX ? kPixelBytes : stride;
  const std::ptrdiff_t minorBytes = alongX ? stride : kPixelBytes;
  // The points inside the picture along the longer axis.
  const int first = std::max(0, majorSign > 0 ? -majorStart : majorStart - (majorLimit - 1));
  const int last = std::min(major, majorSign > 0 ? majorLimit - 1 - majorStart : majorStart);
  std::ptrdiff_t at = (from.y() * stride + from.x() * kPixelBytes) + first * majorSign * majorBytes;
  std::uint64_t numerator = first * numeratorStep + static_cast<std::uint64_t>(major);
  const bool minorInside = static_cast<unsigned>(minorStart) < static_cast<unsigned>(minorLimit) &&
                           static_cast<unsigned>(alongX ? to.y() : to.x()) <
                               static_cast<unsigned>(minorLimit);
  if (minorInside) {
    for (int k = first; k <= last; ++k) {
      const auto across = static_cast<std::ptrdiff_t>(numerator * reciprocal >> 32);
      put(at + minorSign * across * minorBytes);
      at += majorSign * majorBytes;
      numerator += numeratorStep;
    }
  } else {
    for (int k = first; k <= last; ++k) {
      const auto across = static_cast<std::ptrdiff_t>(numerator * reciprocal >> 32);
      if (static_cast<unsigned>(minorStart + minorSign * static_cast<int>(across)) <
          static_cast<unsigned>(minorLimit))
        put(at + minorSign * across * minorBytes);
      at += majorSign * majorBytes;
      numerator += numeratorStep;
    }
  }
}

void ScopeRenderer::LineTo(QPoint to) {
  Line(pen_, to);
  pen_ = to;
}

void ScopeRenderer::Circle(int radius) {
  int x = radius, y = 0, error = 1 - radius;
  while (x >= y) {
    for (const auto& [px, py] : {std::pair{x, y}, std::pair{y, x}, std::pair{-y, x},
                                std::pair{-x, y}, std::pair{-x, -y}, std::pair{-y, -x},
                                std::pair{y, -x}, std::pair{x, -y}})
      Plot(kCX + px, kCY + py);
    ++y;
    if (error < 0) {
      error += 2 * y + 1;
    } else {
      --x;
      error += 2 * (y - x) + 1;
    }
  }
}

std::uint32_t ScopeRenderer::RandomLinearColour() { return kLinearColours[Random(4)]; }

// ---- frames ----

void ScopeRenderer::DrawFrame(ScopeStyle style, const Samples& data) {
  SettleVectorRegisters();
  if (Traits(style).Technical)
    DrawTechnical(style, data);
  else
    DrawStyleFrame(style, data);
}

void ScopeRenderer::DrawTechnical(ScopeStyle style, const Samples& data) {
  toBuffer_ = false;
  width_ = 1;
  const bool radial = Traits(style).Family == ScopeFamily::Radial;
  // The grid never changes: drawn once, then copied in whole.
  QImage& grid = grids_[radial ? 1 : 0];
  if (grid.isNull()) {
    image_.fill(ToPixel(kBlack));
    colour_ = kGreen;
    pixel_ = ToPixel(kGreen);
    for (int x = 0; x < kWidth; ++x) {
      Plot(x, 0);
      Plot(x, kHeight - 1);
    }
    for (int y = 0; y < kHeight; ++y) {
      Plot(0, y);
      Plot(kWidth - 1, y);
    }
    if (!radial) {
      for (int k = 1; k <= 39; ++k) Line({16 * k, 0}, {16 * k, kHeight - 1});
      for (int k = 1; k <= 19; ++k) Line({0, 16 * k}, {kWidth - 1, 16 * k});
    } else {
      for (int k = 1; k <= 12; ++k) Circle(16 * k);
      Line({0, kCY}, {639, kCY});
      Line({kCX, 0}, {kCX, 319});
    }
    grid = image_.copy();
  } else {
    std::memcpy(image_.bits(), grid.constBits(), static_cast<size_t>(image_.sizeInBytes()));
  }
  SettleVectorRegisters();
  colour_ = kLime;
  pixel_ = ToPixel(kLime);
  for (int c = 0; c < 2; ++c) {
    if (Traits(style).Trace == ScopeTrace::Columns) {
      pen_ = {0, LinearY(c, Max(data, c, 0))};
      for (int i = 0; i < kColumns; ++i) {
        LineTo({i, LinearY(c, Max(data, c, i))});
        LineTo({i, LinearY(c, Min(data, c, i))});
      }
    } else {
      pen_ = RadialPoint(c, 639, Min(data, c, 639));
      for (int i = 0; i < kColumns; ++i) {
        LineTo(RadialPoint(c, i, Max(data, c, i)));
        LineTo(RadialPoint(c, i, Min(data, c, i)));
      }
    }
  }
}

void ScopeRenderer::DrawStyleFrame(ScopeStyle style, const Samples& data) {
  // The picture lives in the pixel buffer between frames (the last step copies it out), so
  // the zoom and the traces work there and the picture need not be copied in first.
  SettleVectorRegisters();
  if (Traits(style).Zoom) Zoom();
  colour_ = RandomLinearColour();
  pixel_ = ToPixel(colour_);
  width_ = 1;
  for (int c = 0; c < 2; ++c) DrawTrace(style, c, data);
  Filter(style);
  Fade(style);
  BufferToImage();
}

namespace {

// The zoom's picture row y takes row 3 + y * 313 / 319 and column x column 6 + x * 627 / 639.
constexpr int ZoomRowFrom(int y) { return 3 + y * 313 / 319; }
constexpr int ZoomColumnFrom(int x) { return 6 + x * 627 / 639; }

// Rows 160..318 take rows above themselves, rows 0..159 rows at or below themselves but not
// beyond 159: done from row 318 up to 160 and then from row 0 down to 159, no row is read after
// it has been written, except its own (which goes through a copy).
constexpr bool ZoomInPlace() {
  for (int y = 160; y <= 318; ++y)
    if (ZoomRowFrom(y) >= y) return false;
  for (int y = 0; y <= 159; ++y)
    if (ZoomRowFrom(y) < y || ZoomRowFrom(y) > 159) return false;
  return true;
}
static_assert(ZoomInPlace());

// Columns 0..638 as runs of neighbouring source columns, each one copy.
struct ZoomRun {
  int to, from, count;
};

std::vector<ZoomRun> ZoomRuns() {
  std::vector<ZoomRun> runs;
  for (int x = 0; x < 639; ++x) {
    if (!runs.empty() && ZoomColumnFrom(x) == runs.back().from + runs.back().count)
      ++runs.back().count;
    else
      runs.push_back({x, ZoomColumnFrom(x), 1});
  }
  return runs;
}

}  // namespace

void ScopeRenderer::Zoom() {
  // (6, 3)-(633, 316) of the picture stretched onto (0, 0)-(639, 319), nearest pixel; the
  // last column and row keep what they had. Picture row y is buffer row 319 - y.
  static const std::vector<ZoomRun> runs = ZoomRuns();
  auto zoomRow = [this](int y) {
    const int from = ZoomRowFrom(y);
    std::uint8_t* target = Buffer() + (kHeight - 1 - y) * kRowBytes;
    const std::uint8_t* source = Buffer() + (kHeight - 1 - from) * kRowBytes;
    if (from == y) {
      std::memcpy(zoomRow_.data(), source, kRowBytes);
      source = zoomRow_.data();
    }
    for (const ZoomRun& run : runs)
      std::memcpy(target + 3 * run.to, source + 3 * run.from, static_cast<size_t>(3 * run.count));
  };
  for (int y = 318; y >= 160; --y) zoomRow(y);
  for (int y = 0; y <= 159; ++y) zoomRow(y);
  SettleVectorRegisters();
}

void ScopeRenderer::DrawTrace(ScopeStyle style, int channel, const Samples& data) {
  SettleVectorRegisters();
  toBuffer_ = true;
  const ScopeStyleTraits& traits = Traits(style);
  switch (traits.Trace) {
    case ScopeTrace::Columns:
    case ScopeTrace::Abstract:
    case ScopeTrace::Faceted:
    case ScopeTrace::Laser:
    case ScopeTrace::Flame:
      DrawLinear(traits.Trace, channel, data);
      break;
    case ScopeTrace::Radial:
      DrawRadial(traits.Tinted, channel, data);
      break;
    case ScopeTrace::Hearts:
      DrawHearts(channel, data);
      break;
    case ScopeTrace::Lissajous:
      DrawLissajous(channel, data);
      break;
    case ScopeTrace::Star:
      DrawStar(channel, data);
      break;
  }
}

void ScopeRenderer::DrawLinear(ScopeTrace trace, int c, const Samples& data) {
  auto setColour = [this](std::uint32_t colour) {
    colour_ = colour;
    pixel_ = ToPixel(colour);
  };
  switch (trace) {
    case ScopeTrace::Columns:
      pen_ = {0, LinearY(c, Max(data, c, 0))};
      for (int i = 0; i < kColumns; ++i) {
        LineTo({i, LinearY(c, Max(data, c, i))});
        LineTo({i, LinearY(c, Min(data, c, i))});
      }
      break;
    case ScopeTrace::Abstract:
      width_ = 2;
      for (int pass = 0; pass < 2; ++pass) {
        auto value = [&](int i) { return pass == 0 ? Max(data, c, i) : Min(data, c, i); };
        setColour(RandomLinearColour());
        pen_ = {0, LinearY(c, value(0))};
        for (int i = 0; i < kColumns; ++i)
          if (Random(256) == value(i)) LineTo({i, LinearY(c, value(i))});
        LineTo({639, LinearY(c, value(639))});
      }
      break;
    case ScopeTrace::Faceted:
      width_ = 2;
      setColour(RandomLinearColour());
      for (int i = 0; i < kColumns; ++i)
        if (Random(256) == Max(data, c, i) && !Silent(Max(data, c, i)))
          LineTo({i, LinearY(c, Max(data, c, i))});
      LineTo({639, LinearY(c, Max(data, c, 639))});
      setColour(RandomLinearColour());
      pen_ = {0, LinearY(c, Min(data, c, 0))};
      for (int i = 0; i < kColumns; ++i)
        if (Random(256) == Min(data, c, i) && !Silent(Max(data, c, i)))
          LineTo({i, LinearY(c, Min(data, c, i))});
      break;
    case ScopeTrace::Laser: {
      const QPoint centre{kCX, kCY};
      for (int pass = 0; pass < 2; ++pass) {
        setColour(RandomLinearColour());
        QPoint previous = centre;
        for (int i = 0; i < kColumns; ++i) {
          const int v = pass == 0 ? Max(data, c, i) : Min(data, c, i);
          const int quarter = v / 4;
          if (Random(31) != quarter && Random(31) + 33 != quarter) continue;
          const QPoint own{i, LinearY(c, v)};
          width_ = 1;
          pen_ = centre;
          LineTo(own);
          width_ = 2;
          pen_ = previous;
          // The minima's thick line runs to the column's maximum; the thin ray and the next
          // start are at the minimum.
          LineTo(pass == 0 ? own : QPoint{i, LinearY(c, Max(data, c, i))});
          previous = own;
        }
      }
      break;
    }
    default:  // the flame
      setColour(kFlame);
      pen_ = {0, LinearY(c, Max(data, c, 0))};
      for (int i = 0; i < kColumns; ++i) {
        if (Silent(Max(data, c, i)) || Silent(Min(data, c, i))) {
          pen_ = {i, LinearY(c, Min(data, c, i))};
        } else {
          LineTo({i, LinearY(c, Max(data, c, i))});
          LineTo({i, LinearY(c, Min(data, c, i))});
        }
      }
      break;
  }
}

void ScopeRenderer::StepColourPhase(int& phase, bool& falling) const {
  if (falling) {
    if (phase > 0)
      phase -= 4;
    else
      falling = false;
  } else {
    if (phase < 156)
      phase += 4;
    else
      falling = true;
  }
}

void ScopeRenderer::AgeTint(int c) {
  ScopeCarriedState& carried = state_.Carried;
  const auto k = static_cast<size_t>(c);
  if (carried.TintAge[k] > carried.TintLife[k] || carried.ChannelTint[k] == 0) {
    carried.TintAge[k] = 0;
    carried.ChannelTint[k] = kTints[Random(6)];
    carried.TintLife[k] = 3 + Random(3);
  } else {
    ++carried.TintAge[k];
  }
}

void ScopeRenderer::BottomLine() {
  colour_ = kBlack;
  pixel_ = ToPixel(kBlack);
  pen_ = {0, 319};
  LineTo({639, 319});
}

void ScopeRenderer::DrawRadial(bool tinted, int c, const Samples& data) {
  StepColourPhase(state_.ColourPhase, state_.ColourFalling);
  if (tinted) AgeTint(c);
  const std::uint32_t tint = state_.Carried.ChannelTint[static_cast<size_t>(c)];
  pen_ = RadialPoint(c, 639, Min(data, c, 639));
  int g = state_.ColourPhase;
  bool falling = state_.ColourFalling;
  for (int i = 0; i < kColumns; ++i) {
    StepColourPhase(g, falling);
    if (tinted) {
      std::uint32_t colour = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t part = tint >> shift & 0xFF;
        if (part != 0) colour |= (part + static_cast<std::uint32_t>(g)) << shift;
      }
      colour_ = colour;
    } else {
      colour_ = Bgr(255, g + 99, 0);
    }
    pixel_ = ToPixel(colour_);
    LineTo(RadialPoint(c, i, Max(data, c, i)));
    LineTo(RadialPoint(c, i, Min(data, c, i)));
  }
  BottomLine();
}

void ScopeRenderer::StepFigurePhase() {
  ScopeCarriedState& carried = state_.Carried;
  if (!carried.FigureRising) {
    if (carried.FigurePhase > 0)
      carried.FigurePhase -= 2;
    else
      carried.FigureRising = true;
  } else {
    if (carried.FigurePhase < 160)
      carried.FigurePhase += 2;
    else
      carried.FigureRising = false;
  }
}

void ScopeRenderer::DrawHearts(int c, const Samples& data) {
  StepFigurePhase();
  const int shift = c == 0 ? -state_.Carried.FigurePhase : state_.Carried.FigurePhase;
  // Column j of the curve (j = -2..641) is kept at index j + 2.
  auto point = [this, shift](int j, int scale) {
    const auto k = static_cast<size_t>(j + 2);
    return QPoint{kCX + shift + Round(scale * heartX_[k]), kCY + Round(scale * heartY_[k])};
  };
  colour_ = kFlame;
  pixel_ = ToPixel(kFlame);
  for (int i = 0; i < kColumns; ++i) {
    const int high = Max(data, c, i), low = Min(data, c, i);
    if (InUpperQuarter(high) && InUpperQuarter(low)) {
      pen_ = point(i, 24);
      LineTo(point(i, high / 32 + 20));
      LineTo(point(i, low / 32 + 20));
    } else {
      for (const int scale : {high / 32 + 20, low / 32 + 20}) {
        pen_ = point(i - 2, 24);
        LineTo(point(i, scale));
        LineTo(point(i + 2, 24));
      }
    }
  }
  BottomLine();
}

void ScopeRenderer::StepLissajous() {
  bool& rising = state_.Carried.FigureRising;
  if (rising) {
    if (state_.LissajousRatio >= 8) {
      rising = false;
      state_.LissajousSine = !state_.LissajousSine;
      state_.LissajousMirror = -state_.LissajousMirror;
    } else {
      state_.LissajousRatio += 0.0025;
    }
  } else {
    if (state_.LissajousRatio <= 1) {
      rising = true;
      state_.LissajousSine = !state_.LissajousSine;
    } else {
      state_.LissajousRatio -= 0.0025;
    }
  }
}

void ScopeRenderer::DrawLissajous(int c, const Samples& data) {
  StepLissajous();
  const double k = state_.LissajousRatio;
  const bool sine = state_.LissajousSine;
  const int mirror = c == 0 ? 1 : state_.LissajousMirror;
  const int ySign = c == 0 ? 1 : -1;
  // The vertical part changes with the ratio: once per channel for every column it may use.
  std::array<double, kColumns + 4> ly{};
  for (int j = -2; j < kColumns + 2; ++j) {
    const double t = j / kFigureColumnsPerRadian;
    ly[static_cast<size_t>(j + 2)] = 5.5 * (sine ? std::sin(k * t) : std::cos(k * t));
  }
  auto point = [&](int j, int scale) {
    const auto n = static_cast<size_t>(j + 2);
    return QPoint{kCX + mirror * Round(scale * lissajousX_[n]), kCY + ySign * Round(scale * ly[n])};
  };
  colour_ = kFlame;
  pixel_ = ToPixel(kFlame);
  for (int i = 0; i < kColumns; ++i) {
    const int high = Max(data, c, i), low = Min(data, c, i);
    if (InUpperQuarter(high) && InUpperQuarter(low)) {
      pen_ = point(i, 24);
      LineTo(point(i, high / 32 + 20));
      LineTo(point(i, low / 32 + 20));
    } else if (high != 126 && high != 127 && low != 126 && low != 127) {
      for (const int scale : {high / 32 + 20, low / 32 + 20}) {
        pen_ = point(i - 2, 24);
        LineTo(point(i, scale));
        LineTo(point(i + 2, 24));
      }
    }
  }
  BottomLine();
}

void ScopeRenderer::Beam(QPoint tip, int fallOff) {
  colour_ = kWhite;
  pixel_ = ToPixel(kWhite);
  const QPoint start = pen_;
  const QPoint delta = tip - start;
  const int n = static_cast<int>(std::hypot(delta.x(), delta.y()) / 12);
  const int fallRed = fallOff + 4, fallGreen = 2 * fallOff + 8, fallBlue = 4 * fallOff + 16;
  for (int k = 1; k <= n; ++k) {
    if (k < n / 2) {
      width_ = 1;
    } else if (n > 16) {
      width_ = 4;
      colour_ = kWhite;
    } else if (n > 8) {
      width_ = 2;
    }
    pixel_ = ToPixel(colour_);
    LineTo({start.x() + delta.x() * k / n, start.y() + delta.y() * k / n});
    const int r = std::max(0, static_cast<int>(colour_ & 0xFF) - fallRed);
    const int g = std::max(0, static_cast<int>(colour_ >> 8 & 0xFF) - fallGreen);
    const int b = std::max(0, static_cast<int>(colour_ >> 16 & 0xFF) - fallBlue);
    colour_ = Bgr(r, g, b);
    pixel_ = ToPixel(colour_);
  }
  LineTo(tip);
}

void ScopeRenderer::DrawStar(int c, const Samples& data) {
  width_ = 1;
  const int fallOff = Random(4);
  ScopeCarriedState& carried = state_.Carried;
  if (c == 0) {
    carried.StarAngle = carried.StarAngle >= 71 ? 0 : carried.StarAngle + 1;
    colour_ = kWhite;
    pixel_ = ToPixel(kWhite);
    const int s = carried.StarAngle;
    auto corner = [](int degrees) {
      const double a = degrees * kDegree;
      return QPoint{kCX + Round(64 * std::cos(a)), kCY + Round(64 * std::sin(a))};
    };
    pen_ = corner(s);
    for (const int degrees : {s + 144, s - 72, s + 72, s + 216, s}) LineTo(corner(degrees));
  }
  auto at = [](double angle, double length) {
    return QPoint{kCX + Round(length * std::cos(angle)), kCY + Round(length * std::sin(angle))};
  };
  for (int p = 0; p <= 600; p += 40) {
    const int column = carried.StarAngle + p + 20 * c;
    const double a = column / kFigureColumnsPerRadian;
    const double a1 = (column - 20) / kFigureColumnsPerRadian;
    const double a2 = (column + 20) / kFigureColumnsPerRadian;
    int v = Max(data, c, p) / 2;
    if (v < 64) v = 128 - v;
    const QPoint tip = at(a, 9 * v - 512);
    pen_ = at(a1, 64);
    Beam(tip, fallOff);
    pen_ = at(a2, 64);
    Beam(tip, fallOff);
  }
  BottomLine();
}

// ---- the pixel buffer ----

void ScopeRenderer::BufferToImage() {
  // Two pixels at a time in each half of a 16-byte group: the six bytes of a pair, loaded as
  // eight, spread into two 32-bit pixels (blue, green, red, opaque in memory, as the
  // little-endian picture wants them). The last pair of a row reads two bytes past it, into
  // the next row or the buffer's padding.
  using Pairs = std::uint64_t __attribute__((vector_size(16)));
  std::uint8_t* const bits = image_.bits();
  const qsizetype stride = image_.bytesPerLine();
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* target = bits + y * stride;
    const std::uint8_t* source = Buffer() + (kHeight - 1 - y) * kRowBytes;
    for (int x = 0; x < kWidth; x += 4) {
      std::uint64_t low, high;
      std::memcpy(&low, source + 3 * x, sizeof low);
      std::memcpy(&high, source + 3 * x + 6, sizeof high);
      Pairs pairs = {low, high};
      pairs = (pairs & 0xFFFFFFu) | (pairs << 8 & 0xFFFFFF00000000u) | 0xFF000000FF000000u;
      std::memcpy(target + 4 * x, &pairs, sizeof pairs);
    }
  }
}

namespace {

// Source pixels 1..638 are bytes 3..1916 of a row; the last group has 10 of them.
constexpr int kSparkFirst = 3, kSparkEnd = 3 * 639;
constexpr int kSparkLastGroup = kSparkFirst + kGroup * ((kSparkEnd - kSparkFirst - 1) / kGroup);

// Lanes whose value lies in low..low + 63.
inline __attribute__((always_inline)) Bytes Within(Bytes v, std::uint8_t low) {
  return (Bytes)(((v - low) & 0xC0) == 0);
}

// The sparks' thresholds 0..63, drawn ahead five to a draw from the source: a loud picture
// wants tens of thousands a frame. A group's wanted lanes take the next ones in lane order; the
// other lanes get copies, which decide nothing (their values lie outside the random span).
// draw() gives 30 random bits.
class SparkThresholds {
 public:
  template <typename Draw>
  inline __attribute__((always_inline)) Bytes Take(Bytes need, Draw& draw) {
    // Lane j takes threshold number (wanted lanes before j), counted by prefix sums.
    const Bytes wanted = need & 1;
    Bytes upTo = wanted + ShiftLanesUp<1>(wanted);
    upTo += ShiftLanesUp<2>(upTo);
    upTo += ShiftLanesUp<4>(upTo);
    upTo += ShiftLanesUp<8>(upTo);
    if (end_ - next_ < kGroup) Refill(draw);
    const Bytes thresholds = PickLanes(Load(pool_ + next_), upTo - wanted);
    next_ += upTo[kGroup - 1];
    return thresholds;
  }

 private:
  template <typename Draw>
  inline __attribute__((always_inline)) void Refill(Draw& draw) {
    // Fewer than a group are left: they move to the front (one group load, then the store).
    Store(pool_, Load(pool_ + next_));
    end_ -= next_;
    next_ = 0;
    while (end_ + 5 <= kPool) {
      std::uint32_t drawn = draw();
      for (int k = 0; k < 5; ++k, drawn >>= 6) pool_[end_++] = static_cast<std::uint8_t>(drawn & 63);
    }
  }

  static constexpr int kPool = 64;
  std::uint8_t pool_[kPool + kGroup] = {};
  int next_ = 0, end_ = 0;
};

// Which lanes of the source row s saturate, into saturated (its bytes 3..1916); lastLanes are
// the lanes of the last group that lie within the row.
template <typename Draw>
inline __attribute__((always_inline)) void SparkLanes(const std::uint8_t* s, std::uint8_t* saturated, Bytes lastLanes,
                                                      SparkThresholds& thresholds, Draw& draw) {
  Bytes brightBefore{};  // the previous group's bright blues
  for (int o = kSparkFirst; o < kSparkEnd; o += kGroup) {
    const ChannelLanes& lanes = kLanes[o % 3];
    // In a green lane the pixel's blue is one byte back; in a red lane its green is one back
    // and its blue two.
    const Bytes back1 = Load(s + o - 1), back2 = Load(s + o - 2);
    if (LaneBits(back1) == 0) {
      // No blue nor green of 128 or more: nothing needs a threshold, and only a red lane
      // whose blue lies in the group before can saturate.
      Store(saturated + o, OneLaneOn(brightBefore, Bytes{}));
      brightBefore = Bytes{};
      continue;
    }
    Bytes need = (lanes.green & Within(back1, 128)) | (lanes.red & (Bytes)(back2 < 192) & Within(back1, 176));
    if (o == kSparkLastGroup) need &= lastLanes;
    const Bytes threshold = thresholds.Take(need, draw);
    // A bright blue (green lanes) saturates the pixel's green and red; the red lanes learn
    // of it one lane on. A bright green (red lanes) saturates red.
    const Bytes brightBlue = lanes.green & (Bytes)(back1 >= 128 + threshold);
    const Bytes brightGreen = lanes.red & (Bytes)(back1 >= 176 + threshold);
    const Bytes brightBlueOnRed = OneLaneOn(brightBefore, brightBlue);
    Store(saturated + o, brightBlue | brightBlueOnRed | brightGreen);
    brightBefore = brightBlue;
  }
}

}  // namespace

// pshufb places the sparks' thresholds in their lanes; without it, the same shuffle is lane by
// lane and the frame takes some 0.2 ms longer. Defined before Filter, its caller: Clang makes
// a function multiversioned only where no call to it came before.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target_clones("ssse3", "default")))
#endif
void ScopeRenderer::Sparks() {
  // Each source pixel's blue is compared with 128 + Random(64) and, when dim, its green with
  // 176 + Random(64). Only values within the random span need a threshold (a green that
  // turns out not to matter draws one all the same, which changes no chance); the others are
  // decided by their value alone. A row goes in two passes: which lanes of each source pixel
  // saturate, and the targets' update.
  std::uint8_t* const buffer = Buffer();
  std::uint8_t* const saturated = saturated_.data() + kPadding;
  Bytes lastLanes{};
  for (int j = 0; j < kSparkEnd - kSparkLastGroup; ++j) lastLanes[j] = 0xFF;
  SparkThresholds thresholds;
  auto draw = [this] { return static_cast<std::uint32_t>(Random(1 << 30)); };
  for (int y = 0; y <= 318; ++y) {
    const std::uint8_t* s = At(buffer, 0, y);
    std::uint8_t* target = At(buffer, 0, y + 1);
    SparkLanes(s, saturated, lastLanes, thresholds, draw);
    // Target t takes from source t - 1, then t + 1: blue averages, green and red average or
    // saturate.
    MapRow(target, kInnerFirst, kInnerLast, [s, saturated](Bytes t, int o, const ChannelLanes&) {
      const Bytes u = Average(t, Load(s + o - 3)) | Load(saturated + o - 3);
      return Average(u, Load(s + o + 3)) | Load(saturated + o + 3);
    });
    auto from = [&](int t, int x) {
      for (int ch = 0; ch < 3; ++ch)
        target[3 * t + ch] = Avg(target[3 * t + ch], s[3 * x + ch]) | saturated[3 * x + ch];
    };
    from(0, 1);
    from(1, 2);
    from(638, 637);
    from(639, 638);
  }
}

void ScopeRenderer::Filter(ScopeStyle style) {
  SettleVectorRegisters();
  std::uint8_t* buffer = Buffer();
  switch (Traits(style).Filter) {
    case ScopeFilter::None:
      break;
    case ScopeFilter::Glow:
      Glow(buffer);
      break;
    case ScopeFilter::BandFlames:
      BandFlames(buffer);
      break;
    case ScopeFilter::NarrowFlames:
      RisingFlames(buffer, 100, 539);
      break;
    case ScopeFilter::WideFlames:
      RisingFlames(buffer, 1, 638);
      break;
    case ScopeFilter::Smoke:
      RisingSmoke(buffer);
      break;
    case ScopeFilter::BurningCross:
      Cross<false>(buffer, turned_.data());
      break;
    case ScopeFilter::SmokyCross:
      Cross<true>(buffer, turned_.data());
      break;
    case ScopeFilter::Sparks:
      Sparks();
      break;
  }
}

void ScopeRenderer::Fade(ScopeStyle style) {
  auto renew = [this](int& amount, int& period, int& age, int base, int spread) {
    if (age > period) {
      age = 0;
      amount = base + Random(spread);
      period = 7 + Random(7);
    } else {
      ++age;
    }
  };
  ScopeRendererState& s = state_;
  const ScopeFade fade = Traits(style).Fade;
  if (fade == ScopeFade::None) return;
  if (fade == ScopeFade::Halves) {
    renew(s.FadeLow, s.FadeLowPeriod, s.FadeLowAge, 14, 14);
    renew(s.FadeHigh, s.FadeHighPeriod, s.FadeHighAge, 14, 14);
    // The two halves meet in byte 307 199, which both fades take.
    SubtractSaturated(Buffer(), kBufferBytes / 2, s.FadeLow);
    SubtractSaturated(Buffer() + kBufferBytes / 2 - 1, kBufferBytes / 2 + 1, s.FadeHigh);
    return;
  }
  const bool slow = fade == ScopeFade::Slow;
  renew(s.FadeAmount, s.FadePeriod, s.FadeAge, slow ? 3 : 7, slow ? 6 : 14);
  SubtractSaturated(Buffer(), kBufferBytes, s.FadeAmount);
}

QString ScopeCaption(ScopeStyle style) {
  const ScopeStyleTraits& traits = Traits(style);
  const char* family = traits.Family == ScopeFamily::Radial    ? "радиальный "
                       : traits.Family == ScopeFamily::Figured ? "фигурный "
                                                               : "линейный ";
  return QStringLiteral("Осциллограф ") + QString::fromUtf8(family) +
         QString::fromUtf8(traits.Variant);
}

}  // namespace PLITKON_SCOPE_PATHS
}  // namespace plitkon
