#pragma once
// File associations: the program as the handler that opens playlist and sound files of fifteen
// types, made and undone per type, and the dialog TFileTypeForm ("Интеграция в оболочку").
//
// A type name ("mp3") stands for its MIME type (the shared MIME database's type of "x.mp3");
// types that share a MIME type (m3u and m3u8) share its state, and a type the database does not
// know cannot be associated. Associated means: the user's mimeapps.list names the program's
// desktop entry "plitkon.desktop" ($XDG_DATA_HOME/applications; its MimeType= lists the
// associated types and Exec= starts the program with the files) as the default application of
// the MIME type. The handler it replaces is kept in the settings store and given back when
// the association is undone.
#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class TDialogAttention;
class TJOVCursorTo;

inline const QString kPlaylistMasks = QStringLiteral("*.m3u;*.m3u8;*.pls;*.wpl;*.asx;");
inline const QString kSoundFileMasks =
    QStringLiteral("*.ac3;*.ape;*.flac;*.m4a;*.mid;*.midi;*.mp3;*.rmi;*.wav;*.wma;");
// The desktop entry that stands for the program in the associations.
inline const QString kProgID = QStringLiteral("plitkon.desktop");

// The playlist masks followed by the sound-file masks.
QString FileTypeMasks();
// The type names of a ";"-separated mask list: each piece loses one leading "*" and then one
// leading "."; empty pieces are skipped.
QStringList FileTypeNames(const QString& masks);
// $XDG_DATA_HOME/applications/plitkon.desktop.
QString AssociationEntryFile();
// The settings key that keeps the handler replaced for a MIME type.
QString BackupKey(const QString& mimeType);

// Makes (associate) or undoes the program's association with the type; programFile is the
// program the entry starts. Every error ends the operation silently.
void SetAssociation(bool associate, const QString& typeName, const QString& programFile);
// Whether the type is associated with the program (the user's default, and no default of the
// current desktop that names another application).
bool IsAssociated(const QString& typeName);
// With a list: fills it with the types (checked when associated, disabled when they cannot be
// associated), records each state under its type's key when the store is writable, and sorts
// it. Without: associates again every type whose key reads true (missing keys read as
// defaultValue), as the start does when RestoreType is set.
void ListFileTypes(const QString& masks, bool defaultValue, QListWidget* list);
// The start's part: ListFileTypes without a list when RestoreType is set.
void RestoreFileTypesAtStart();

class TFileTypeForm : public QDialog {
  Q_OBJECT

 public:
  explicit TFileTypeForm(QWidget* owner = nullptr);
  ~TFileTypeForm() override;

  bool SetHook() const;
  bool FlashStart() const;

  // "Применить": for each type whose check mark differs from its key, the association follows
  // the check mark and the key is written; then RestoreType. Only while the store is writable.
  void OKBtnClick();

  QGroupBox* GroupBox1;
  QListWidget* SoundCLB;
  QCheckBox* CheckBox1;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  TJOVCursorTo* JOVCursorTo1;

 private:
  void ShareCheckMark(int row);

  TDialogAttention* Attention;
};

// "Интеграция в оболочку": the dialog, modal, inside the modal bracket.
void ShowFileTypeDialog();
