#pragma once
// TQueryIDForm: rebuilds the titles of the whole list from the tags of its MP3 and WMA files,
// in a format the user picks (artist and title always; year, album and track on request).
#include <QDialog>

#include "music/TagInfo.h"

class QCheckBox;
class QGroupBox;
class QProgressBar;
class QPushButton;
class TDialogAttention;
class TJOVCursorTo;
struct FList;

// The optional parts of a queried title.
struct TitleFormat {
  bool year = false;
  bool album = false;
  bool track = false;
};

// The title the tags give: the artist, then (each when asked for and not empty) year, album and
// track, then the title, joined with " - " (an empty part adds nothing). Each field is the
// ID3v2 (or WMA) one, or the ID3v1 one when that is empty. Empty when neither tag was found.
QString QueriedTitle(const TID3v1Info& v1, const TID3v2Info& v2, TitleFormat format);

// Reads the tags of the entry's file when it is an existing ".mp3" or ".wma" file and, when
// they give a title, makes it the entry's title and the file's length its length. Returns
// whether the entry changed; a file without tags, unreadable or gone leaves it as it was.
bool QueryEntryTitle(FList& entry, TitleFormat format);

class TQueryIDForm : public QDialog {
  Q_OBJECT

 public:
  explicit TQueryIDForm(QWidget* owner);
  ~TQueryIDForm() override;

  QGroupBox* GroupBox1;
  QCheckBox* CheckBox1;  // "Имя исполнителя", always
  QCheckBox* CBYear;
  QCheckBox* CBAlbum;
  QCheckBox* CBTrack;
  QCheckBox* CheckBox5;  // "Название записи", always
  QProgressBar* ProgressBar1;
  QPushButton* Button2;  // "Запросить"
  QPushButton* Button1;  // "Закрыть", "Отменить" while a query runs
  TJOVCursorTo* JOVCursorTo1;

  // Runs the query over the list (what "Запросить" does).
  void Button2Click();
  // Closes, or while a query runs, stops it after the current file.
  void Button1Click();

 signals:
  // The entry's title changed (the playlist window shows it).
  void EntryQueried(int index);
  // The query ended; the lines changed in bulk.
  void QueryFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool CancelQuery = false;
  TDialogAttention* Attention;
};
