/*
 * Builds entry titles from file tags and runs that over the whole music list from a dialog.
 * Button2Click walks the list on the dialog's own thread; for each entry QueryEntryTitle reads the
 * tags, QueriedTitle joins them, and the entry is changed in place. The loop handles waiting
 * events between files, so the user's clicks arrive while it is still on the stack. Two pieces of
 * state steer it: a disabled Button2 means a query is running, and CancelQuery asks the loop to
 * end.
 */
#include "music/QueryIDUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/JOVCursorTo.h"
#include "music/FileFacts.h"
#include "music/MP3Info.h"
#include "music/MusicList.h"
#include "music/WMAInfo.h"
#include "shell/AttentionHelpers.h"
#include "shell/KeyPreview.h"
#include "shell/TextHelpers.h"

namespace {

// Hands back one of its arguments by reference, so both must outlive the use of the result.
const QString& Either(const QString& preferred, const QString& fallback) {
  return preferred.isEmpty() ? fallback : preferred;
}

// The separator goes in only between two non-empty parts. With no artist, year "1999" and title
// "Song" give "1999 - Song", with no leading dash.
void Join(QString& title, const QString& part) {
  if (part.isEmpty())
    return;
  if (!title.isEmpty())
    title += QStringLiteral(" - ");
  title += part;
}

}  // namespace

QString QueriedTitle(const TID3v1Info& v1, const TID3v2Info& v2, TitleFormat format) {
  if (!v1.Ok && !v2.Ok)
    return {};
  QString title = Either(v2.Artist, v1.Artist);
  if (format.year)
    Join(title, Either(v2.Year, v1.Year));
  if (format.album)
    Join(title, Either(v2.Album, v1.Album));
  if (format.track)
    Join(title, Either(v2.Track, v1.Track));
  Join(title, Either(v2.Titel, v1.Titel));
  return title;
}

bool QueryEntryTitle(FList& entry, TitleFormat format) {
  const QString extension = entry.Ext.toLower();
  const bool mp3 = extension == u".mp3";
  // The extension is tested first, so entries of other types are turned down without the file
  // check.
  if ((!mp3 && extension != u".wma") || !IsExistingFile(entry.S2))
    return false;
  // Any one optional part is enough to switch to the kBudgetAll budget; artist and title alone use
  // the other one.
  const int budget = format.year || format.album || format.track ? kBudgetAll : kBudgetTitleArtist;
  TID3v1Info v1;
  TID3v2Info v2;
  int seconds = 0;
  if (mp3) {
    TMPEGInfo mpeg;
    ReadMP3Info(entry.S2, v1, v2, &mpeg, budget);
    seconds = mpeg.Duration;
  } else {
    // Only v2 is filled for WMA; v1 stays as constructed and serves QueriedTitle merely as the
    // fallback.
    TWMAInfo wma;
    ReadWMAInfo(entry.S2, v2, budget, &wma);
    seconds = wma.Duration;
  }
  const QString title = QueriedTitle(v1, v2, format);
  // Leaving before either assignment keeps the old title and the old length together.
  if (title.isEmpty())
    return false;
  entry.S1 = title;
  entry.S3 = QString::number(seconds);
  return true;
}

