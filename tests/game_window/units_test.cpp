// The game window's units on their own: the keys the game knows, the settings binder between
// the store, the menu's marks and the game, and the function keys the minimal view takes from
// the menu.

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTest>

#include <memory>
#include <utility>

#include "doubles/GameDoubles.h"
#include "game_window/GameKeys.h"
#include "game_window/GameMenus.h"
#include "game_window/MainUnit.h"
#include "game_window/SettingsBinder.h"
#include "music/MusicPlayer.h"
#include "shell/Settings.h"
#include "shell/SystemInfo.h"
#include "shell/settings_private_home.h"

namespace plitkon {
namespace {

// The pause letters count by what they type, so that a Russian layout pauses too; the rest by
// the key.
TEST(GameKeys, ThePauseLettersOnEitherLayoutAndTheKeysTheGameUses) {
  // Qt names a letter outside Latin by its capital's code point: 0x41F is "П".
  const struct {
    int key;
    const char* text;
    GameKey expected;
  } cases[] = {
      {Qt::Key_G, "g", GameKey::G},         {Qt::Key_H, "H", GameKey::H},        {Qt::Key_P, "p", GameKey::P},
      {0x41F, "п", GameKey::G},             {0x420, "Р", GameKey::H},            {0x417, "з", GameKey::P},
      {Qt::Key_Space, " ", GameKey::Space}, {Qt::Key_Down, "", GameKey::Down},   {Qt::Key_F6, "", GameKey::F6},
      {Qt::Key_F4, "", GameKey::Other},     {0x410, "а", GameKey::Other},
  };
  for (const auto& c : cases) {
    const QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromUtf8(c.text));
    EXPECT_EQ(GameKeyOf(event), c.expected) << c.text << " " << c.key;
  }
}

// Every mark the binder keeps, stored as the opposite of its first state.
const struct {
  const char* key;
  const char* item;
  bool stored;
} kStoredMarks[] = {
    {"Grid", "MIGrid", false},           {"Difficultly", "MIDifficultly", false},
    {"ShowBomb", "MIShowBomb", false},   {"ShowNext", "MIShowNext", false},
    {"AdditionalFigures", "MIAddFigures", false}, {"SoundBegin", "MISoundBegin", true},
    {"SoundTick", "MISoundTick", false}, {"SoundFalling", "MISoundFalling", false},
    {"SoundVanish", "MISoundVanish", false}, {"SoundThunder", "MISoundThunder", false},
    {"SoundALarm", "MISoundAlarm", false}, {"SoundEnd", "MISoundEnd", true},
    {"SelectionAccidental", "MIRandom", false}, {"PlayMusic", "MIPlay", false},
    {"StayOnTop", "MIStayOnTop", true},
};

class SettingsBinder : public PrivateSettingsHome {
 protected:
  void SetUp() override {
    PrivateSettingsHome::SetUp();
    Startup().StartStandard = true;  // the mode "Поверх всех окон" belongs to
  }
  void TearDown() override {
    form_.reset();
    Startup().StartStandard = false;
    PrivateSettingsHome::TearDown();
  }
  // A bare window with the game's menus, bound to the store; the units go with the window.
  void Make() {
    form_ = std::make_unique<QMainWindow>();
    menus_ = new TGameMenus(*form_, rig_.game);
    binder_ = new TSettingsBinder(*form_, rig_.game, *menus_);
  }
  bool Checked(const char* item) const { return menus_->Checked(QString::fromLatin1(item)); }

  TMusicPlayer player_;
  testing::GameRig rig_{15, 30};
  std::unique_ptr<QMainWindow> form_;
  TGameMenus* menus_ = nullptr;
  TSettingsBinder* binder_ = nullptr;
};

TEST_F(SettingsBinder, StoredMarksReachTheMenusAndTheGameAndAreWrittenBackAsTheMenusShowThem) {
  for (const auto& mark : kStoredMarks) WriteBool(QString::fromLatin1(mark.key), mark.stored);
  WriteInteger(QStringLiteral("ColorScheme"), 1);
  WriteBool(QStringLiteral("CopyBackgroundHelp"), false);
  Make();
  binder_->Load();
  for (const auto& mark : kStoredMarks) EXPECT_EQ(Checked(mark.item), mark.stored) << mark.item;
  EXPECT_TRUE(Checked("MIColorScheme1"));
  EXPECT_TRUE(Checked("MINoPicture2"));
  EXPECT_FALSE(rig_.game.Options().difficulty);
  EXPECT_FALSE(rig_.game.Options().additionalFigures);
  EXPECT_TRUE(rig_.game.Sounds().begin);
  EXPECT_FALSE(rig_.game.Sounds().alarm);

  // Every mark the other way round, as a user would click them.
  for (const auto& mark : kStoredMarks) menus_->Item(QString::fromLatin1(mark.item))->setChecked(!mark.stored);
  menus_->Item(QStringLiteral("MIColorScheme2"))->trigger();
  binder_->Save();
  for (const auto& mark : kStoredMarks)
    EXPECT_EQ(ReadBool(QString::fromLatin1(mark.key), mark.stored), !mark.stored) << mark.key;
  EXPECT_EQ(ReadInteger(QStringLiteral("ColorScheme"), 0), 2);
  EXPECT_EQ(ReadInteger(QStringLiteral("FieldWidth"), 0), 15) << "the well's size goes with the marks";
  EXPECT_EQ(ReadInteger(QStringLiteral("FieldHeight"), 0), 30);
}

TEST_F(SettingsBinder, ARestrictedStoreOffersNoItemThatWouldWriteIt) {
  for (const bool writable : {true, false}) {
    SetSettingsWritable(writable);
    Make();
    binder_->Load();
    EXPECT_EQ(menus_->Item(QStringLiteral("MIDefault"))->isEnabled(), writable);
    EXPECT_EQ(menus_->Item(QStringLiteral("MIField"))->isEnabled(), writable);
  }
  SetSettingsWritable(true);
}

class WindowViews : public PrivateSettingsHome {
 protected:
  TMusicPlayer player_;
};

// Without a menu bar the game's key handler has the function keys; back in the normal view
// every item has its own keys again.
TEST_F(WindowViews, TheMinimalViewTakesTheMenusFunctionKeysAndTheNormalViewGivesThemBack) {
  TMainForm w(player_);
  const std::pair<const char*, QKeySequence> keys[] = {
      {"MINewGame", QKeySequence(Qt::Key_F1)}, {"MINewGamePro", QKeySequence(Qt::Key_F6)},
      {"MIStop", QKeySequence(Qt::Key_F2)},    {"MIScores", QKeySequence(Qt::Key_F3)},
      {"MIShowList", QKeySequence(Qt::Key_F5)}, {"MIClose", QKeySequence(Qt::ALT | Qt::Key_F4)}};
  for (const int view : {2, 1}) {
    w.SetView(view);
    for (const auto& [item, key] : keys) {
      // "Закрыть" keeps Alt+F4, which the game has no use for.
      const bool kept = view == 1 || QLatin1String(item) == QLatin1String("MIClose");
      EXPECT_EQ(w.Item(QString::fromLatin1(item))->shortcut(), kept ? key : QKeySequence()) << item << " view " << view;
    }
  }
}

}  // namespace
}  // namespace plitkon
