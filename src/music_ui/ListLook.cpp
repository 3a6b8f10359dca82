/*
 * Connects menu items, settings and colour schemes to the list and the level indicator. The
 * constructor gives the indicator its first colours, ReadSettings replaces them with the stored
 * look, and the menu items and indicator clicks change the controls through the same setters.
 * WriteSettings reads most of the look back from the controls; only the place in the indicator
 * cycle and a panel width not yet applied are kept here. AddMenuItems has to run before
 * CheckColumnItem, and ApplyPendingWidth after ReadSettings.
 */
#include "music_ui/ListLook.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QMenu>

#include <algorithm>

#include "components/JOVIndicator.h"
#include "music_ui/ListAppearance.h"
#include "music_ui/MusicListBox.h"
#include "shell/MenuHelpers.h"
#include "shell/ModalBracket.h"
#include "shell/Settings.h"
#include "shell/TextHelpers.h"
#include "shell/WindowPlacement.h"

namespace {

constexpr int kDesignedIndicatorWidth = 19;

QString Key(const char* name) { return QString::fromLatin1(name); }

// A font height is kept as Windows keeps it: negative for pixels, positive for points.
QFont FontOfHeight(const QString& name, int height, bool bold) {
  QFont font(name);
  // Height 0 sets no size and leaves the default one of QFont.
  if (height < 0)
    font.setPixelSize(-height);
  else if (height > 0)
    font.setPointSize(height);
  font.setBold(bold);
  return font;
}

int HeightOfFont(const QFont& font) {
  // The reverse of FontOfHeight: QFont reports a pixel size of -1 when its size was set in points,
  // so 10 pixels become -10 and 9 points become 9. The lower limit of 1 keeps a point size from
  // being stored as 0 or as a negative number, which would read back as pixels.
  return font.pixelSize() > 0 ? -font.pixelSize() : std::max(1, font.pointSize());
}

// A face this machine does not have falls back to a present sans-serif face of the same height.
QString PresentFamily(const QString& wanted) {
  if (QFontDatabase::hasFamily(wanted))
    return wanted;
  QFont probe(wanted);
  probe.setStyleHint(QFont::SansSerif);
  // QFontInfo names the face that font matching really picks, while the QFont itself would only
  // repeat the wanted name.
  return QFontInfo(probe).family();
}

// The settings of the list's colours: each a Windows colour value, with the first start's.
struct ColourKey {
  // The member pointers let one loop read, write or pick any of the colours, as in
  // (list_.*colour.set)(c).
  const char* key;
  quint32 designed;
  QColor (TMusicListBox::*get)() const;
  void (TMusicListBox::*set)(const QColor&);
};
// AddColourItems picks these rows by index, so a change of order here has to be made there too.
// The menu handlers keep references to the rows, which is sound because the table is static.
constexpr ColourKey kListColours[] = {
    {"ListColor", 0x7B3C18, &TMusicListBox::ListColor, &TMusicListBox::SetListColor},
    {"ListFontColor", 0xFFFFFF, &TMusicListBox::FontColor, &TMusicListBox::SetFontColor},
    {"ListNumberColor", 0xFFC09C, &TMusicListBox::NumberColor, &TMusicListBox::SetNumberColor},
};

// The indicator's two colours: their settings, first start's values, menu items and
// operations.
struct IndicatorColour {
  const char* key;
  quint32 designed;
  const char* name;
  const char* caption;
  QColor (TJOVIndicator::*get)() const;
  void (TJOVIndicator::*set)(const QColor&);
};
constexpr IndicatorColour kIndicatorColours[] = {
    {"IndicatorBC", 0xC08000, "MIBeginColor", "Начальный цвет", &TJOVIndicator::BeginColor,
     &TJOVIndicator::SetBeginColor},
    {"IndicatorEC", 0xFFFF00, "MIEndColor", "Конечный цвет", &TJOVIndicator::EndColor, &TJOVIndicator::SetEndColor},
};

}  // namespace

// The window is the QObject parent and deletes this object. The controls are held by reference
// only, so they must exist whenever a method or a menu item uses them.
TListLook::TListLook(QWidget& window, TMusicListBox& list, TJOVIndicator& indicator, const QWidget& indicatorPanel)
    : QObject(&window), window_(window), list_(list), indicator_(indicator), indicatorPanel_(indicatorPanel) {
  for (const IndicatorColour& colour : kIndicatorColours)
    (indicator_.*colour.set)(ColorFromBgr(colour.designed));
  indicator_.SetModification(TJOVIndicator::Gradient);
}

// ---- the menus ----

void TListLook::AddMenuItems(QMenu& menu) {
  AddColourItems(menu);
  AddFontItems(menu);
  AddIntervalItems(menu);
  AddSchemeItems(menu);
  AddColumnItems(menu);
  AddTransparencyItems(menu);
}

