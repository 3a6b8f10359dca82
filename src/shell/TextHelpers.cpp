/*
 * Turns byte counts, captions, up-times and file drops into the texts and values the windows use.
 * The size formatters build on one another: FormatSizeWithBytes calls FormatSize, which hands
 * counts below 1024 to FormatBytes, and whole numbers end in FormatThousands. Row metrics are
 * computed from the font, and the height is stored on the view itself, so SetListItemHeight has to
 * run before ListItemHeight can report it.
 */
#include "shell/TextHelpers.h"

#include "platform/HostFacts.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLocale>
#include <QMimeData>
#include <QRegularExpression>
#include <QTime>
#include <QUrl>
#include <QWidget>

#include <cmath>

namespace {

constexpr qint64 kKilo = 1024;
constexpr qint64 kMega = 1024 * kKilo;
constexpr qint64 kGiga = 1024 * kMega;
constexpr const char* kItemHeightProperty = "itemHeight";

// At most two decimals, trailing zeros and a bare decimal separator dropped.
QString twoDecimals(double value) {
  const QLocale locale;
  QString text = locale.toString(value, 'f', 2);
  const QString point = locale.decimalPoint();
  // Without a separator there is no fraction to trim, and the loop below would eat zeros of the
  // whole part, turning "10" into "1".
  if (!text.contains(point))
    return text;
  const QString zero = locale.zeroDigit();
  // The separator stops this loop at the latest: "10,00" becomes "10," here and "10" below, while
  // "1,50" becomes "1,5".
  while (text.endsWith(zero))
    text.chop(zero.size());
  if (text.endsWith(point))
    text.chop(point.size());
  return text;
}

}  // namespace

QString FormatThousands(qint64 number) {
  return QLocale().toString(number);
}

QString FormatBytes(qint64 count) {
  return FormatThousands(count) + QStringLiteral(" Б");
}

QString FormatMegabytes(qint64 count) {
  return FormatThousands(count / kMega) + QStringLiteral(" МБ");
}

QString FormatSize(qint64 count) {
  // The unit is chosen from the exact count, before rounding: 1048575 is still below kMega and
  // shows as 1024 КБ. Negative counts fall through to plain bytes.
  if (count >= kGiga)
    return twoDecimals(static_cast<double>(count) / kGiga) + QStringLiteral(" ГБ");
  if (count >= kMega)
    return twoDecimals(static_cast<double>(count) / kMega) + QStringLiteral(" МБ");
  if (count >= kKilo)
    return twoDecimals(static_cast<double>(count) / kKilo) + QStringLiteral(" КБ");
  return FormatBytes(count);
}

QString FormatSizeWithBytes(qint64 count) {
  if (count < kKilo)
    return FormatSize(count);
  return FormatSize(count) + QStringLiteral(" (") + FormatThousands(count) + u')';
}

QString OccupiedText(qint64 count) {
  return QStringLiteral("Занято: ") + FormatSizeWithBytes(count);
}

QString ShortenText(const QString& text, int maximum) {
  if (text.size() <= maximum)
    return text;
  // A maximum of 10 keeps 7 characters and adds the dots. The lower bound of 0 matters because
  // QString::left returns the whole string for a negative length.
  return text.left(std::max(0, maximum - 3)) + QStringLiteral("...");
}

ListItemMetrics ListItemMetricsFor(int textHeight, int tag) {
  const double factor = tag == 1 ? 1.25 : tag == 2 ? 1.5 : 1.0;
  // Rounded half to even, as the row heights were always computed.
  const int itemHeight = static_cast<int>(std::nearbyint(textHeight * factor));
  // An odd remainder leaves the extra pixel below the text: height 17 with tag 2 gives 25.5,
  // rounded to 26, and an offset of 9 / 2 = 4.
  return {itemHeight, (itemHeight - textHeight) / 2};
}

int SetListItemHeight(QAbstractItemView* list, int tag) {
  if (!list)
    return 0;
  const ListItemMetrics metrics = ListItemMetricsFor(QFontMetrics(list->font()).height(), tag);
  // Stored before the layout pass, so that a delegate asked for sizes during it reads the new
  // height. A later font change needs another call.
  list->setProperty(kItemHeightProperty, metrics.itemHeight);
  list->doItemsLayout();
  return metrics.textOffset;
}

int ListItemHeight(const QAbstractItemView* list) {
  return list ? list->property(kItemHeightProperty).toInt() : 0;
}

QString UptimeTextFor(qint64 milliseconds) {
  constexpr qint64 kDay = 86400000;
  milliseconds = std::max<qint64>(0, milliseconds);
  const QLocale locale;
  // A span of time has no time zone; the locale's long format may ask for one ("t").
  static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
  const QString format = locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
  // QTime wraps at midnight, so whole days are counted apart: 90000000 ms is 1 day and 3600000 ms,
  // that is 01:00:00. The remainder stays below kDay and fits an int.
  const QTime rest = QTime(0, 0).addMSecs(static_cast<int>(milliseconds % kDay));
  return QString::number(milliseconds / kDay) + u' ' + locale.toString(rest, format);
}

QString UptimeText() {
  return UptimeTextFor(MillisecondsSinceBoot());
}

void AppendHintLine(QWidget* button, const QString& text) {
  if (button)
    button->setToolTip(button->toolTip() + u'\n' + text);
}

void AppendSoundHint(QWidget* button) {
  AppendHintLine(button, QStringLiteral("Звук"));
}

QString DroppedFileName(const QMimeData* data) {
  if (!data || !data->hasUrls())
    return {};
  const QList<QUrl> urls = data->urls();
  for (const QUrl& url : urls) {
    if (url.isLocalFile())
      return url.toLocalFile();
  }
  return {};
}

QString DroppedFileName(const QDropEvent* event, QPoint* point) {
  if (!event)
    return {};
  // Written before the data is looked at, so the caller gets the position even when the drop holds
  // no local file.
  if (point)
    *point = event->position().toPoint();
  return DroppedFileName(event->mimeData());
}
