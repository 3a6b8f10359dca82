// The playlist window's look on its own: a list, an indicator in its panel and a window, dressed
// by the look's menu items and kept in the settings.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QWidget>

#include "components/JOVIndicator.h"
#include "music_ui/ListAppearance.h"
#include "music_ui/ListLook.h"
#include "music_ui/MusicListBox.h"
#include "shell/Settings.h"
#include "shell/settings_private_home.h"

namespace {

// What the look dresses, made as the window makes it.
struct Dressed {
  // Members are built from the top down, so the widgets exist before the look takes references to
  // them. They go in reverse: the menus and the look die first, and the menus leave the window's
  // child list before the window deletes the children it still owns.
  QWidget window;
  TMusicListBox* list = new TMusicListBox(&window);
  QWidget* panel = new QWidget(&window);
  TJOVIndicator* indicator = new TJOVIndicator(panel);
  TListLook look{window, *list, *indicator, *panel};
  QMenu setup{&window};
  QMenu indicatorMenu{&window};

  Dressed() {
    look.AddMenuItems(setup);
    look.FillIndicatorMenu(indicatorMenu);
  }
  // The item of submenu menuName whose data is tag.
  QAction* Item(const char* menuName, int tag) const {
    // The search goes down the whole tree under the window, so a submenu hanging from setup is
    // found by object name. An unknown name gives an empty list and ends in nullptr.
    auto* menu = window.findChild<QMenu*>(QString::fromLatin1(menuName));
    // An item without data would read as 0 and pass for tag 0, hence the isValid check.
    for (QAction* item : menu ? menu->actions() : QList<QAction*>())
      if (!item->isSeparator() && item->data().toInt() == tag && item->data().isValid())
        return item;
    return nullptr;
  }
};

class ListLookTest : public PrivateSettingsHome {};

TEST_F(ListLookTest, EverySchemeItemDressesTheListAndTheIndicatorAsItsTableSays) {
  Dressed dressed;
  // Schemes count from 1, and the same number is the item's tag and its text.
  for (int n = 1; n <= kListSchemeCount; ++n) {
    const ListScheme& scheme = ListSchemeAt(n);
    // The indicator scheme that keeps the colours keeps these.
    dressed.indicator->SetBeginColor(QColor(1, 2, 3));
    dressed.indicator->SetEndColor(QColor(4, 5, 6));
    // A new spy on each pass starts from zero, so the count below belongs to this scheme alone.
    QSignalSpy width(&dressed.look, &TListLook::IndicatorWidthWanted);
    QAction* item = dressed.Item("MIColorScheme", n);
    ASSERT_NE(item, nullptr) << n;
    EXPECT_EQ(item->text(), QString::number(n));
    item->trigger();
    EXPECT_EQ(BgrFromColor(dressed.list->ListColor()), scheme.background) << n;
    EXPECT_EQ(BgrFromColor(dressed.list->FontColor()), scheme.text) << n;
    EXPECT_EQ(BgrFromColor(dressed.list->NumberColor()), scheme.numbers) << n;
    const IndicatorScheme& look = IndicatorSchemeAt(scheme.indicatorScheme);
    EXPECT_EQ(dressed.indicator->Modification(), look.modification) << n;
    // Red sits in the low byte, so QColor(1, 2, 3) reads back as 0x030201 when the scheme names no
    // colour of its own.
    EXPECT_EQ(BgrFromColor(dressed.indicator->BeginColor()), look.beginColor.value_or(0x030201)) << n;
    EXPECT_EQ(BgrFromColor(dressed.indicator->EndColor()), look.endColor.value_or(0x060504)) << n;
    // Only a scheme with a width of its own asks for one.
    ASSERT_EQ(width.count(), scheme.indicatorWidth ? 1 : 0) << n;
    if (scheme.indicatorWidth) {
      EXPECT_EQ(width.first().first().toInt(), *scheme.indicatorWidth) << n;
    }
  }
}

TEST_F(ListLookTest, TheLookComesBackAsItWasLeftAndIsWrittenUnderItsKeys) {
  {
    // This set is gone before the reading below, so what comes back can only come from the store.
    Dressed dressed;
    dressed.Item("MIColorScheme", 14)->trigger();
    dressed.Item("MIFont", 2)->trigger();
    dressed.Item("MIInterval", 1)->trigger();
    dressed.Item("MIColumns", 3)->trigger();
    for (int i = 0; i < 3; ++i) dressed.look.AdvanceIndicatorScheme();
    // Set after the steps, because an indicator scheme carries a modification too. It goes
    // straight to the control, so WriteSettings has to pick it up from there.
    dressed.indicator->SetModification(TJOVIndicator::Classic);
    dressed.panel->resize(57, 40);
    ASSERT_FALSE(dressed.look.WidthPending());
    dressed.look.WriteSettings();
  }
  // Colours are stored as blue, green, red: 0x603010 is red 0x10, green 0x30, blue 0x60, and
  // 0xFF0000 is pure blue. The font height is 8 though the item's tag was 2, so the tag is not the
  // size.
  const struct {
    const char* key;
    int value;
  } written[] = {
      {"ListColor", 0xD6D3D6},  {"ListFontColor", 0x603010}, {"ListNumberColor", 0x103060},
      {"ListFontHeight", 8},    {"ListInterval", 1},         {"ListColumns", 3},
      {"IndicatorBC", 0xFF0000}, {"IndicatorEC", 0xFFFF00},  {"IndicatorCS", 3},
      {"IndicatorModification", 0}, {"IndicatorW", 57},
  };
  // The default matches no expected value, so a missing key fails even where 0 is expected.
  for (const auto& entry : written)
    EXPECT_EQ(ReadInteger(QString::fromLatin1(entry.key), -12345), entry.value) << entry.key;

  Dressed again;
  again.look.ReadSettings();
  EXPECT_EQ(BgrFromColor(again.list->ListColor()), 0xD6D3D6u);
  EXPECT_EQ(BgrFromColor(again.list->FontColor()), 0x603010u);
  EXPECT_EQ(BgrFromColor(again.list->NumberColor()), 0x103060u);
  EXPECT_EQ(again.list->font().pointSize(), 8);
  EXPECT_EQ(again.list->Interval(), 1);
  EXPECT_EQ(again.list->Columns(), 3);
  EXPECT_EQ(again.look.IndicatorCS(), 3);
  EXPECT_EQ(again.indicator->Modification(), TJOVIndicator::Classic);
  EXPECT_EQ(BgrFromColor(again.indicator->BeginColor()), 0xFF0000u);
  // The stored width waits for the window's first show, and is asked for once.
  EXPECT_TRUE(again.look.WidthPending());
  QSignalSpy width(&again.look, &TListLook::IndicatorWidthWanted);
  again.look.ApplyPendingWidth();
  again.look.ApplyPendingWidth();
  ASSERT_EQ(width.count(), 1);
  EXPECT_EQ(width.first().first().toInt(), 57);
  // The next cycle step goes on from the stored scheme.
  again.look.AdvanceIndicatorScheme();
  EXPECT_EQ(again.look.IndicatorCS(), 4);
}

TEST_F(ListLookTest, TheColumnAndModificationItemsAreCheckedAsTheControlsStand) {
  Dressed dressed;
  // The list is changed behind the menu's back, and CheckColumnItem has to bring the check mark
  // after it; -1 is the tag of the automatic choice.
  dressed.list->SetColumns(-1);
  dressed.look.CheckColumnItem();
  EXPECT_TRUE(dressed.Item("MIColumns", -1)->isChecked());
  EXPECT_EQ(dressed.Item("MIColumns", -1)->text(), QStringLiteral("Авто"));
  dressed.list->SetColumns(5);
  dressed.look.CheckColumnItem();
  EXPECT_TRUE(dressed.Item("MIColumns", 5)->isChecked());
  EXPECT_FALSE(dressed.Item("MIColumns", -1)->isChecked());

  dressed.indicator->SetModification(TJOVIndicator::Analogue);
  // Emitted by hand in place of opening the menu, which is when the check marks are brought up to
  // date.
  emit dressed.indicatorMenu.aboutToShow();
  QList<QAction*> looks;
  for (QAction* item : dressed.indicatorMenu.actions())
    if (item->objectName() == QStringLiteral("MIModification"))
      looks = item->menu()->actions();
  // Stops here if the submenu was not found, since looks[0] is used below.
  ASSERT_EQ(looks.size(), 3);
  for (QAction* item : looks)
    EXPECT_EQ(item->isChecked(), item->data().toInt() == TJOVIndicator::Analogue) << item->text().toStdString();
  looks[0]->trigger();
  EXPECT_EQ(dressed.indicator->Modification(), TJOVIndicator::Classic);
}

}  // namespace