// The list's three colours, each picked in the colour dialog.
void TListLook::AddColourItems(QMenu& menu) {
  // The menu shows the number colour before the title colour, hence the indices 0, 2, 1. This
  // array is gone when the method returns; the handlers therefore capture the ColourKey it refers
  // to, not the array's item.
  const struct {
    const char* name;
    const char* caption;
    const ColourKey& colour;
  } items[] = {{"MIListColor", "Цвет фона", kListColours[0]},
               {"MINumberColor", "Цвет цифр", kListColours[2]},
               {"MIFontColor", "Цвет заголовков", kListColours[1]}};
  for (const auto& item : items) {
    const ColourKey& colour = item.colour;
    connect(AddNamedItem(&menu, item.name, item.caption), &QAction::triggered, this, [this, &colour] {
      PickColor((list_.*colour.get)(), [this, &colour](const QColor& c) { (list_.*colour.set)(c); });
    });
  }
}

void TListLook::AddFontItems(QMenu& menu) {
  QMenu* fonts = menu.addMenu(S("Шрифт"));
  fonts->setObjectName(QStringLiteral("MIFont"));
  for (int preset = 1; preset <= 4; ++preset) {
    QAction* item = fonts->addAction(QString::number(preset));
    item->setData(preset);
    connect(item, &QAction::triggered, this, [this, preset] { SetFontPreset(preset); });
    // The default action only marks the item in the menu; it applies nothing.
    if (preset == 1)
      fonts->setDefaultAction(item);
  }
  connect(fonts->addAction(S("Выбрать")), &QAction::triggered, this, &TListLook::PickListFont);
}

void TListLook::AddIntervalItems(QMenu& menu) {
  QMenu* interval = menu.addMenu(S("Интервал"));
  interval->setObjectName(QStringLiteral("MIInterval"));
  // Captions count from 1 and values from 0, so item "1" sets interval 0.
  for (int tag = 0; tag <= 2; ++tag) {
    QAction* item = interval->addAction(QString::number(tag + 1));
    item->setData(tag);
    connect(item, &QAction::triggered, this, [this, tag] { SetInterval(tag); });
    if (tag == 0)
      interval->setDefaultAction(item);
  }
}

void TListLook::AddSchemeItems(QMenu& menu) {
  schemeMenu_ = menu.addMenu(S("Цветовая схема"));
  schemeMenu_->setObjectName(QStringLiteral("MIColorScheme"));
  for (int n = 1; n <= kListSchemeCount; ++n) {
    QAction* item = schemeMenu_->addAction(QString::number(n));
    item->setData(n);
    connect(item, &QAction::triggered, this, [this, n] { SetListScheme(n); });
    // Scheme 2 has the same three colours as the designed values in kListColours, so the marked
    // item and a first start agree as long as both tables change together.
    if (n == 2)
      schemeMenu_->setDefaultAction(item);
  }
}

void TListLook::AddColumnItems(QMenu& menu) {
  columnMenu_ = menu.addMenu(S("Столбцы"));
  columnMenu_->setObjectName(QStringLiteral("MIColumns"));
  // The group makes the check marks exclusive. It belongs to this object, while the actions belong
  // to the submenu.
  columnItems_ = new QActionGroup(this);
  // The tag is the value given to SetColumns, with -1 for automatic and 0 for none;
  // CheckColumnItem later compares the same tag with the list's Columns().
  for (int tag = -1; tag <= 8; ++tag) {
    const QString caption = tag < 0 ? S("Авто") : tag == 0 ? S("Нет") : QString::number(tag);
    QAction* item = columnMenu_->addAction(caption);
    item->setData(tag);
    item->setCheckable(true);
    columnItems_->addAction(item);
    connect(item, &QAction::triggered, this, [this, tag] { SetColumns(tag); });
  }
}

void TListLook::AddTransparencyItems(QMenu& menu) {
  QMenu* layered = menu.addMenu(S("Прозрачность"));
  layered->setObjectName(QStringLiteral("MILayered"));
  // The caption tells how transparent the window is, the number how opaque: 25% leaves three
  // quarters of 256, which is 192. Full opacity is 255, the largest value of a byte.
  for (auto [caption, alpha] : {std::pair{"0%", 255}, {"25%", 192}, {"50%", 128}, {"75%", 64}}) {
    QAction* item = layered->addAction(QString::fromLatin1(caption));
    item->setData(alpha);
    // Structured bindings are captured by name only from Clang 16 on; a copy serves every
    // compiler.
    connect(item, &QAction::triggered, this, [this, alpha = alpha] { SetWindowOpacity(&window_, alpha, false); });
  }
  OfferTranslucency(layered->menuAction());
}

