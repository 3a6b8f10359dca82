/*
 * Turns a menu command or a drop into a request to open music. For a menu command,
 * MusicSourceCommand stores the tag in OpenMode, ChooseSource picks the dialog by it and leaves
 * the choice in OpenTarget with OpenRequested set, and ServeRequests is called afterwards. Drops
 * skip this shared state and go straight to OpenSoundPath.
 */
#include "music/SourceCommands.h"

#include <QFileDialog>
#include <QFileInfo>

#include "music/FileFacts.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/PlayerControl.h"
#include "music/PlayerCore.h"
#include "music/PlayerState.h"
#include "shell/AttentionHelpers.h"
#include "shell/ModalBracket.h"
#include "shell/SystemInfo.h"
#include "shell/TextHelpers.h"

namespace {

// The dialogs of the program keep still while a system dialog is open: no pointer glides.
class GlideOff {
 public:
  // Keeps the earlier setting rather than assuming it was on, so a glide already off stays off
  // afterwards.
  GlideOff() : saved_(GlideEnabled()) { SetGlideEnabled(false); }
  ~GlideOff() { SetGlideEnabled(saved_); }
  GlideOff(const GlideOff&) = delete;
  GlideOff& operator=(const GlideOff&) = delete;

 private:
  bool saved_;
};

QWidget* DialogOwner(QWidget* owner) { return Startup().StartStandard ? owner : nullptr; }

void StartAt(QFileDialog& dialog, const QString& target) {
  if (target.isEmpty())
    return;
  if (IsExistingDirectory(target)) {
    dialog.setDirectory(target);
  } else {
    // A file target opens its folder first and is then preselected there.
    dialog.setDirectory(QFileInfo(target).absolutePath());
    dialog.selectFile(target);
  }
}

}  // namespace

QString FolderPickerTitle() {
  return QStringLiteral("Выбор директории содержащей звуковые файлы");
}

QString OpenListFilter() {
  return QStringLiteral(
      "Списки M3U, M3U8, PLS, WPL, ASX (*.m3u *.m3u8 *.pls *.wpl *.asx);;M3U (*.m3u);;"
      "M3U8 (*.m3u8);;PLS (*.pls);;WPL (*.wpl);;ASX (*.asx);;Все файлы (*)");
}

void ChooseSource(QWidget* owner) {
  TPlayerData& state = Core();
  const QString first = state.MusicSources.section(u';', 0, 0);
  // OpenTarget serves first as the dialog's starting place and is overwritten by the choice. A
  // first source that no longer exists gives an empty target, which StartAt ignores.
  state.OpenTarget = IsExistingDirectory(first) || IsExistingFile(first) ? first : QString();
  // Lives to the end of the function, so the setting comes back on the early returns as well.
  GlideOff glideOff;
  if (state.OpenMode == kOpenDirectory || state.OpenMode == kAddDirectory) {
    QFileDialog dialog(DialogOwner(owner), FolderPickerTitle());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setWindowModality(Qt::ApplicationModal);
    StartAt(dialog, state.OpenTarget);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return;
    state.OpenTarget = dialog.selectedFiles().constFirst();
    state.OpenRequested = true;
  } else if (state.OpenMode == kOpenList || state.OpenMode == kAddList) {
    // Maps 3 to 1 and 4 to 2, so a list is requested with the same open and add modes as a folder.
    state.OpenMode -= 2;
    QFileDialog dialog(DialogOwner(owner), QStringLiteral("Открыть"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(OpenListFilter());
    dialog.setWindowModality(Qt::ApplicationModal);
    StartAt(dialog, state.OpenTarget);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return;
    state.OpenTarget = dialog.selectedFiles().constFirst();
    state.OpenRequested = true;
  }
}

void MusicSourceCommand(QWidget* owner, int tag) {
  BeginModalDialog();
  Core().OpenMode = tag;
  ChooseSource(owner);
  EndModalDialog();
  // Called only once the modal bracket is closed, and after a cancelled dialog too.
  ServeRequests();
}

void DropFiles(const QStringList& paths) {
  // Further paths in the same drop are ignored.
  if (!paths.isEmpty())
    OpenSoundPath(paths.constFirst());
}

void DropMimeData(const QMimeData* data) {
  const QString file = DroppedFileName(data);
  if (!file.isEmpty())
    OpenSoundPath(file);
}