TQueryIDForm::TQueryIDForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("QueryIDForm"));
  setWindowTitle(S("Запрос заголовков из MP3 и WMA файлов"));
  QFont designed(QStringLiteral("Tahoma"));
  designed.setPointSize(8);
  setFont(designed);

  GroupBox1 = new QGroupBox(S("Формат заголовков"), this);
  auto* boxes = new QVBoxLayout(GroupBox1);
  const auto box = [this, boxes](const char* name, const char* caption) {
    auto* check = new QCheckBox(S(caption), GroupBox1);
    check->setObjectName(QString::fromLatin1(name));
    boxes->addWidget(check);
    return check;
  };
  CheckBox1 = box("CheckBox1", "Имя исполнителя");
  CBYear = box("CBYear", "Год выхода альбома");
  CBAlbum = box("CBAlbum", "Название альбома");
  CBTrack = box("CBTrack", "Номер записи");
  CheckBox5 = box("CheckBox5", "Название записи");
  // These two are shown ticked but locked, and Button2Click never reads them: QueriedTitle adds
  // artist and title regardless. Being disabled themselves, they stay locked when GroupBox1 is
  // enabled again after a query.
  for (QCheckBox* always : {CheckBox1, CheckBox5}) {
    always->setChecked(true);
    always->setEnabled(false);
  }
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setAccessibleName(S("Ход запроса"));
  // At least 1, because a QProgressBar with the range 0 to 0 shows a busy animation instead of an
  // empty bar.
  ProgressBar1->setRange(0, std::max(1, MusicCount()));
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  Button2 = new QPushButton(S("Запросить"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button1 = new QPushButton(S("Закрыть"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button2);
  buttons->addWidget(Button1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addWidget(ProgressBar1);
  layout->addLayout(buttons);
  setMinimumWidth(313);

  connect(Button2, &QPushButton::clicked, this, &TQueryIDForm::Button2Click);
  connect(Button1, &QPushButton::clicked, this, &TQueryIDForm::Button1Click);
  // Esc is "Закрыть" too, and stops a running query first.
  new TKeyPreview(this, [this](QKeyEvent& key, QObject*) {
    if (key.key() != Qt::Key_Escape)
      return false;
    Button1Click();
    return true;
  });
  JOVCursorTo1 = new TJOVCursorTo(this);
  JOVCursorTo1->SetCount(10);
  // Created last, as it is handed JOVCursorTo1 and Button1, which must exist by now.
  Attention = new TDialogAttention(this, staticMetaObject, JOVCursorTo1, nullptr, Button1);
}

TQueryIDForm::~TQueryIDForm() = default;

void TQueryIDForm::Button2Click() {
  // Set again because the list may have changed size since the dialog was built or last queried.
  ProgressBar1->setRange(0, std::max(1, MusicCount()));
  ProgressBar1->setValue(0);
  GroupBox1->setEnabled(false);
  // Must come before the loop: the disabled button marks the query as running for Button1Click and
  // closeEvent, and keeps a second click from starting another loop inside processEvents.
  Button2->setEnabled(false);
  Button1->setText(S("Отменить"));
  CancelQuery = false;
  // Read once, so the whole run uses one format.
  const TitleFormat format{CBYear->isChecked(), CBAlbum->isChecked(), CBTrack->isChecked()};
  // The window answers between files: the bar moves after every file, and whatever waits
  // (a cancel, a list changed under the query) is taken before the next one once a few
  // milliseconds have gone by, which on a slow disk is every file. Taking the events after
  // each of thousands of cached files would cost more than reading their tags.
  constexpr qint64 kAnswerEveryMs = 4;
  QElapsedTimer sinceAnswer;
  sinceAnswer.start();
  // The count and the entry pointer are fetched anew on each pass, since events handled below may
  // change the list; a pointer kept across processEvents could dangle.
  for (int i = 0; i < MusicCount(); ++i) {
    if (FList* entry = GetEntry(i); entry && QueryEntryTitle(*entry, format))
      emit EntryQueried(i);
    ProgressBar1->setValue(i + 1);
    if (sinceAnswer.elapsed() >= kAnswerEveryMs) {
      QApplication::processEvents();
      sinceAnswer.restart();
    }
    // Checked after the events, so a cancel taken there stops the loop before the next file.
    // Titles already changed stay changed.
    if (CancelQuery)
      break;
  }
  // Reached after a cancel too, so the bar ends full and QueryFinished is emitted either way.
  ProgressBar1->setValue(ProgressBar1->maximum());
  emit QueryFinished();
  GroupBox1->setEnabled(true);
  Button2->setEnabled(true);
  Button1->setText(S("Закрыть"));
}

void TQueryIDForm::Button1Click() {
  // Setting the flag is enough during a query, as this then runs inside the loop's processEvents
  // and the loop sees it on return.
  if (Button2->isEnabled())
    reject();
  else
    CancelQuery = true;
}

void TQueryIDForm::closeEvent(QCloseEvent* event) {
  // Closing the window mid-query stops the query first; the dialog closes once it has ended.
  if (!Button2->isEnabled()) {
    CancelQuery = true;
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}