void TListLook::FillIndicatorMenu(QMenu& menu) {
  // A colour picked by hand shows as a gradient, whatever look the indicator had.
  for (const IndicatorColour& colour : kIndicatorColours)
    connect(AddNamedItem(&menu, colour.name, colour.caption), &QAction::triggered, this, [this, &colour] {
      PickColor((indicator_.*colour.get)(), [this, &colour](const QColor& c) {
        (indicator_.*colour.set)(c);
        // This runs inside the apply step, so a cancelled dialog leaves the look as it was.
        indicator_.SetModification(TJOVIndicator::Gradient);
      });
    });
  QMenu* looks = menu.addMenu(S("Модификация"));
  looks->menuAction()->setObjectName(QStringLiteral("MIModification"));
  modificationItems_ = new QActionGroup(this);
  for (int tag = 0; tag <= 2; ++tag) {
    QAction* item = looks->addAction(QString::number(tag + 1));
    item->setData(tag);
    item->setCheckable(true);
    modificationItems_->addAction(item);
    connect(item, &QAction::triggered, this, [this, tag] { indicator_.SetModification(tag); });
  }
  // The mark is set at each opening because the look also changes without this submenu: by a
  // scheme, a picked colour or ReadSettings.
  connect(&menu, &QMenu::aboutToShow, this, [this] {
    for (QAction* item : modificationItems_->actions())
      item->setChecked(item->data().toInt() == indicator_.Modification());
  });
  // The handler keeps a reference to menu, which must therefore live as long as the indicator can
  // be clicked. Call this method once: a second connection would move two schemes on per click.
  connect(&indicator_, &TJOVIndicator::OnMouseUp, this, [this, &menu](Qt::MouseButton button, QPoint at) {
    if (button == Qt::LeftButton)
      AdvanceIndicatorScheme();
    else if (button == Qt::RightButton)
      menu.popup(indicator_.mapToGlobal(at));
  });
}

// Needs the group that AddColumnItems makes; before that columnItems_ is null.
void TListLook::CheckColumnItem() {
  for (QAction* item : columnItems_->actions())
    item->setChecked(item->data().toInt() == list_.Columns());
}

// The modal bracket is closed before the colour is applied, on both outcomes. A cancelled dialog
// returns an invalid colour, and apply is then not called.
void TListLook::PickColor(const QColor& current, const std::function<void(const QColor&)>& apply) {
  BeginModalDialog();
  const QColor chosen = QColorDialog::getColor(current, &window_, QString());
  EndModalDialog();
  if (chosen.isValid())
    apply(chosen);
}

void TListLook::PickListFont() {
  bool ok = false;
  BeginModalDialog();
  // On cancel the dialog returns a font as well, so only ok tells whether one was chosen.
  const QFont chosen = QFontDialog::getFont(&ok, list_.font(), &window_);
  EndModalDialog();
  if (ok)
    list_.SetListFont(chosen);
}

// ---- the settings ----

void TListLook::ReadSettings() {
  // The settings hold plain integers; a colour uses 24 bits, so the designed values pass through
  // int and back unchanged.
  for (const ColourKey& colour : kListColours)
    (list_.*colour.set)(ColorFromBgr(static_cast<quint32>(ReadInteger(Key(colour.key), int(colour.designed)))));
  // A missing face is replaced here, before the font is built, so the next WriteSettings stores
  // the replacement's name.
  const QString family = PresentFamily(ReadString(Key("ListFontName"), QStringLiteral("Arial")));
  int height = ReadInteger(Key("ListFontHeight"), -10);
  // A height no font can have (0, or beyond any screen) takes the designed one.
  if (height == 0 || height < -200 || height > 200)
    height = -10;
  list_.SetListFont(FontOfHeight(family, height, ReadBool(Key("ListFontBold"), false)));
  list_.SetInterval(ReadIntegerInRange(Key("ListInterval"), 0, 0, 2));
  list_.SetColumns(ReadIntegerInRange(Key("ListColumns"), 0, -1, 8));

  for (const IndicatorColour& colour : kIndicatorColours)
    (indicator_.*colour.set)(ColorFromBgr(static_cast<quint32>(ReadInteger(Key(colour.key), int(colour.designed)))));
  // Only the place in the cycle is restored, and the scheme is not applied: the colours and the
  // look have their own settings and may have been changed by hand since the last click.
  indicatorCS_ = ReadIntegerInRange(Key("IndicatorCS"), 0, 0, kIndicatorCycle - 1);
  indicator_.SetModification(ReadIntegerInRange(Key("IndicatorModification"), 1, 0, 2));
  // The width waits here until ApplyPendingWidth; 0 or less counts as no stored width.
  pendingWidth_ = ReadInteger(Key("IndicatorW"), kDesignedIndicatorWidth);
  ApplyStoredOpacity(&window_, Key("ListLayered"), 255);
}

