#pragma once
// How the playlist window looks: the list's colours (one at a time or a whole colour scheme),
// its font, line interval and columns, the level indicator's colours, look and scheme, the
// indicator panel's width and the window's transparency. The look is read from the settings
// when the window opens and written back when it closes, and it brings the menu items that
// change it.
//
// The window makes it with the controls it dresses and hosts its items in its own menus; the
// look changes those controls only through their own operations and asks the window, by
// IndicatorWidthWanted, for the panel width the window's splitter owns.
#include <QObject>

#include <functional>

class QActionGroup;
class QColor;
class QMenu;
class QWidget;
class TJOVIndicator;
class TMusicListBox;

class TListLook : public QObject {
  Q_OBJECT

 public:
  // window is the window made translucent and the dialogs' parent; indicatorPanel is the
  // panel around the indicator, whose width is the one kept.
  TListLook(QWidget& window, TMusicListBox& list, TJOVIndicator& indicator, const QWidget& indicatorPanel);

  // Appends "Цвет фона", "Цвет цифр", "Цвет заголовков", "Шрифт", "Интервал", "Цветовая
  // схема", "Столбцы" and "Прозрачность" to menu.
  void AddMenuItems(QMenu& menu);
  // Fills the indicator's own menu, which its right button pops up: its two colours and its
  // look ("Модификация").
  void FillIndicatorMenu(QMenu& menu);
  // The submenus the choice bar's buttons drop down (made by AddMenuItems).
  QMenu* SchemeMenu() const { return schemeMenu_; }
  QMenu* ColumnMenu() const { return columnMenu_; }
  // Checks the "Столбцы" item of the columns in use.
  void CheckColumnItem();

  // The look the last close left, or the first start's.
  void ReadSettings();
  void WriteSettings() const;
  // Whether the stored panel width still waits for the window's first show, and then its use:
  // only a laid-out window knows the room the panel may take.
  bool WidthPending() const { return pendingWidth_ > 0; }
  void ApplyPendingWidth();

  // Colour scheme n (1..18) of the list, with its indicator scheme and panel width.
  void SetListScheme(int n);
  // Indicator scheme n (0..12).
  void SetIndicatorScheme(int n);
  // The left-button click on the indicator: the next scheme of the cycle 0..11.
  void AdvanceIndicatorScheme();
  int IndicatorCS() const { return indicatorCS_; }
  // List font preset 1..4 ("Шрифт" items).
  void SetFontPreset(int preset);
  // Line interval 0..2 ("Интервал" items).
  void SetInterval(int interval);
  // Columns -1..8 ("Столбцы" items).
  void SetColumns(int columns);

 signals:
  // The indicator panel should be about width pixels wide.
  void IndicatorWidthWanted(int width);

 private:
  void AddColourItems(QMenu& menu);
  void AddFontItems(QMenu& menu);
  void AddIntervalItems(QMenu& menu);
  void AddSchemeItems(QMenu& menu);
  void AddColumnItems(QMenu& menu);
  void AddTransparencyItems(QMenu& menu);
  void PickColor(const QColor& current, const std::function<void(const QColor&)>& apply);
  void PickListFont();

  QWidget& window_;
  TMusicListBox& list_;
  TJOVIndicator& indicator_;
  const QWidget& indicatorPanel_;
  QMenu* schemeMenu_ = nullptr;
  QMenu* columnMenu_ = nullptr;
  QActionGroup* columnItems_ = nullptr;
  QActionGroup* modificationItems_ = nullptr;
  int indicatorCS_ = 0;
  int pendingWidth_ = 0;  // the stored panel width until the first show applies it
};
