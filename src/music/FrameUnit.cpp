/*
 * Ties a hidden widget to the mixer it creates: the frame hands mixer calls on, and the free
 * functions reach the frame through the player.
 */
#include "music/FrameUnit.h"

#include "music/MixerControl.h"
#include "music/MusicPlayer.h"

namespace plitkon {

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

// Player() is called only once a player exists; otherwise the answer is null.
TFrameForm* FrameForm() { return TMusicPlayer::Exists() ? Player().Frame() : nullptr; }

TFrameForm* CreateFrameForm() { return Player().MakeFrame(); }

void DestroyFrameForm() {
  if (TMusicPlayer::Exists()) Player().DropFrame();
}

}  // namespace plitkon
