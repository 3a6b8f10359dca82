#pragma once
// The high-score table dialog: the ten best results, and after a game whose score enters
// the table, a name to add it under.

#include <QDialog>

#include "game/ScoreTable.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TDialogAttention;
class TJOVCursorTo;

namespace plitkon {

class TScoresForm : public QDialog {
  Q_OBJECT
 public:
  // gameOver: the last game has ended and its score was not added yet.
  TScoresForm(ScoreTable& table, int score, bool gameOver, const QString& lastPlayerName,
              QWidget* parent = nullptr);

  // The name the score went in under; empty until "Добавить".
  bool Added() const { return added_; }
  QString PlayerName() const;
  void FillList();

  QTableWidget* ListView1;
  QComboBox* ComboBox1;
  QLineEdit* Edit1;
  QPushButton* BitBtn1;  // "Добавить"
  QPushButton* BitBtn2;  // "Закрыть"
  QPushButton* BitBtn3;  // "Очистить"
  TJOVCursorTo* JOVCursorTo1;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void AddSuggestion(const QString& name);
  void AddClick();
  void ClearClick();

  ScoreTable& table_;
  int score_;
  bool added_ = false;
  ScoreTable::Listing listing_;
  TDialogAttention* attention_ = nullptr;
};

// The table as stored, under "Name1".."Name10" and "Score1".."Score10".
ScoreTable ReadStoredScores();
void WriteStoredScores(const ScoreTable& table);

}  // namespace plitkon
