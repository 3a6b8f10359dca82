/*
 * Carries out what the user asks of the list: play, delete, move, sort, retitle, save, add files
 * and search. The row comes from the list box's selection, and edits that move entries select a
 * row again afterwards, since indexes shift. Edits are refused unless ListIdle is set;
 * EditSelectedTitle and OpenFiles test it after their dialogs, because events keep running while
 * one is open.
 */
#include "music_ui/PlaylistCommands.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>
#include <tuple>

#include "music/ListEdits.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/PlayerControl.h"
#include "music/PlayerState.h"
#include "music/PlaylistWriter.h"
#include "music/QueryIDUnit.h"
#include "music_ui/MusicListBox.h"
#include "shell/InputUnit.h"
#include "shell/MenuHelpers.h"
#include "shell/ModalBracket.h"
#include "shell/PathHelpers.h"
#include "shell/ShellUtilities.h"
#include "shell/SystemInfo.h"
#include "shell/TextHelpers.h"

TPlaylistCommands::TPlaylistCommands(TMusicPlayer& player, TMusicListBox& list, QWidget& window)
    : QObject(&window), player_(player), list_(list), window_(window) {
}

void TPlaylistCommands::PlaySelected() {
  const int row = list_.SelectedEntry();
  if (row >= 0)
    PlayEntry(row);
}

void TPlaylistCommands::DeleteSelected() {
  const int row = list_.SelectedEntry();
  if (!player_.State().ListIdle || !DeleteEntry(row)) return;
  // The next entry has moved into the deleted row, so the same number selects it. At the end it
  // steps back: with 5 entries and row 4 deleted, 4 remain and row 3 is chosen; an emptied list
  // gives -1.
  list_.SelectEntry(std::min(row, MusicCount() - 1));
}

void TPlaylistCommands::ReorderEntry(int from, int to) {
  if (!player_.State().ListIdle || !MoveEntry(from, to)) return;
  list_.SelectEntry(to);
}

void TPlaylistCommands::SortBy(int tag) {
  if (!player_.State().ListIdle || MusicCount() < 2) return;
  // Tags from kSortUp upwards set the direction, lower ones the sort key. The other half keeps its
  // last value, so one click changes one of the two and the sort uses both.
  if (tag >= kSortUp)
    sortDirection_ = tag;
  else
    sortType_ = tag;
  // The entry is remembered by its address, not its row, since the sort changes rows. If nothing
  // was selected the loop does not run and place stays -1.
  const FList* selected = GetEntry(list_.SelectedEntry());
  SortMusicList(sortType_, sortDirection_);
  int place = -1;
  for (int i = 0; selected && i < MusicCount(); ++i)
    if (GetEntry(i) == selected) {
      place = i;
      break;
    }
  list_.SelectEntry(place);
}

QMenu* TPlaylistCommands::AddSortMenu(QMenu& parent) {
  QMenu* sort = parent.addMenu(S("Сортировать"));
  sort->menuAction()->setObjectName(QStringLiteral("MISort"));
  for (auto [name, caption, tag] : {std::tuple{"MICaption", "Заголовок", int(kSortTitle)},
                                    {"MIFullName", "Полное имя", int(kSortFullName)},
                                    {"MIName", "Имя", int(kSortName)},
                                    {"MIExt", "Расширение", int(kSortExtension)},
                                    {"MISize", "Размер", int(kSortSize)},
                                    {"MIDate", "Дата", int(kSortDate)},
                                    {"", "", -1},
                                    {"MIUp", "Возрастание", int(kSortUp)},
                                    {"MIDown", "Убывание", int(kSortDown)}}) {
    if (tag < 0) {
      sort->addSeparator();
      continue;
    }
    QAction* item = AddNamedItem(sort, name, caption);
    item->setData(tag);
    item->setCheckable(true);
    // The init capture is needed because a structured binding could not be captured by its plain
    // name before C++20.
    connect(item, &QAction::triggered, this, [this, tag = tag] { SortBy(tag); });
  }
  // A click flips a checkable item's own mark, so the marks are set afresh at each opening: one
  // for the sort key and one for the direction.
  connect(sort, &QMenu::aboutToShow, this, [this, sort] {
    for (QAction* item : sort->actions()) {
      const int tag = item->data().toInt();
      if (!item->isSeparator())
        item->setChecked(tag == sortType_ || tag == sortDirection_);
    }
  });
  return sort;
}

void TPlaylistCommands::UndoEdit() {
  if (!player_.State().ListIdle) return;
  const int row = list_.SelectedEntry();
  if (UndoListEdit())
    list_.SelectEntry(std::clamp(row, 0, MusicCount() - 1));
}

