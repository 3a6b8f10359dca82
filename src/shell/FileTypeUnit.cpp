/*
 * Ties file types to the program through three stores: the desktop entry listing the MIME types,
 * the user's default-handler list, and the settings, which hold a flag per type name and the
 * replaced handler per MIME type. SetAssociation changes the entry, the default and the saved
 * handler for one type; IsAssociated reads the default lists back. ListFileTypes either fills the
 * dialog's list and refreshes the flags from the real state, or repeats at start the associations
 * the flags ask for. The dialog relies on that refresh: applying compares check marks with flags
 * and touches just the types that differ.
 */
#include "shell/FileTypeUnit.h"

#include "components/JOVCursorTo.h"
#include "platform/DesktopEntries.h"
#include "platform/MimeDefaults.h"
#include "platform/ProcessTable.h"
#include "shell/AllMsgUnit.h"
#include "shell/AttentionHelpers.h"
#include "shell/KeyPreview.h"
#include "shell/ModalBracket.h"
#include "shell/Settings.h"
#include "shell/ShellLinks.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

constexpr int kColumns = 4;
constexpr int kRows = 4;
// Item data under this role holds the MIME type, empty for an unknown type; ShareCheckMark finds
// the items that belong together by it.
constexpr int kMimeRole = Qt::UserRole + 1;

// The entry's MimeType= after adding or removing one type; the entry goes when none is left.
void UpdateEntry(const QString& mimeType, bool add, const QString& programFile) {
  const QString file = AssociationEntryFile();
  QStringList types = DesktopEntryMimeTypes(file);
  // Removing before appending keeps a type listed once, however often it is associated.
  types.removeAll(mimeType);
  if (add)
    types.append(mimeType);
  if (types.isEmpty()) {
    QFile::remove(file);
    return;
  }
  QString program = programFile;
  if (program.isEmpty()) {
    // Removing a type keeps the program the entry already starts.
    QString folder;
    // An entry that cannot be read is left as it is; the folder read here is dropped, since the
    // working folder is derived from the program's path below.
    if (!ReadDesktopEntryProgram(file, program, folder))
      return;
  }
  DesktopEntry entry;
  entry.name = kProgramName;
  entry.comment = kShortcutDescription;
  entry.program = program;
  entry.fieldCodes = QStringLiteral("%F");
  entry.workingFolder = QFileInfo(program).absolutePath();
  entry.icon = ProgramIconName();
  entry.categories = {QStringLiteral("Game"), QStringLiteral("BlockGame")};
  entry.mimeTypes = types;
  WriteDesktopEntry(file, entry);
}

}  // namespace

// The playlist masks must end in ";", or the last of them and the first sound mask would fuse into
// one piece.
QString FileTypeMasks() { return kPlaylistMasks + kSoundFileMasks; }

QStringList FileTypeNames(const QString& masks) {
  QStringList names;
  // For example "*.MP3;;wav" gives "mp3" and "wav".
  for (QString piece : masks.split(u';', Qt::SkipEmptyParts)) {
    if (piece.startsWith(u'*'))
      piece.remove(0, 1);
    if (piece.startsWith(u'.'))
      piece.remove(0, 1);
    if (!piece.isEmpty())
      names.append(piece.toLower());
  }
  return names;
}

QString AssociationEntryFile() {
  return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + u'/' + kProgID;
}

// "audio/mpeg" becomes "Plitkon_Back/audio_mpeg". Types sharing a MIME type share this one saved
// handler.
QString BackupKey(const QString& mimeType) {
  // "/" would open a settings group for every MIME major type.
  return QStringLiteral("Plitkon_Back/") + QString(mimeType).replace(u'/', u'_');
}

