/*
 * Builds a fixed-width column of widgets from top to bottom and then changes only their contents.
 * The constructor creates the preview and hands its layout to BuildBoxes and BuildButtons, so the
 * order of those calls is the order on screen. They also fill the pointers that the Show methods
 * use without a check. The panel holds no game state: callers push each number in, and reach the
 * preview and the buttons through accessors to draw on them or connect them.
 */
#include "game_window/SidePanel.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "game/Game.h"
#include "game_window/WellImage.h"
#include "game_window/WellRenderer.h"

namespace plitkon {

namespace {

// The fixed size keeps the panel's layout still while the number inside grows or shrinks.
QLabel* ValueBox(QWidget* parent, const char* name) {
  auto* box = new QLabel(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont bold = box->font();
  bold.setBold(true);
  box->setFont(bold);
  box->setFixedSize(52, 19);
  return box;
}

}  // namespace

TSidePanel::TSidePanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Panel2"));
  // The margins of 4 and 2 leave 115 pixels, enough for the 113-pixel preview frame and for a row
  // of buttons, which takes 3 * 34 + 2 * 2 = 106.
  setFixedWidth(121);
  QFont small = font();
  small.setPointSize(8);
  setFont(small);
  auto* side = new QVBoxLayout(this);
  side->setContentsMargins(4, 2, 2, 2);
  side->setSpacing(2);
  side->addWidget(new QLabel(QStringLiteral("Следующая"), this));
  auto* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("Panel3"));
  frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  frame->setLineWidth(1);
  frame->setFixedSize(113, 113);
  preview_ = new WellImage(false, frame);
  preview_->setObjectName(QStringLiteral("Image2"));
  preview_->setAccessibleName(QStringLiteral("Следующая фигура"));
  // The frame's line is one pixel wide, so the image starts at 1, 1 and fills the rest: 1 + 111 +
  // 1 = 113. A change of PreviewSize needs the frame's size changed with it.
  preview_->setGeometry(1, 1, PreviewSize, PreviewSize);
  side->addWidget(frame);

  BuildBoxes(side);
  BuildButtons(side);
  // Takes up any spare height at the bottom, so the widgets above stay together at the top.
  side->addStretch(1);
}

// Below the preview: the level, the result and the lines, and the life bar.
void TSidePanel::BuildBoxes(QVBoxLayout* side) {
  auto* boxes = new QGridLayout;
  boxes->setSpacing(2);
  level_ = ValueBox(this, "StaticText2");
  score_ = ValueBox(this, "StaticText1");
  lines_ = ValueBox(this, "StaticText3");
  const std::pair<const char*, QLabel*> rows[] = {{"Уровень:", level_}, {"Результат:", score_}, {"Линий:", lines_}};
  for (int row = 0; row < 3; ++row) {
    auto* caption = new QLabel(QString::fromUtf8(rows[row].first), this);
    // The caption labels its number for a screen reader: "Результат: 4", not a bare "4".
    caption->setBuddy(rows[row].second);
    boxes->addWidget(caption, row, 0);
    boxes->addWidget(rows[row].second, row, 1);
  }
  side->addLayout(boxes);

  life_ = new QProgressBar(this);
  life_->setObjectName(QStringLiteral("ProgressBar1"));
  life_->setRange(0, FullLife);
  life_->setTextVisible(false);
  life_->setFixedHeight(10);
  life_->setToolTip(QStringLiteral("Жизнь"));
  life_->setAccessibleName(QStringLiteral("Жизнь"));
  side->addWidget(life_);
}

// The nine buttons in three rows of three: the moves on top, pause and the list below them.
void TSidePanel::BuildButtons(QVBoxLayout* side) {
  const struct {
    const char* glyph;
    const char* hint;
  } buttons[] = {{"◀", "Влево"}, {"▼", "Быстрее вниз"}, {"▶", "Вправо"},
                 {"↺", "Повернуть"}, {"⤓", "Сбросить"}, {"❚❚", "Пауза"},
                 {"♫", "Показать список звуковых файлов"}, {"Н", "Новая игра"},
                 {"П", "Новая игра (профи)"}};
  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  // The index gives the object name, the place in the grid and the number for Button. For i = 4
  // that is SpeedButton5 in the middle of the middle row, returned by Button(5). Reordering the
  // table therefore changes what each number means to callers.
  for (int i = 0; i < 9; ++i) {
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
    b->setText(QString::fromUtf8(buttons[i].glyph));
    b->setToolTip(QString::fromUtf8(buttons[i].hint));
    // A screen reader says the word, not the glyph ("Влево", not "◀").
    b->setAccessibleName(QString::fromUtf8(buttons[i].hint));
    // A click must not take the keyboard focus away from the widget that has it.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(34, 24);
    buttons_.push_back(b);
    grid->addWidget(b, i / 3, i % 3);
  }
  side->addLayout(grid);
}

// The locale groups the digits of long numbers, so 12345 may show as 12,345 or with a space.
void TSidePanel::ShowScore(int score) { score_->setText(QLocale().toString(score)); }

void TSidePanel::ShowLevel(int level) {
  level_->setText(level > TopLevel ? QStringLiteral("Профи") : QString::number(level));
}

void TSidePanel::ShowLines(int lines) { lines_->setText(QLocale().toString(lines)); }

// QProgressBar ignores a value outside its range and keeps the old one. Clamping makes a life
// below zero show as an empty bar instead.
void TSidePanel::ShowLife(int life) { life_->setValue(std::clamp(life, 0, FullLife)); }

// A hidden bar gives up its place in the layout, so the buttons below move up.
void TSidePanel::SetLifeVisible(bool visible) { life_->setVisible(visible); }

}  // namespace plitkon
