/*
 * Shows the score table as a ranked list and lets one finished game's score be added to it. The
 * dialog works directly on the caller's ScoreTable, so adding and clearing take effect there at
 * once, and the table must outlive the dialog. FillList takes a fresh listing from the table and
 * redraws the rows from it, which is why it follows each change. Nothing in the dialog writes to
 * the settings: loading and storing are left to the two free functions at the end, for the caller
 * to use.
 */
#include "game_window/ScoresUnit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "components/JOVCursorTo.h"
#include "shell/AllMsgUnit.h"
#include "shell/AttentionHelpers.h"
#include "shell/KeyPreview.h"
#include "shell/Settings.h"
#include "shell/SystemInfo.h"

namespace plitkon {

namespace {
constexpr int kSuggestionsCompared = 14;
}

TScoresForm::TScoresForm(ScoreTable& table, int score, bool gameOver, const QString& lastPlayerName,
                         QWidget* parent)
    : QDialog(parent), table_(table), score_(score) {
  setObjectName(QStringLiteral("ScoresForm"));
  setWindowTitle(QStringLiteral("Таблица рекордов"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  ListView1 = new QTableWidget(ScoreTable::Slots, 3, this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setAccessibleName(QStringLiteral("Таблица рекордов"));
  ListView1->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Игрок"), QStringLiteral("Результат")});
  ListView1->verticalHeader()->hide();
  ListView1->horizontalHeader()->setSectionsClickable(false);
  ListView1->setColumnWidth(0, 30);
  ListView1->setColumnWidth(1, 295);
  ListView1->setColumnWidth(2, 85);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setFrameShape(QFrame::NoFrame);
  ListView1->setFocusPolicy(Qt::NoFocus);
  ListView1->setFixedWidth(30 + 295 + 85 + 2);
  ListView1->horizontalHeader()->setStretchLastSection(true);
  ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListView1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Row height follows the font: a font height of 16 gives rows of 22. The fixed height below adds
  // up the header and all the slots, because with the scroll bars off a row that did not fit would
  // be cut off.
  ListView1->verticalHeader()->setDefaultSectionSize(ListView1->fontMetrics().height() + 6);
  ListView1->setFixedHeight(ListView1->horizontalHeader()->sizeHint().height() +
                            ScoreTable::Slots * ListView1->verticalHeader()->defaultSectionSize() + 2);

  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(true);
  // On Linux a combo box is named by its text and labelled by the caption beside it (below);
  // the line typed into gets the name itself.
  ComboBox1->lineEdit()->setAccessibleName(QStringLiteral("Игрок"));
  ComboBox1->setMaxVisibleItems(14);
  // Without this, Enter in the name line would add the typed text to the suggestions.
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  Edit1 = new QLineEdit(this);
  Edit1->setAccessibleName(QStringLiteral("Результат"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setReadOnly(true);
  Edit1->setAlignment(Qt::AlignRight);
  BitBtn1 = new QPushButton(QStringLiteral("Добавить"), this);
  BitBtn2 = new QPushButton(QStringLiteral("Закрыть"), this);
  BitBtn3 = new QPushButton(QStringLiteral("Очистить"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
  BitBtn1->setEnabled(false);
  // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in the name line
  // could add the score or start clearing the table.
  BitBtn1->setAutoDefault(false);
  BitBtn3->setAutoDefault(false);

  Edit1->setFixedWidth(85);
  auto* layout = new QGridLayout(this);
  layout->addWidget(ListView1, 0, 0, 1, 5);
  auto* playerCaption = new QLabel(QStringLiteral("Игрок"), this);
  playerCaption->setBuddy(ComboBox1);
  layout->addWidget(playerCaption, 1, 0);
  layout->addWidget(ComboBox1, 1, 1, 1, 2);
  auto* scoreCaption = new QLabel(QStringLiteral("Результат"), this);
  scoreCaption->setBuddy(Edit1);
  layout->addWidget(scoreCaption, 1, 3, Qt::AlignRight);
  layout->addWidget(Edit1, 1, 4);
  layout->addWidget(BitBtn1, 2, 0, 1, 2, Qt::AlignLeft);
  layout->addWidget(BitBtn3, 2, 2, Qt::AlignLeft);
  layout->addWidget(BitBtn2, 2, 4);
  layout->setColumnStretch(2, 1);
  // The dialog takes the size its layout asks for and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(BitBtn1, &QPushButton::clicked, this, &TScoresForm::AddClick);
  // Closing ends the dialog as rejected even after a score went in, so the caller has to ask
  // Added() and not the dialog's result.
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  connect(BitBtn3, &QPushButton::clicked, this, &TScoresForm::ClearClick);
  new TKeyPreview(this, [](QKeyEvent&, QObject*) { return false; });

  // Opening.
  ComboBox1->setEditText(lastPlayerName);
  const SystemInformation& system = SystemInfo();
  for (const QString& name : {system.RegisteredOwner, system.UserName, system.ComputerName,
                              system.RegisteredOrganization})
    AddSuggestion(name);
  for (const std::string& name : table_.names) AddSuggestion(QString::fromStdString(name));
  // The first item added to an empty combo box becomes the current one and replaces the text in
  // the line, so the last player's name is put back after the suggestions are in.
  ComboBox1->setEditText(lastPlayerName);
  FillList();
  Edit1->setText(QString::number(score_));
  // Needs FillList to have run, since that fills listing_. The comparison is strict: with a
  // minimum of 120, a score of 120 cannot be added and 121 can.
  if (gameOver && listing_.min < score_) {
    BitBtn1->setEnabled(true);
    ComboBox1->setEnabled(true);
    ComboBox1->setFocus();
  } else {
    BitBtn2->setFocus();
  }
  JOVCursorTo1 = new TJOVCursorTo(this);
  JOVCursorTo1->SetCount(TJOVCursorTo::kDefaultCount);
  attention_ = new TDialogAttention(this, staticMetaObject, JOVCursorTo1, BitBtn2, BitBtn2);
}

void TScoresForm::AddSuggestion(const QString& name) {
  if (name.isEmpty()) return;
  // Case is ignored, so after "Anna" a later "ANNA" is dropped and the first spelling stays. Only
  // the first 14 items are compared; a match further down would not stop a second entry.
  const int compared = std::min(ComboBox1->count(), kSuggestionsCompared);
  for (int i = 0; i < compared; ++i)
    if (ComboBox1->itemText(i).compare(name, Qt::CaseInsensitive) == 0) return;
  ComboBox1->addItem(name);
}

QString TScoresForm::PlayerName() const { return ComboBox1->currentText(); }

void TScoresForm::FillList() {
  listing_ = table_.List();
  ListView1->clearContents();
  for (int p = 0; p < ScoreTable::Slots; ++p) {
    const int slot = listing_.rows[p].slot;
    // Slots count from 1, and 0 marks a place without a result, whose row stays blank. Slot 3 in
    // the first row shows names[2] and scores[2] as number 1.
    if (slot == 0) continue;
    auto* number = new QTableWidgetItem(QString::number(p + 1));
    auto* name = new QTableWidgetItem(QString::fromStdString(table_.names[slot - 1]));
    auto* value = new QTableWidgetItem(QString::number(table_.scores[slot - 1]));
    value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The table widget takes ownership of the items; clearContents deletes them at the next fill.
    ListView1->setItem(p, 0, number);
    ListView1->setItem(p, 1, name);
    ListView1->setItem(p, 2, value);
  }
}

void TScoresForm::AddClick() {
  added_ = true;
  // Focus moves away first, because disabling the focused widget would make Qt pass the focus on
  // to the next one in the tab order.
  BitBtn2->setFocus();
  ComboBox1->setEnabled(false);
  // Nothing enables this button again, so a score goes in once per dialog.
  BitBtn1->setEnabled(false);
  // The name is passed as typed: it is not trimmed here, and an empty one is not refused.
  table_.Add(ComboBox1->currentText().toStdString(), score_);
  FillList();
}

void TScoresForm::ClearClick() {
  if (!AskClearList()) return;
  table_.Clear();
  // The old listing still points at the slots as they were before clearing, so it is taken again.
  FillList();
}

void TScoresForm::keyPressEvent(QKeyEvent* event) {
  // The table is left with "Закрыть" or the window's close button; Esc is not one of them.
  if (event->key() == Qt::Key_Escape) {
    // QDialog's own handler would close the dialog on Esc, so the key must not reach it.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

ScoreTable ReadStoredScores() {
  ScoreTable table;
  for (int i = 0; i < ScoreTable::Slots; ++i) {
    // Keys count from 1 and the arrays from 0, so "Name1" goes to names[0]. The fallbacks are an
    // empty name and a score of 0.
    table.names[i] = ReadString(QStringLiteral("Name%1").arg(i + 1), {}).toStdString();
    table.scores[i] = ReadInteger(QStringLiteral("Score%1").arg(i + 1), 0);
  }
  return table;
}

void WriteStoredScores(const ScoreTable& table) {
  // Empty slots are written too, so that a cleared table overwrites the names and scores stored
  // before.
  for (int i = 0; i < ScoreTable::Slots; ++i) {
    WriteString(QStringLiteral("Name%1").arg(i + 1), QString::fromStdString(table.names[i]));
    WriteInteger(QStringLiteral("Score%1").arg(i + 1), table.scores[i]);
  }
}

}  // namespace plitkon
