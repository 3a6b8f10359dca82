#include "music/FrameUnit.h"

#include "music/MixerControl.h"

#include <QPointer>

namespace plitkon {

namespace {
QPointer<TFrameForm> gFrame;
}

TFrameForm::TFrameForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrameForm"));
  resize(243, 36);
  mixer_ = new MixerControl(this);
}

TFrameForm::~TFrameForm() {
  mixer_->MixerDestroy();
}

void TFrameForm::MixerCreate() { mixer_->MixerCreate(); }
void TFrameForm::MixerDestroy() { mixer_->MixerDestroy(); }
void TFrameForm::MixerCallBack(int kind, quint32 line) { mixer_->MixerCallBack(kind, line); }

TFrameForm* FrameForm() { return gFrame.data(); }

TFrameForm* CreateFrameForm() {
  if (!gFrame) gFrame = new TFrameForm;
  return gFrame.data();
}

void DestroyFrameForm() { delete gFrame.data(); }

}  // namespace plitkon
