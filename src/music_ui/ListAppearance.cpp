/*
 * Looks up colour schemes in two constant tables and does the small sums behind the playlist
 * window: columns, bar level and clock text. The lookups replace a number outside their table
 * before indexing and return references into static data, which stay valid for the whole run. The
 * functions share no changing state, so they can be called in any order.
 */
#include "music_ui/ListAppearance.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Scheme n is row n - 1, so the order of the rows is their numbering. Colours are 0x00BBGGRR:
// 0x7B3C18 is red 0x18, green 0x3C, blue 0x7B.
constexpr std::array<ListScheme, kListSchemeCount> kListSchemes{{
    {0xFFFFFF, 0x000000, 0x404040, 1, std::nullopt},
    {0x7B3C18, 0xFFFFFF, 0xFFC09C, 2, 19},
    {0x800000, 0xFFFF00, 0x00FFFF, 3, std::nullopt},
    {0x000000, 0xFFFF00, 0x00FFFF, 2, std::nullopt},
    {0x000000, 0x00FF00, 0x00FFFF, 0, 35},
    {0x4A3839, 0xFFFFFF, 0xC0C0C0, 8, 139},
    {0x000000, 0xFFFFFF, 0xC0C0C0, 1, std::nullopt},
    {0x000A37, 0xDCE6FF, 0x919BC8, 4, std::nullopt},
    {0x200020, 0xFFDFFF, 0xC080C0, 5, std::nullopt},
    {0x200040, 0xF7EFFF, 0xC000FF, 6, std::nullopt},
    {0x736952, 0xFFFFFF, 0xC0C0C0, 7, std::nullopt},
    {0xC0FFFF, 0x000080, 0x0000FF, 8, std::nullopt},
    {0x00FFFF, 0x0000FF, 0x008000, 8, 25},
    {0xD6D3D6, 0x603010, 0x103060, 10, 19},
    {0xE7DFE7, 0x000000, 0x000080, 11, 19},
    {0xFFFFFF, 0x000000, 0x0000C0, 10, 25},
    {0x000040, 0xC0C0FF, 0x0000FF, 12, 139},
    {0xE9E9E9, 0x000000, 0x5C5C5C, 10, 19},
}};

constexpr std::array<IndicatorScheme, kIndicatorSchemeCount> kIndicatorSchemes{{
    {std::nullopt, std::nullopt, 0},
    {0x808080, 0xFFFFFF, 1},
    {0xC08000, 0xFFFF00, 1},
    {0xFF0000, 0xFFFF00, 1},
    {0x37416E, 0xC8D2FF, 1},
    {0x800080, 0xFF80FF, 1},
    {0x400080, 0xC000FF, 1},
    {0x3A3829, 0xE6D2A4, 1},
    {0x0000FF, 0x00FFFF, 1},
    {0x8C4900, 0xF7AA21, 1},
    {std::nullopt, std::nullopt, 2},
    {0x0000FF, 0x8080FF, 1},
    {0x0000FF, 0x000080, 1},
}};

}  // namespace

const ListScheme& ListSchemeAt(int n) {
  if (n < 1 || n > kListSchemeCount)
    n = 2;
  return kListSchemes[static_cast<size_t>(n - 1)];
}

const IndicatorScheme& IndicatorSchemeAt(int n) {
  if (n < 0 || n >= kIndicatorSchemeCount)
    n = 2;
  return kIndicatorSchemes[static_cast<size_t>(n)];
}

int AutoColumns(int count, int clientHeight, int lineHeight) {
  // Only whole lines count as rows: 100 pixels with 15-pixel lines give 6 rows, and 20 entries
  // then need (20 + 5) / 6 = 4 columns.
  const int rows = lineHeight > 0 ? std::max(1, clientHeight / lineHeight) : 1;
  return std::max(1, (std::max(0, count) + rows - 1) / rows);
}

int ChannelLevel(std::uint8_t maximum, std::uint8_t minimum) {
  // The larger swing from the middle value 128 counts: maximum 160 and minimum 100 give 32 and 28,
  // so a is 32 and the level sqrt(0.25) * 128 = 64.
  const int a = std::max(std::abs(int(maximum) - 128), std::abs(int(minimum) - 128));
  return static_cast<int>(std::sqrt(a / 128.0) * 128.0);
}

QString ClockText(qint64 milliseconds) {
  constexpr qint64 kDay = 86400000;
  // QTime wraps round at midnight, so a span of a day or more stops at the last millisecond of the
  // day; the limit also makes the cast to int below lossless.
  milliseconds = std::clamp<qint64>(milliseconds, 0, kDay - 1);
  const QLocale locale;
  // A span of time has no time zone, and a twelve-hour clock would call 0:03:25 "12:03:25 AM".
  static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
  static const QRegularExpression meridiem(QStringLiteral("\\s*\\b[aA][pP]?\\b\\s*"));
  QString format = locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
  // Hours unpadded, as the clock of a span reads ("0:03:25").
  format.replace(QStringLiteral("HH"), QStringLiteral("H")).replace(QStringLiteral("hh"), QStringLiteral("h"));
  // An "h:mm:ss AP" format ends as "H:mm:ss", whose hour runs from 0 to 23.
  if (format.contains(meridiem)) {
    format.remove(meridiem);
    format.replace(u'h', u'H');
  }
  return locale.toString(QTime(0, 0).addMSecs(static_cast<int>(milliseconds)), format.trimmed());
}
