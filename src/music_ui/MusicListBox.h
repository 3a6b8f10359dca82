#pragma once
// The playlist's list control: a view over the music list that never copies it, drawn line by
// line as the playlist shows it (" N. " in the number colour, then the title; the selected line
// inverted), in one column with vertical scrolling or in several side by side.
//
// The view reads the list only between loads: a load lets events through while it scans, so
// the model shows no rows from the moment a load begins until the list is whole again.
#include <QAbstractListModel>
#include <QColor>
#include <QFontMetrics>
#include <QListView>
#include <QStyledItemDelegate>

class QDrag;

class TMusicListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit TMusicListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // One row per entry of the list as it is now.
  void Refill();
  // No rows until the next Refill (a load is rebuilding the list).
  void Empty();
  // The entry's title or path changed.
  void EntryChanged(int row);

 private:
  int rows_ = 0;
};

class TMusicListBox : public QListView {
  Q_OBJECT

 public:
  explicit TMusicListBox(QWidget* parent = nullptr);

  TMusicListModel* Model() const { return model_; }

  // Colours of the lines: the background (the list colour), the titles, the numbers (also the
  // selected line's background).
  QColor ListColor() const { return listColor_; }
  void SetListColor(const QColor& color);
  QColor FontColor() const { return fontColor_; }
  void SetFontColor(const QColor& color);
  QColor NumberColor() const { return numberColor_; }
  void SetNumberColor(const QColor& color);

  // Line interval 0..2 (the "Интервал" items); the line height follows the font and it.
  int Interval() const { return interval_; }
  void SetInterval(int interval);
  void SetListFont(const QFont& font);
  int LineHeight() const;
  // The metrics of the list's font.
  const QFontMetrics& Metrics() const { return metrics_; }
  // Where the text starts below a line's top.
  int OffsetTop() const { return offsetTop_; }

  // Columns: -1 automatic (as many as it takes to show every entry), 0 one scrolling column,
  // 1..8 that many side by side with horizontal scrolling.
  int Columns() const { return columns_; }
  void SetColumns(int columns);
  // The columns in use now.
  int ColumnCount() const { return columnCount_; }
  // Lays the lines out again for the current columns and size.
  void ApplyColumns();

  // Hints over the lines ("Всплывающие подсказки"): number and title, path, and the length
  // when known; none while Alt, Ctrl or Shift is held.
  void SetShowHints(bool show) { showHints_ = show; }
  bool ShowHints() const { return showHints_; }
  // The hint of the entry at row, empty for none.
  static QString HintOf(int row);

  // The path a drag of the entry carries: its file, when the file is there and is a sound file
  // or a playlist; empty otherwise (such an entry is not dragged).
  static QString DragPathOf(int row);

  // Selects and shows the entry (none when out of range).
  void SelectEntry(int row);
  int SelectedEntry() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void startDrag(Qt::DropActions actions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Carries out a drag of an entry; a test sees the actions offered here.
  virtual Qt::DropAction RunDrag(QDrag* drag, Qt::DropActions allowed, Qt::DropAction proposed);

 signals:
  // The user moved the current line with a key that walks the list (arrows, pages, Home, End);
  // the program's own selections and a letter typed to find a line are not such a move.
  void CursorMovedByKey(int row);
  // An entry of this list was dropped on the line to (the line under the drop, or -1).
  void EntryDropped(int from, int to);
  // Something from outside was dropped: the first local file it carries.
  void PathDropped(const QString& path);

 private:
  int AutoColumnCount() const;
  void ApplyPalette();
  void ApplyMetrics();

  TMusicListModel* model_;
  QColor listColor_{0x18, 0x3C, 0x7B};
  QColor fontColor_{Qt::white};
  QColor numberColor_{0x9C, 0xC0, 0xFF};
  int interval_ = 0;
  int offsetTop_ = 0;
  QFontMetrics metrics_{QFont()};
  int columns_ = 0;
  int columnCount_ = 1;
  bool showHints_ = true;
};
