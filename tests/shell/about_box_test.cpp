// The About box: its version, figures refreshed every second, and links that close it; and the
// help menu's rule for links without a hint.
#include "components/JOVALabel.h"
#include "platform/DesktopLauncher.h"
#include "platform/MemoryStatus.h"
#include "platform/ProcessTable.h"
#include "settings_private_home.h"
#include "shell/AboutUnit.h"
#include "shell/ShellUtilities.h"
#include "shell/SystemInfo.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Runs the About box and the help menu's link functions against substitutes, so that no outside
// program starts and the memory figures are known. The shell keeps one launcher for the whole
// process; the fixture points it at a recorder before each test, and the tests then read back the
// addresses that clicks and menu links sent to it. The memory source is likewise shared, so both
// are reset after each test.
class OpenedUrls : public DesktopLauncher {
 public:
  bool openUrl(const QUrl& url) override {
    opened.append(url);
    return true;
  }
  QList<QUrl> opened;
};

class AboutBox : public PrivateSettingsHome {
 protected:
  void SetUp() override {
    PrivateSettingsHome::SetUp();
    GatherSystemInformation();
    SetShellLauncher(&launcher_);
  }
  void TearDown() override {
    // The shell holds a plain pointer to a member of this fixture, so it is cleared before the
    // fixture is destroyed.
    SetShellLauncher(nullptr);
    // The memory test's source captures a local variable by reference and must not stay installed
    // once that test has returned.
    SetMemoryStatusSource({});
    PrivateSettingsHome::TearDown();
  }
  OpenedUrls launcher_;
};

TEST_F(AboutBox, TheVersionIsTheProgramsOwnAndOtherFilesHaveNone) {
  const QString version = ProgramVersionText(OwnProgramFile());
  EXPECT_EQ(version, QStringLiteral(PLITKON_VERSION));
  EXPECT_EQ(version.split(u'.').size(), 4);
  EXPECT_TRUE(ProgramVersionText(QStringLiteral("/bin/sh")).isEmpty());
  EXPECT_TRUE(ProgramVersionText(QStringLiteral("/no/such/file")).isEmpty());
  TAboutForm about;
  EXPECT_EQ(about.Version->text(), QStringLiteral("Версия: ") + version);
  EXPECT_EQ(about.windowTitle(), QStringLiteral("О программе «Plitkon»"));
}

TEST_F(AboutBox, TheMemoryFiguresChangeOnceASecondWhileItIsOpen) {
  qint64 free = 1500 * 1048576LL;
  SetMemoryStatusSource([&free](MemoryStatus& status) {
    status.totalPhysical = 16384 * 1048576LL;
    status.availablePhysical = free;
    status.totalPageFile = 2048 * 1048576LL;
    // The extra byte tests the rounding: 2048 MB less this leaves one byte under 1024 MB, which is
    // shown as 1023.
    status.availablePageFile = 1024 * 1048576LL + 1;
    return true;
  });
  TAboutForm about;
  about.show();
  EXPECT_EQ(about.LPhysMem->text(), QLocale().toString(16384) + QStringLiteral(" МБ"));
  EXPECT_EQ(about.LFreeMem->text(), QLocale().toString(1500) + QStringLiteral(" МБ"));
  EXPECT_EQ(about.LVirtMem->text(), QLocale().toString(1023) + QStringLiteral(" МБ")) << "whole megabytes, cut";
  // Read again on each tick of the box's timer, once a second; no tick has been taken yet, as
  // this thread has not gone back to its events since the box was shown.
  free = 900 * 1048576LL;
  EXPECT_EQ(about.Timer1->interval(), 1000);
  EXPECT_TRUE(about.Timer1->isActive());
  EXPECT_EQ(about.LFreeMem->text(), QLocale().toString(1500) + QStringLiteral(" МБ")) << "not before the tick";
  // The wait runs the event loop, which lets the timer fire; ten seconds is only the upper limit.
  QTRY_COMPARE_WITH_TIMEOUT(about.LFreeMem->text(), QLocale().toString(900) + QStringLiteral(" МБ"), 10000);
}

TEST_F(AboutBox, EachLinkOpensItsTargetAndClosesTheBox) {
  const struct {
    const char* label;
    QString scheme;
  } cases[] = {{"Version", QStringLiteral("file")}, {"LE", QStringLiteral("mailto")}, {"LH", QStringLiteral("https")}};
  for (const auto& c : cases) {
    // Emptied on each pass, so the count of one below belongs to this click alone.
    launcher_.opened.clear();
    TAboutForm about;
    about.show();
    auto* link = about.findChild<TJOVALabel*>(QString::fromLatin1(c.label));
    ASSERT_NE(link, nullptr) << c.label;
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(launcher_.opened.size(), 1) << c.label;
    const QUrl& url = launcher_.opened.first();
    EXPECT_EQ(url.scheme(), c.scheme) << c.label;
    if (link == about.Version) {
      EXPECT_EQ(url.toLocalFile(), SystemInfo().ProgramDataDir + QStringLiteral("readme.html"));
    }
    if (link == about.LH) {
      // Only the host is compared, because the caption says http while the address opened is
      // https.
      EXPECT_EQ(about.LH->text(), QStringLiteral("url: http://") + url.host()) << "the address shown is opened";
    }
    // A new dialog's result is Rejected, so Accepted shows that the click itself closed the box.
    EXPECT_EQ(about.result(), QDialog::Accepted) << c.label;
    EXPECT_FALSE(about.isVisible()) << c.label;
  }
}

TEST_F(AboutBox, AMenuLinkWithoutAHintOpensItsCaption) {
  QAction withHint(QStringLiteral("Сайт Plitkon"));
  withHint.setStatusTip(QStringLiteral("www.plitkon.example.org"));
  QAction withoutHint(QStringLiteral("softodrom.ru"));
  EXPECT_EQ(MenuLinkAddress(&withHint), QStringLiteral("www.plitkon.example.org"));
  EXPECT_EQ(MenuLinkAddress(&withoutHint), QStringLiteral("softodrom.ru"));
  OpenMenuLink(&withoutHint);
  ASSERT_EQ(launcher_.opened.size(), 1);
  // QUrl reads a bare name as a path with an empty host, so this holds only if a scheme was put
  // before the caption.
  EXPECT_EQ(launcher_.opened.first().host(), QStringLiteral("softodrom.ru"));
}

}  // namespace
