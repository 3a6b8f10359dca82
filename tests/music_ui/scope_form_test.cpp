// The oscilloscope window offscreen: frames only for fresh pictures, the stored style, the
// title slide, full screen and its keys, the overlay and the tick that stops when hidden.
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "music/MusicEngine.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/PlayerControl.h"
#include "music/PlayerState.h"
#include "music/StreamScope.h"
#include "music_ui/ScopeUnit.h"
#include "shell/Settings.h"
#include "shell/settings_private_home.h"
#include "music/PlayerCore.h"

namespace {

class ScopeFormTest : public PrivateSettingsHome {
 protected:
  void SetUp() override {
    PrivateSettingsHome::SetUp();
    Core().TrackCaption = QStringLiteral("1. Песня");
    picture_.Reset();
  }
  void TearDown() override {
    delete ScopeForm();
    PrivateSettingsHome::TearDown();
  }

  // A window on our own sample picture; mode is what every Random call answers (clamped).
  TScopeForm* Form(int mode = 0, bool show = true) {
    auto* form = new TScopeForm(Player(), &picture_, [mode](int n) { return std::min(mode, n - 1); });
    if (show) {
      form->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    }
    return form;
  }

  // A shown window whose frames the test draws alone: the window's own tick draws only fresh
  // pictures, and the fresh one from SetUp is taken before the window shows (while it waits to
  // be exposed, a busy machine lets the tick run).
  TScopeForm* HandDrivenForm(int mode) {
    TScopeForm* form = Form(mode, false);
    picture_.ScopeFreshScope.store(false);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    return form;
  }

  static plitkon::ScopeRenderer::Samples Silence() {
    plitkon::ScopeRenderer::Samples data;
    data.fill(128);
    return data;
  }

  TMusicPlayer player_;
  plitkon::SamplePicture picture_;
};

TEST_F(ScopeFormTest, DrawsOnlyWhenAFreshPictureArrived) {
  TScopeForm* form = Form();
  form->StyleClick(0);
  const int before = Player().State().ScopeFrames.load();
  ASSERT_TRUE(picture_.ScopeFreshScope.load());
  form->TimerFrameTimer();
  EXPECT_EQ(Player().State().ScopeFrames.load(), before + 1);
  EXPECT_FALSE(picture_.ScopeFreshScope.load()) << "the flag is cleared once read";
  EXPECT_EQ(form->Renderer().Image().pixel(100, 80) & 0xFFFFFF, 0x00FF00u);
  form->TimerFrameTimer();
  EXPECT_EQ(Player().State().ScopeFrames.load(), before + 1) << "no new picture, no frame";
  picture_.Publish();
  form->TimerFrameTimer();
  EXPECT_EQ(Player().State().ScopeFrames.load(), before + 2);
  EXPECT_TRUE(Player().State().ScopeFormExists.load());
}

TEST_F(ScopeFormTest, StoredStyleIsClampedAndKeptOnClose) {
  {
    TScopeForm* form = Form(0, false);
    EXPECT_EQ(form->ScopeKind(), 8) << "the default";
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Осциллограф радиальный цветной 1"));
    form->StyleClick(3);
    delete form;
  }
  EXPECT_FALSE(Player().State().ScopeFormExists.load());
  EXPECT_EQ(ReadInteger(QStringLiteral("ScopeStyle"), -1), 3);
  WriteInteger(QStringLiteral("ScopeStyle"), 20);
  TScopeForm* form = Form(0, false);
  EXPECT_EQ(form->ScopeKind(), 15);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Осциллограф фигурный «Звезда»"));
}

TEST_F(ScopeFormTest, AnotherStyleClearsThePictureAndTheSameChangesNothing) {
  TScopeForm* form = Form();
  form->StyleClick(0);
  form->DrawFrame(Silence());
  form->StyleClick(0);
  EXPECT_NE(form->Renderer().Image().pixel(100, 80) & 0xFFFFFF, 0u);
  form->StyleClick(1);
  EXPECT_EQ(form->Renderer().Image().pixel(100, 80) & 0xFFFFFF, 0u);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Осциллограф радиальный технический"));
}

TEST_F(ScopeFormTest, TheTitleSlidesInOnePixelPerFrameAndRestartsOnANewTrack) {
  TScopeForm* form = HandDrivenForm(0);
  form->StyleClick(0);
  // A new window shows the current title at once.
  form->DrawFrame(Silence());
  EXPECT_TRUE(form->TitleShowing());
  EXPECT_EQ(form->TitleMode(), 0);
  EXPECT_EQ(form->TitleAt().x(), 639);
  form->DrawFrame(Silence());
  EXPECT_EQ(form->TitleAt().x(), 639) << "640 is drawn at the last column";
  for (int expected = 638; expected > 600; --expected) {
    form->DrawFrame(Silence());
    ASSERT_EQ(form->TitleAt().x(), expected);
  }
  EXPECT_FALSE(form->TimerName()->isActive());
  // A new track during the slide starts it again.
  Core().OrderPos = 1;
  form->DrawFrame(Silence());
  EXPECT_EQ(form->TitleAt().x(), 639);
  // Slide to the end; the title rests and the five-second timer starts once.
  int frames = 0;
  while (!form->TimerName()->isActive() && frames++ < 700) form->DrawFrame(Silence());
  const QPoint rest = form->TitleAt();
  EXPECT_LT(rest.x(), 320);
  EXPECT_EQ(form->TimerName()->interval(), 5000);
  form->DrawFrame(Silence());
  EXPECT_EQ(form->TitleAt(), rest);
  // Five seconds later it is gone.
  form->TimerNameTimer();
  EXPECT_FALSE(form->TitleShowing());
  form->DrawFrame(Silence());
  EXPECT_EQ(form->TitleAt(), QPoint(-1, -1));
  // And the title was drawn over the picture while showing, never into it.
  EXPECT_EQ(form->ShownPicture(), form->Renderer().Image().convertToFormat(QImage::Format_RGB32));
}

TEST_F(ScopeFormTest, TheTitleDropsFromTheTopInTheOtherMode) {
  TScopeForm* form = HandDrivenForm(1);
  for (int expected = 0; expected < 20; ++expected) {
    form->DrawFrame(Silence());
    ASSERT_EQ(form->TitleAt().y(), expected);
  }
  EXPECT_EQ(form->TitleMode(), 1);
  const QImage shown = form->ShownPicture();
  EXPECT_NE(shown, form->Renderer().Image()) << "the title shows in the picture";
}

TEST_F(ScopeFormTest, EscapeLeavesFullScreenThenCloses) {
  QPointer<TScopeForm> form = Form();
  form->ToggleFullScreen();
  ASSERT_TRUE(form->FullScreen());
  // The picture keeps its 2:1 shape between black margins.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->Panel1()->width() == form->width(); }));
  EXPECT_EQ(form->Panel1()->height(), form->width() / 2);
  EXPECT_EQ(form->Panel1()->y(), (form->height() - form->Panel1()->height()) / 2);
  QTest::keyClick(form.data(), Qt::Key_Escape);
  EXPECT_FALSE(form->FullScreen());
  EXPECT_EQ(form->Panel1()->geometry(), QRect(0, 0, 640, 320));
  QTest::keyClick(form.data(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }));
  EXPECT_FALSE(Player().State().ScopeFormExists.load());
}

