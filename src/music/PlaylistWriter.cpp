/*
 * Writes the music list to a playlist file and runs the save dialog that picks its name and
 * format. SavePlaylist proposes a name, keeps the extension in step with the chosen filter while
 * the dialog is open, then hands over to SavePlaylistAs, WritePlaylistFile and PlaylistFileBytes.
 * The format number doubles as the filter's place in the dialog's list, counted from 1, so the
 * constants, the extensions and the filter texts must keep the same order.
 */
#include "music/PlaylistWriter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>

#include "music/FileFacts.h"
#include "music/SoundTypes.h"
#include "shell/AllMsgUnit.h"
#include "shell/ModalBracket.h"

namespace {

// Keeps free text on one line by turning control characters, line breaks among them, into spaces.
// Paths are not treated so: a changed path would name another file, so entries with such paths are
// left out instead.
QString LineSafe(const QString& text) {
  QString safe = text;
  for (QChar& c : safe)
    if (c.unicode() < 32)
      c = u' ';
  return safe;
}

bool HoldsLineBreak(const QString& path) {
  return path.contains(u'\n') || path.contains(u'\r');
}

}  // namespace

QString SaveFilterExtension(int filterIndex) {
  switch (filterIndex) {
    case kSaveM3U:
      return QStringLiteral(".m3u");
    case kSavePLS:
      return QStringLiteral(".pls");
    case kSaveLSF:
      return QStringLiteral(".lsf");
    case kSaveLST:
      return QStringLiteral(".lst");
    default:
      return {};
  }
}

int SaveFilterOfExtension(const QString& extension) {
  // Relies on the kSave numbers being consecutive; 0 stands for no known playlist extension.
  for (int index = kSaveM3U; index <= kSaveLST; ++index)
    if (extension.compare(SaveFilterExtension(index), Qt::CaseInsensitive) == 0)
      return index;
  return 0;
}

QStringList SavePlaylistFilters() {
  return {QStringLiteral("Список M3U (*.m3u)"), QStringLiteral("Список PLS (*.pls)"),
          QStringLiteral("Список LSF (*.lsf)"), QStringLiteral("Список LST (*.lst)")};
}

QString ChangeFileExtension(const QString& name, const QString& extension) {
  const QStringView current = FileExtension(name);
  return name.left(name.size() - current.size()) + extension;
}

SaveDialogStart InitialSaveName(const QString& suggested, int filterIndex) {
  SaveDialogStart start;
  start.filterIndex = filterIndex;
  const QString extension = SaveFilterExtension(filterIndex);
  if (IsExistingFile(suggested)) {
    start.fileName = suggested;
  } else if (IsExistingDirectory(suggested)) {
    QString folder = suggested;
    while (folder.size() > 1 && folder.endsWith(u'/'))
      folder.chop(1);
    // The list goes beside the folder, not into it: "/music/rock/" gives "/music/rock.m3u".
    start.fileName = folder + extension;
  } else {
    // Neither a file nor a folder, so the folder part names the list: "/music/rock/x" gives
    // "rock.m3u", without a path. With no "/" at all the part is empty and the default name below
    // is used.
    const QString folderPart = suggested.left(std::max<qsizetype>(0, suggested.lastIndexOf(u'/')));
    const QString name = folderPart.mid(folderPart.lastIndexOf(u'/') + 1);
    start.fileName = name.isEmpty() ? QString() : name + extension;
  }
  if (start.fileName.isEmpty())
    start.fileName = QStringLiteral("Безымянный") + extension;
  // A playlist extension already in the name wins over the filter passed in; another one is
  // replaced, so with the M3U filter an existing "/a/b.mp3" is offered as "/a/b.m3u".
  const int chosen = SaveFilterOfExtension(FileExtension(start.fileName).toString());
  if (chosen != 0)
    start.filterIndex = chosen;
  else
    start.fileName = ChangeFileExtension(start.fileName, extension);
  return start;
}

QString RelativeListPath(const QString& entryPath, const QString& listFile) {
  QString folder = QFileInfo(listFile).absolutePath();
  // The closing "/" keeps a list in "/music" from claiming "/music2/a.mp3"; "/music/rock/a.mp3"
  // becomes "rock/a.mp3".
  if (!folder.endsWith(u'/'))
    folder += u'/';
  // File names differ by case here: only the list's own folder, exactly, makes a path relative.
  if (entryPath.startsWith(folder) && entryPath.size() > folder.size())
    return entryPath.mid(folder.size());
  return entryPath;
}

