#include "game_window/SpecialUnit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "components/JOVCursorTo.h"
#include "game/Well.h"
#include "shell/AttentionHelpers.h"
#include "shell/CaptionRoom.h"
#include "shell/KeyPreview.h"

namespace plitkon {

TSpecialDlg::TSpecialDlg(int width, int height, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SpecialDlg"));
  setWindowTitle(QStringLiteral("Особые параметры поля"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* frame = new QGroupBox(this);
  auto* form = new QFormLayout(frame);
  SpinEdit1 = new QSpinBox(frame);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->setRange(MinWidth, MaxWidth);
  SpinEdit1->setValue(width);
  SpinEdit2 = new QSpinBox(frame);
  SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
  SpinEdit2->setRange(MinHeight, MaxHeight);
  SpinEdit2->setValue(height);
  form->addRow(QStringLiteral("Ширина:"), SpinEdit1);
  form->addRow(QStringLiteral("Высота:"), SpinEdit2);
  SpinEdit1->setAccessibleName(QStringLiteral("Ширина"));
  SpinEdit2->setAccessibleName(QStringLiteral("Высота"));

  OKBtn = new QPushButton(QStringLiteral("Применить"), this);
  CancelBtn = new QPushButton(QStringLiteral("Закрыть"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  MakeRoomForCaption(this);

  // The dialog has no keys of its own. The preview is there only so that a press of Alt does
  // not open a menu here, just as in the program's other windows.
  new TKeyPreview(this, [](QKeyEvent&, QObject*) { return false; });
  JOVCursorTo1 = new TJOVCursorTo(this);
  JOVCursorTo1->SetCount(TJOVCursorTo::kDefaultCount);
  // "Закрыть" changes nothing: the pointer is led there on opening and back there after a click
  // beside the dialog.
  attention_ = new TDialogAttention(this, staticMetaObject, JOVCursorTo1, CancelBtn, CancelBtn);
}

int TSpecialDlg::FieldWidth() const { return SpinEdit1->value(); }
int TSpecialDlg::FieldHeight() const { return SpinEdit2->value(); }

}  // namespace plitkon