void SetAssociation(bool associate, const QString& typeName, const QString& programFile) {
  const QString mimeType = MimeTypeForTypeName(typeName.toLower());
  if (mimeType.isEmpty())
    return;
  const QString list = UserMimeAppsFile();
  QString current;
  if (associate) {
    // The present default is read before it is overwritten below, as it is what the undo gives
    // back.
    if (!ReadDefaultHandler(list, mimeType, current))
      return;
    // The entry first: a default must never name an entry that does not exist.
    UpdateEntry(mimeType, true, programFile);
    if (!WriteDefaultHandler(list, mimeType, kProgID + u';'))
      return;
    // Associating twice must not take our own entry for the handler to give back.
    if (!current.isEmpty() && FirstHandler(current) != kProgID)
      WriteString(BackupKey(mimeType), current);
    SyncSettingsStore();
    return;
  }
  // The default is given back only while it is still ours; a handler chosen since then stays.
  if (ReadDefaultHandler(list, mimeType, current) && FirstHandler(current) == kProgID) {
    const QString backup = ReadString(BackupKey(mimeType), {});
    // The saved handler is forgotten only after it was written back, so a failed write keeps it
    // for another try.
    if (WriteDefaultHandler(list, mimeType, backup) && !backup.isEmpty()) {
      SettingsStore().remove(BackupKey(mimeType));
      SyncSettingsStore();
    }
  }
  // The type leaves our entry even when the default already belonged to another program.
  UpdateEntry(mimeType, false, {});
}

bool IsAssociated(const QString& typeName) {
  const QString mimeType = MimeTypeForTypeName(typeName.toLower());
  QString value;
  if (mimeType.isEmpty() || !ReadDefaultHandler(UserMimeAppsFile(), mimeType, value) ||
      FirstHandler(value) != kProgID)
    return false;
  // The current desktop's own list comes first when it names a default.
  for (const QString& file : DesktopSpecificMimeAppsFiles()) {
    // A list that is unreadable or names no default for the type does not overrule the user's own.
    if (ReadDefaultHandler(file, mimeType, value) && !value.isEmpty() &&
        FirstHandler(value).compare(kProgID, Qt::CaseInsensitive) != 0)
      return false;
  }
  return true;
}