void TListLook::WriteSettings() const {
  for (const ColourKey& colour : kListColours)
    WriteInteger(Key(colour.key), static_cast<int>(BgrFromColor((list_.*colour.get)())));
  // Sign and unit follow HeightOfFont, so ReadSettings builds the same size again.
  WriteInteger(Key("ListFontHeight"), HeightOfFont(list_.font()));
  WriteString(Key("ListFontName"), list_.font().family());
  WriteBool(Key("ListFontBold"), list_.font().bold());
  WriteInteger(Key("ListInterval"), list_.Interval());
  WriteInteger(Key("ListColumns"), list_.Columns());
  for (const IndicatorColour& colour : kIndicatorColours)
    WriteInteger(Key(colour.key), static_cast<int>(BgrFromColor((indicator_.*colour.get)())));
  WriteInteger(Key("IndicatorCS"), indicatorCS_);
  WriteInteger(Key("IndicatorModification"), indicator_.Modification());
  // If the stored width was never applied, the panel's present width says nothing about the user's
  // choice, so the stored one is written back.
  WriteInteger(Key("IndicatorW"), pendingWidth_ > 0 ? pendingWidth_ : indicatorPanel_.width());
  WriteInteger(Key("ListLayered"), GetWindowOpacity(&window_));
}

void TListLook::ApplyPendingWidth() {
  const int width = pendingWidth_;
  // Cleared before the signal, so a slot that asks WidthPending() already gets false and a second
  // call emits nothing.
  pendingWidth_ = 0;
  if (width > 0)
    emit IndicatorWidthWanted(width);
}

// ---- the commands ----

void TListLook::SetListScheme(int n) {
  // Scheme 5, for example, sets a black background and green text, takes indicator scheme 0, which
  // changes the look but keeps the indicator's colours, and asks for a panel 35 pixels wide.
  // indicatorCS_ stays untouched, so the next click on the indicator goes on from the last clicked
  // scheme.
  const ListScheme& scheme = ListSchemeAt(n);
  list_.SetListColor(ColorFromBgr(scheme.background));
  list_.SetFontColor(ColorFromBgr(scheme.text));
  list_.SetNumberColor(ColorFromBgr(scheme.numbers));
  SetIndicatorScheme(scheme.indicatorScheme);
  // Schemes without a width leave the panel as the user has it.
  if (scheme.indicatorWidth)
    emit IndicatorWidthWanted(*scheme.indicatorWidth);
  list_.viewport()->update();
}

void TListLook::SetIndicatorScheme(int n) {
  // Schemes 0 and 10 carry no colours: 10 sets look 2 over whatever colours are in use.
  const IndicatorScheme& scheme = IndicatorSchemeAt(n);
  if (scheme.beginColor)
    indicator_.SetBeginColor(ColorFromBgr(*scheme.beginColor));
  if (scheme.endColor)
    indicator_.SetEndColor(ColorFromBgr(*scheme.endColor));
  indicator_.SetModification(scheme.modification);
}

void TListLook::AdvanceIndicatorScheme() {
  // After 11 comes 0. Scheme 12 lies outside the cycle and is reached through list scheme 17.
  indicatorCS_ = (indicatorCS_ + 1) % kIndicatorCycle;
  SetIndicatorScheme(indicatorCS_);
}

void TListLook::SetFontPreset(int preset) {
  QFont font;
  // Positive heights are points and negative ones pixels, so presets 2 and 3 are 8 and 9 points
  // and preset 1 is 10 pixels. Preset 4 with Fixedsys present keeps the list's bold setting, while
  // the first three turn it off.
  switch (preset) {
    case 2:
      font = FontOfHeight(PresentFamily(QStringLiteral("Tahoma")), 8, false);
      break;
    case 3:
      font = FontOfHeight(PresentFamily(QStringLiteral("Tahoma")), 9, false);
      break;
    case 4:
      // Fixedsys is a fixed-pitch face: where it is missing, this machine's fixed face stands in.
      font = QFontDatabase::hasFamily(QStringLiteral("Fixedsys"))
                 ? FontOfHeight(QStringLiteral("Fixedsys"), 10, list_.font().bold())
                 : QFontDatabase::systemFont(QFontDatabase::FixedFont);
      // The system's fixed font comes with its own size, so it is brought to the same 10 points.
      if (!QFontDatabase::hasFamily(QStringLiteral("Fixedsys")))
        font.setPointSize(10);
      break;
    // Preset 1 and any number outside 2..4 end here.
    default:
      font = FontOfHeight(PresentFamily(QStringLiteral("Arial")), -10, false);
      break;
  }
  list_.SetListFont(font);
}

void TListLook::SetInterval(int interval) { list_.SetInterval(interval); }

void TListLook::SetColumns(int columns) { list_.SetColumns(columns); }