void TPlaylistCommands::EditSelectedTitle() {
  const int row = list_.SelectedEntry();
  const FList* entry = GetEntry(row);
  if (!entry)
    return;
  // Copied before the dialog opens, because the entry may be gone when it closes; after that the
  // pointer serves as an identity for IndexOfEntry and is not read here.
  const QString old = entry->S1;
  const QString path = entry->S2;
  BeginModalDialog();
  QString title;
  bool accepted = false;
  {
    TInputForm input(&window_, QString::number(row + 1) + QStringLiteral(". ") + old, S("Новый заголовок"), old, 1,
                     kInputActiveText);
    // An unchanged title counts as a cancel. The inner block destroys the form before
    // EndModalDialog is called.
    accepted = input.exec() == QDialog::Accepted && input.R != old;
    title = input.R;
  }
  EndModalDialog();
  if (!accepted || !player_.State().ListIdle)
    return;
  // The dialog lets events through: a hand-over or a bus call may have loaded, sorted or cut
  // the list meanwhile. The title goes to the entry that was chosen wherever it stands now, or
  // nowhere when it has gone.
  const int now = IndexOfEntry(entry, path);
  if (now >= 0) EditEntryTitle(now, title);
}

void TPlaylistCommands::QueryTitles() {
  if (MusicCount() == 0 || !player_.State().ListIdle) return;
  BeginModalDialog();
  {
    TQueryIDForm query(&window_);
    connect(&query, &TQueryIDForm::EntryQueried, this, [this](int row) { list_.Model()->EntryChanged(row); });
    connect(&query, &TQueryIDForm::QueryFinished, this, &TPlaylistCommands::LinesRewritten);
    query.exec();
  }
  EndModalDialog();
}

void TPlaylistCommands::SaveList() {
  const TPlayerData& player = player_.State();
  if (MusicCount() == 0)
    return;
  player_.ListSavedAs(SavePlaylist(player.MusicList, 0, player.MusicSources, &window_));
}

void TPlaylistCommands::OpenFiles(int tag) {
  if (!player_.State().ListIdle) return;
  static const char* const kFilters[] = {
      ("Файлы аудио (*.mp3;*.wma;*.wav;*.flac;*.m4a;*.ac3;*.ape;*.mid;*.rmi;*.midi) "
       "(*.mp3 *.wma *.wav *.flac *.m4a *.ac3 *.ape *.mid *.rmi *.midi)"),
      "MP3 (*.mp3) (*.mp3)", "WMA (*.wma) (*.wma)", "WAV (*.wav) (*.wav)", "FLAC (*.flac) (*.flac)",
      "M4A (*.m4a) (*.m4a)", "AC3 (*.ac3) (*.ac3)", "APE (*.ape) (*.ape)",
      "MID, RMI, MIDI (*.mid;*.rmi;*.midi) (*.mid *.rmi *.midi)", "Все файлы (*.*) (*)"};
  QStringList filters;
  for (const char* filter : kFilters)
    filters.append(S(filter));
  BeginModalDialog();
  const QStringList chosen =
      QFileDialog::getOpenFileNames(&window_, QString(), QString(), filters.join(QStringLiteral(";;")));
  EndModalDialog();
  // A load may have begun while the dialog was open, so the state is tested a second time.
  if (chosen.isEmpty() || !player_.State().ListIdle) return;
  AddChosenFiles(chosen, tag == 1);
  list_.SelectEntry(tag == 1 ? 0 : MusicCount() - 1);
}

void TPlaylistCommands::OpenDropped(const QString& path) {
  const QString target = ResolveShortcut(path);
  // A target of three characters or fewer, such as a bare drive root, is passed over.
  if (target.size() > 3 && PathExists(target))
    OpenPathInWindow(true, target);
}

void TPlaylistCommands::RunVolumeControl() {
  const QString program = SystemInfo().VolumeControlProgram;
  if (program.isEmpty())
    return;
  if (CountProcessesOfFile(program, true) == 0)
    RunFile(program);
}

void TPlaylistCommands::ShowFindBox() {
  if (!findBox_) {
    findBox_ = new QLineEdit(&list_);
    findBox_->setObjectName(QStringLiteral("FindBox"));
    findBox_->setPlaceholderText(S("Найти"));
    findBox_->setAccessibleName(S("Найти"));
    findBox_->setClearButtonEnabled(true);
    connect(findBox_, &QLineEdit::textEdited, this, [this](const QString& text) {
      // While the text grows, the line found so far still counts: the search starts at it.
      const int from = std::max(-1, list_.SelectedEntry() - 1);
      // FindEntry is given the place before the selected entry: 4 when entry 5 is selected, and
      // the last index when entry 0 or none is.
      const int found = FindEntry(text, from < 0 ? MusicCount() - 1 : from);
      if (found >= 0)
        list_.SelectEntry(found);
    });
    connect(findBox_, &QLineEdit::returnPressed, this, [this] { PlaySelected(); });
    findBox_->installEventFilter(this);
  }
  // Worked out at each call, as the list's width may have changed: at 600 wide the box spans 410
  // to 590, leaving 10 at the right.
  findBox_->setGeometry(list_.width() - 190, 2, 180, findBox_->sizeHint().height());
  findBox_->show();
  findBox_->raise();
  findBox_->setFocus();
  findBox_->selectAll();
}

bool TPlaylistCommands::eventFilter(QObject* watched, QEvent* event) {
  if (watched == findBox_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
      // Esc closes the box, and only the box.
      findBox_->hide();
      list_.setFocus();
      return true;
    }
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_F3) {
      // Starts from the selected entry itself, not the one before it as typing does, so the search
      // moves on to the next match. The key is swallowed even when nothing is found.
      const int found = FindEntry(findBox_->text(), list_.SelectedEntry());
      if (found >= 0)
        list_.SelectEntry(found);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}
