#pragma once
// The panel beside the well: the next figure, the level, the result and the lines, the life
// bar of the difficulty, and the nine buttons (the moves, pause, the list, the two new games).
#include <QWidget>
#include <vector>

class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace plitkon {

class WellImage;

class TSidePanel : public QWidget {
  Q_OBJECT
 public:
  explicit TSidePanel(QWidget* parent);

  WellImage* Preview() const { return preview_; }
  // 1..9, row by row.
  QToolButton* Button(int number) const { return buttons_.at(number - 1); }
  void ShowScore(int score);
  // A level above the top one is the professional game.
  void ShowLevel(int level);
  void ShowLines(int lines);
  void ShowLife(int life);
  void SetLifeVisible(bool visible);

 private:
  void BuildBoxes(QVBoxLayout* side);
  void BuildButtons(QVBoxLayout* side);

  WellImage* preview_ = nullptr;
  QLabel* score_ = nullptr;  // StaticText1
  QLabel* level_ = nullptr;  // StaticText2
  QLabel* lines_ = nullptr;  // StaticText3
  QProgressBar* life_ = nullptr;
  std::vector<QToolButton*> buttons_;
};

}  // namespace plitkon