TEST_F(ScopeFormTest, TheFrameRateShowsOnlyInFullScreenAfterCtrlSlash) {
  TScopeForm* form = Form();
  QTest::keyClick(form, Qt::Key_Slash, Qt::ControlModifier);
  EXPECT_TRUE(form->FpsVisible());
  form->DrawFrame(Silence());
  EXPECT_TRUE(form->OverlayLines().isEmpty());
  form->ToggleFullScreen();
  form->DrawFrame(Silence());
  ASSERT_EQ(form->OverlayLines().size(), 3);
  EXPECT_TRUE(form->OverlayLines()[0].startsWith(QStringLiteral("Кадров в секунду: ")));
  EXPECT_TRUE(form->OverlayLines()[2].endsWith(QStringLiteral(" Гц  ")));
}

TEST_F(ScopeFormTest, TheTickRunsOnlyWhileShown) {
  TScopeForm* form = Form(0, false);
  EXPECT_FALSE(form->TimerFrame()->isActive());
  form->show();
  EXPECT_TRUE(form->TimerFrame()->isActive());
  EXPECT_EQ(form->TimerFrame()->interval(), 10);
  EXPECT_EQ(form->TimerFrame()->timerType(), Qt::PreciseTimer);
  form->setWindowState(Qt::WindowMinimized);
  EXPECT_FALSE(form->TimerFrame()->isActive());
  form->setWindowState(Qt::WindowNoState);
  EXPECT_TRUE(form->TimerFrame()->isActive());
  form->hide();
  EXPECT_FALSE(form->TimerFrame()->isActive());
}

TEST_F(ScopeFormTest, TheMenuFollowsThePlayerAndTheStyle) {
  TScopeForm* form = Form();
  form->StyleClick(14);
  PauseToggle();
  emit form->PopupMenu1()->aboutToShow();
  EXPECT_TRUE(form->Item(QStringLiteral("MIPause"))->isChecked());
  EXPECT_FALSE(form->Item(QStringLiteral("MIFullScreen"))->isChecked());
  int checkedStyles = 0;
  for (QAction* item : form->PopupMenu1()->findChildren<QAction*>(Qt::FindChildrenRecursively))
    if (item->property("scopeStyle").isValid() && item->isChecked()) {
      ++checkedStyles;
      EXPECT_EQ(item->text(), QStringLiteral("Лиссажу"));
    }
  EXPECT_EQ(checkedStyles, 1);
  Core().PauseOn = false;
}

}  // namespace

namespace {

TEST_F(ScopeFormTest, OpenScopeMakesOneWindowAndThenBringsItForward) {
  ASSERT_EQ(ScopeForm(), nullptr);
  OpenScope();
  TScopeForm* first = ScopeForm();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  first->showMinimized();
  OpenScope();
  EXPECT_EQ(ScopeForm(), first);
  EXPECT_FALSE(first->isMinimized());
  // Without a player the picture is silence, drawn once.
  ASSERT_EQ(plitkon::Engine(), nullptr);
  const int before = Player().State().ScopeFrames.load();
  first->TimerFrameTimer();
  first->TimerFrameTimer();
  EXPECT_EQ(Player().State().ScopeFrames.load(), before + 1);
}

}  // namespace
