#pragma once
// The looks of the playlist window that are plain data and arithmetic: the colour schemes of
// the list and of its level indicator, the number of columns that shows every entry, the level
// a peak shows, and times as the status bar writes them.
#include <QColor>
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <optional>

#include "components/JOVIndicator.h"

// Colours are kept in the settings as Windows colour values, 0x00BBGGRR.
inline QColor ColorFromBgr(quint32 bgr) { return TJOVIndicator::FromWindowsColor(bgr); }
inline quint32 BgrFromColor(const QColor& color) { return TJOVIndicator::ToWindowsColor(color); }

// One of the 18 colour schemes of the list (numbered 1..18).
struct ListScheme {
  quint32 background;
  quint32 text;
  quint32 numbers;
  int indicatorScheme;
  std::optional<int> indicatorWidth;  // the indicator panel's width, or none to keep it
};
inline constexpr int kListSchemeCount = 18;
// Scheme n (1..18); n out of range gives scheme 2, the first start's colours.
const ListScheme& ListSchemeAt(int n);

// One of the 13 indicator schemes (0..12): colours with look 1, or (0 and 10) a look alone.
struct IndicatorScheme {
  std::optional<quint32> beginColor;  // none: the colours are kept
  std::optional<quint32> endColor;
  int modification;
};
inline constexpr int kIndicatorSchemeCount = 13;
// Scheme n (0..12); n out of range gives scheme 2.
const IndicatorScheme& IndicatorSchemeAt(int n);
// Clicks on the indicator cycle through schemes 0..11.
inline constexpr int kIndicatorCycle = 12;

// The fewest columns in which count entries of lineHeight pixels all show in a list of
// clientHeight pixels (a list shorter than one line counts one row); at least 1.
int AutoColumns(int count, int clientHeight, int lineHeight);

// The bar level 0..128 of one channel's maximum and minimum (128 is silence): the square root
// lifts quiet passages, so a quarter of full scale shows half height.
int ChannelLevel(std::uint8_t maximum, std::uint8_t minimum);

// A span of milliseconds as a time of day in the locale's long time format ("0:03:25").
QString ClockText(qint64 milliseconds);
