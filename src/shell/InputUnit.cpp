#include "shell/InputUnit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/JOVCursorTo.h"
#include "shell/AttentionHelpers.h"
#include "shell/KeyPreview.h"

QString TrimBlanks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text.at(first).unicode() <= u' ') ++first;
  while (last > first && text.at(last - 1).unicode() <= u' ') --last;
  return text.mid(first, last - first);
}

TInputForm::TInputForm(QWidget* AOwner, const QString& AC, const QString& AL, const QString& AR,
                       quint8 AMin, quint8 AA)
    : QDialog(AOwner),
      R(AR),
      Label1(new QLabel(this)),
      CB1(new QComboBox(this)),
      OKBtn(new QPushButton(QStringLiteral("Применить"), this)),
      CancelBtn(new QPushButton(QStringLiteral("Закрыть"), this)),
      JOVCursorTo1(new TJOVCursorTo(this)),
      Min(AMin),
      A(AA),
      C(AC),
      L(AL) {
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  setWindowTitle(C);

  Label1->setText(L);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setMinimumWidth(625);
  CB1->setEditable(true);
  // The prompt names the line typed into for a screen reader (on Linux a combo box's own name
  // is its text).
  CB1->lineEdit()->setAccessibleName(L);
  CB1->setMinimumWidth(623);
  CB1->setMaxVisibleItems(24);
  // Enter must not add the text to the list: it presses "Применить" (HandleKey).
  CB1->setInsertPolicy(QComboBox::NoInsert);
  CB1->setEditText(R);

  OKBtn->setEnabled(false);
  OKBtn->setFixedSize(75, 25);
  CancelBtn->setFixedSize(75, 25);
  // Enter belongs to the combo box's rule, not to a default button of the dialog.
  OKBtn->setAutoDefault(false);
  CancelBtn->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(CB1);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(CB1, &QComboBox::editTextChanged, this, &TInputForm::UpdateOKState);
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    R = TrimBlanks(CB1->currentText());
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  new TKeyPreview(this, [this](QKeyEvent& key, QObject* receiver) {
    return HandleKey(key.key(), receiver);
  });
  UpdateOKState();

  QWidget* active = nullptr;
  switch (A) {
    case kInputActiveOK:
      // Only an enabled button can hold the focus; a disabled one leaves it to Qt.
      if (OKBtn->isEnabled()) active = OKBtn;
      break;
    case kInputActiveCancel:
      active = CancelBtn;
      break;
    case kInputActiveText:
      active = CB1;
      break;
    default:
      break;
  }
  JOVCursorTo1->SetCount(10);
  if (active != nullptr) {
    active->setFocus();
    // The target for later, no glide now.
    JOVCursorTo1->SetToControl(active);
  }
  Attention = new TDialogAttention(this, staticMetaObject, JOVCursorTo1, nullptr, CancelBtn);
}

TInputForm::~TInputForm() = default;

bool TInputForm::SetHook() const { return Attention->SetHook(); }

bool TInputForm::FlashStart() const { return Attention->FlashStart(); }

void TInputForm::UpdateOKState() {
  OKBtn->setEnabled(TrimBlanks(CB1->currentText()).size() >= Min);
}

bool TInputForm::HandleKey(int key, QObject* receiver) {
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  auto* widget = qobject_cast<QWidget*>(receiver);
  if (widget != CB1 && !CB1->isAncestorOf(widget)) return false;
  if (OKBtn->isEnabled()) OKBtn->click();
  return true;
}