void ListFileTypes(const QString& masks, bool defaultValue, QListWidget* list) {
  const QStringList types = FileTypeNames(masks);
  if (!list) {
    const QString program = OwnProgramFile();
    // This pass only adds associations: a type whose flag reads false is skipped, not undone.
    for (const QString& type : types)
      if (ReadBool(type, defaultValue))
        SetAssociation(true, type, program);
    return;
  }
  for (const QString& type : types) {
    auto* item = new QListWidgetItem(type, list);
    const QString mimeType = MimeTypeForTypeName(type);
    item->setData(kMimeRole, mimeType);
    const bool associated = IsAssociated(type);
    item->setFlags(mimeType.isEmpty() ? Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(associated ? Qt::Checked : Qt::Unchecked);
    // The flag takes the real state, even if another program took the type over since the last
    // run, so OKBtnClick later sees only what the user changed.
    if (SettingsWritable())
      WriteBool(type, associated);
  }
  list->sortItems();
}

void RestoreFileTypesAtStart() {
  if (ReadBool(QStringLiteral("RestoreType"), false))
    ListFileTypes(FileTypeMasks(), false, nullptr);
}

TFileTypeForm::TFileTypeForm(QWidget* owner)
    : QDialog(owner),
      GroupBox1(new QGroupBox(this)),
      SoundCLB(new QListWidget(GroupBox1)),
      CheckBox1(new QCheckBox(QStringLiteral("Восстанавливать при запуске"), this)),
      OKBtn(new QPushButton(QStringLiteral("Применить"), this)),
      CancelBtn(new QPushButton(QStringLiteral("Закрыть"), this)),
      JOVCursorTo1(new TJOVCursorTo(this)) {
  setObjectName(QStringLiteral("FileTypeForm"));
  setWindowTitle(QStringLiteral("Интеграция в оболочку"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  SoundCLB->setObjectName(QStringLiteral("SoundCLB"));

  // Four columns, filled top to bottom as a multi-column list box is.
  const int rowHeight = std::max(13, SoundCLB->fontMetrics().height() + 4);
  SoundCLB->setFlow(QListView::TopToBottom);
  SoundCLB->setWrapping(true);
  SoundCLB->setUniformItemSizes(true);
  SoundCLB->setGridSize(QSize(80, rowHeight));
  // Four by four cells hold the fifteen types. Both scroll bars are off, so more than sixteen
  // types would need a larger grid to stay reachable.
  SoundCLB->setFixedSize(kColumns * 80 + 2 * SoundCLB->frameWidth() + 2,
                         kRows * rowHeight + 2 * SoundCLB->frameWidth() + 2);
  SoundCLB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SoundCLB->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SoundCLB->setSelectionMode(QAbstractItemView::NoSelection);
  // The list is filled before itemChanged is connected, or setting the initial marks would already
  // run ShareCheckMark.
  ListFileTypes(FileTypeMasks(), false, SoundCLB);
  connect(SoundCLB, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { ShareCheckMark(SoundCLB->row(item)); });

  CheckBox1->setChecked(ReadBool(QStringLiteral("RestoreType"), false));
  GroupBox1->setTitle(QStringLiteral("Ассоциировать ") + kProgramName + QStringLiteral(" c файлами:"));
  SoundCLB->setAccessibleName(GroupBox1->title());
  auto* inGroup = new QVBoxLayout(GroupBox1);
  inGroup->addWidget(SoundCLB);

  for (QPushButton* button : {OKBtn, CancelBtn}) {
    button->setFixedSize(75, 25);
    button->setAutoDefault(false);
  }
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(CheckBox1);
  bottom->addStretch();
  bottom->addWidget(OKBtn);
  bottom->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addLayout(bottom);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The dialog closes even when OKBtnClick returned early because the settings cannot be written.
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    OKBtnClick();
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  new TKeyPreview(this, [](QKeyEvent&, QObject*) { return false; });

  // The step count is set first because the TDialogAttention constructor may start the opening
  // glide at once.
  JOVCursorTo1->SetCount(TJOVCursorTo::kDefaultCount);
  Attention = new TDialogAttention(this, staticMetaObject, JOVCursorTo1, CancelBtn, CancelBtn);
}

TFileTypeForm::~TFileTypeForm() = default;

bool TFileTypeForm::SetHook() const { return Attention->SetHook(); }

bool TFileTypeForm::FlashStart() const { return Attention->FlashStart(); }

void TFileTypeForm::ShareCheckMark(int row) {
  const QListWidgetItem* changed = SoundCLB->item(row);
  const QString mimeType = changed->data(kMimeRole).toString();
  // Without the blocker, marking a partner item would emit itemChanged and enter this method
  // again.
  const QSignalBlocker quiet(SoundCLB);
  for (int i = 0; i < SoundCLB->count(); ++i) {
    QListWidgetItem* item = SoundCLB->item(i);
    // Unknown types all have an empty MIME type and must not be taken for partners of one another.
    if (i != row && !mimeType.isEmpty() && item->data(kMimeRole).toString() == mimeType)
      item->setCheckState(changed->checkState());
  }
}

void TFileTypeForm::OKBtnClick() {
  if (!SettingsWritable())
    return;
  const QString program = OwnProgramFile();
  for (int i = 0; i < SoundCLB->count(); ++i) {
    const QListWidgetItem* item = SoundCLB->item(i);
    const QString type = item->text();
    const bool checked = item->checkState() == Qt::Checked;
    // When m3u and m3u8 are ticked together, both flags differ and SetAssociation runs twice for
    // one MIME type; the second run finds our own entry as the default and leaves the saved
    // handler alone.
    if (checked != ReadBool(type, false)) {
      SetAssociation(checked, type, program);
      WriteBool(type, checked);
    }
  }
  WriteBool(QStringLiteral("RestoreType"), CheckBox1->isChecked());
  SyncSettingsStore();
}

void ShowFileTypeDialog() {
  BeginModalDialog();
  {
    // The inner block destroys the dialog, and with it any pointer hook it installed, before the
    // modal bracket ends.
    TFileTypeForm dialog;
    dialog.exec();
  }
  EndModalDialog();
}
