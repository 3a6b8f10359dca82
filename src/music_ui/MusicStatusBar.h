#pragma once
// The playlist window's status bar: the totals (or, while music is on, the track's progress bar
// over them), the elapsed, remaining and total time of the track.
#include <QStatusBar>

class QLabel;
class QProgressBar;

class TMusicStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  explicit TMusicStatusBar(QWidget* parent = nullptr);

  // The four panels, left to right.
  QLabel* Panel(int index) const;
  QProgressBar* ProgressBar1() const { return progress_; }

  // The track's place: the bar's range and position, the three times and the bar's hint.
  void ShowProgress(int lengthMs, int positionMs, const QString& hint);
  // Nothing plays: "0:00:00" three times, the bar at 0 without a hint.
  void ClearProgress();

 signals:
  // The progress bar was clicked at this share (0..1) of its width.
  void ProgressClicked(double share);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetTimes(int elapsedMs, int remainingMs, int totalMs);

  QLabel* panels_[4];
  QProgressBar* progress_;
  int oldSizeW_ = -1;
};
