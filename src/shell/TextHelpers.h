#pragma once
// Texts shared by the windows: sizes and counts in the user's locale (QLocale()), shortened
// captions, list row metrics, the up-time, tool-button hints and the first file of a drop.
#include <QString>

class QAbstractItemView;
class QDropEvent;
class QFont;
class QMimeData;
class QPoint;
class QWidget;

// A text written in the source, Russian included: the sources are UTF-8.
inline QString S(const char* text) { return QString::fromUtf8(text); }

// A whole number with the locale's group separators ("1 536" in Russian).
QString FormatThousands(qint64 number);
// FormatThousands + " Б".
QString FormatBytes(qint64 count);
// Whole mebibytes (integer division) with group separators + " МБ".
QString FormatMegabytes(qint64 count);
// The count in ГБ, МБ or КБ (from 1024^3, 1024^2, 1024 on) with group separators and at most
// two decimals, trailing zeros dropped ("1,5 КБ"); below 1024 FormatBytes.
QString FormatSize(qint64 count);
// FormatSize, and from 1024 on " (" + FormatThousands(count) + ")".
QString FormatSizeWithBytes(qint64 count);
// "Занято: " + FormatSizeWithBytes.
QString OccupiedText(qint64 count);

// A text longer than maximum becomes its first (maximum - 3) characters and "..."; a shorter
// or equal one stays. A maximum below 3 keeps no characters of the text.
QString ShortenText(const QString& text, int maximum);

struct ListItemMetrics {
  int itemHeight = 0;  // height of a list row
  int textOffset = 0;  // where the text starts below the row's top
};
// Row metrics for a text height h: the row is h, h x 1.25 (tag 1) or h x 1.5 (tag 2), rounded
// half to even; the text sits (row - h) / 2 below the row's top.
ListItemMetrics ListItemMetricsFor(int textHeight, int tag);
// Applies the metrics of the list's font and tag to the list: the row height is kept on the
// view as its "itemHeight" property (ListItemHeight) for its row delegate, and the rows are
// laid out again. Returns the text offset.
int SetListItemHeight(QAbstractItemView* list, int tag);
// The row height SetListItemHeight kept on the view; 0 before it ran.
int ListItemHeight(const QAbstractItemView* list);

// The time since boot: whole days, a blank and the rest as a time of day in the locale's long
// time format without a time zone ("1 01:00:00").
QString UptimeText();
QString UptimeTextFor(qint64 milliseconds);

// Adds a line to a widget's tool tip.
void AppendHintLine(QWidget* button, const QString& text);
// Adds the line "Звук".
void AppendSoundHint(QWidget* button);

// The local path of the first file of a drop, or empty when it holds none; the drop's position
// goes to point when one is asked for.
QString DroppedFileName(const QMimeData* data);
QString DroppedFileName(const QDropEvent* event, QPoint* point = nullptr);