QByteArray PlaylistFileBytes(const TMusicList& entries, int format, const QString& listFile) {
  QStringList lines;
  if (format == kSaveM3U) {
    lines.append(QStringLiteral("#EXTM3U"));
    for (const auto& entry : entries) {
      if (HoldsLineBreak(entry->S2))
        continue;
      if (!entry->S3.isEmpty())
        lines.append(QStringLiteral("#EXTINF:") + LineSafe(entry->S3) + u',' + LineSafe(entry->S1));
      // The "./" that may be added below is resolved away again when PlaylistReader reads the
      // list.
      QString path = RelativeListPath(entry->S2, listFile);
      // A line that begins with "#" is a comment to every reader of M3U lists.
      if (path.startsWith(u'#'))
        path.prepend(QStringLiteral("./"));
      lines.append(path);
    }
  } else if (format == kSavePLS) {
    // Collected apart, because the header needs the number of entries written, known only once the
    // skipped ones are left out.
    QStringList body;
    int number = 0;
    for (const auto& entry : entries) {
      if (HoldsLineBreak(entry->S2))
        continue;
      const QString n = QString::number(++number);
      body.append(QStringLiteral("File") + n + u'=' + RelativeListPath(entry->S2, listFile));
      // ListTitleAndLength looks just two lines past the File line, so both lines must follow it
      // directly.
      if (!entry->S3.isEmpty()) {
        body.append(QStringLiteral("Title") + n + u'=' + LineSafe(entry->S1));
        body.append(QStringLiteral("Length") + n + u'=' + LineSafe(entry->S3));
      }
    }
    lines.append(QStringLiteral("[playlist]"));
    lines.append(QStringLiteral("NumberOfEntries=") + QString::number(number));
    lines.append(body);
  } else {
    for (const auto& entry : entries)
      if (!HoldsLineBreak(entry->S2))
        lines.append(entry->S2);
  }
  // The UTF-8 byte order mark comes first, to show the encoding to readers that look for it.
  QByteArray bytes("\xEF\xBB\xBF");
  for (const QString& line : std::as_const(lines)) {
    bytes += line.toUtf8();
    bytes += "\r\n";
  }
  return bytes;
}

bool WritePlaylistFile(const TMusicList& entries, int format, const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  // The final path is passed, not the temporary file's, because relative entries are worked out
  // from it.
  const QByteArray bytes = PlaylistFileBytes(entries, format, path);
  // Without a commit the new file is dropped and the old one stays.
  if (file.write(bytes) != bytes.size())
    return false;
  return file.commit();
}

void SaveDialog1TypeChange(QFileDialog* dialog, int filterIndex) {
  const QString extension = SaveFilterExtension(filterIndex);
  // An index of 0, from a filter not found in the list, has no extension and changes nothing.
  if (!dialog || extension.isEmpty())
    return;
  // The box itself: what the user typed, not yet a path of the dialog's folder.
  if (auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    if (!box->text().isEmpty())
      box->setText(ChangeFileExtension(box->text(), extension));
    return;
  }
  const QStringList chosen = dialog->selectedFiles();
  if (!chosen.isEmpty() && !IsExistingDirectory(chosen.constFirst()))
    dialog->selectFile(ChangeFileExtension(QFileInfo(chosen.constFirst()).fileName(), extension));
}

QString SavePlaylistAs(const TMusicList& entries, int format, const QString& path) {
  if (WritePlaylistFile(entries, format, path))
    return path;
  ShowCommandFailed();
  return {};
}

QString SavePlaylist(const TMusicList& entries, [[maybe_unused]] int kind,
                     const QString& suggested, QWidget* owner) {
  if (entries.empty())
    return {};
  // Must be matched by EndModalDialog on every way out, so a new early return belongs above this
  // line.
  BeginModalDialog();
  // The list's own kind (0, the only one passed) starts with M3U.
  const SaveDialogStart start = InitialSaveName(suggested, kSaveM3U);
  const QStringList filters = SavePlaylistFilters();
  QFileDialog dialog(owner, QStringLiteral("Сохранить как"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The type change edits the file-name box, which only Qt's own dialog lets us reach; the
  // name is replaced without a question, as the extension may still change after it.
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setNameFilters(filters);
  dialog.selectNameFilter(filters.value(start.filterIndex - 1));
  if (QFileInfo(start.fileName).isAbsolute())
    dialog.setDirectory(QFileInfo(start.fileName).absolutePath());
  dialog.selectFile(start.fileName);
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &filters](const QString& filter) {
    SaveDialog1TypeChange(&dialog, static_cast<int>(filters.indexOf(filter)) + 1);
  });
  QString saved;
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    // A filter not found gives -1 + 1 = 0, which is below kSaveM3U, and the starting format is
    // used instead.
    int format = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (format < kSaveM3U)
      format = start.filterIndex;
    // The extension is set once more, as the name in the dialog may have none or another:
    // "mix.m3u" under the PLS filter is saved as "mix.pls".
    const QString name =
        ChangeFileExtension(dialog.selectedFiles().constFirst(), SaveFilterExtension(format));
    saved = SavePlaylistAs(entries, format, name);
  }
  EndModalDialog();
  // Empty after a cancel as well as after a failed write.
  return saved;
}
