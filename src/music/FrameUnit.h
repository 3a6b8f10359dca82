#pragma once
// The music engine's hidden frame: it owns the mixer, and is the one window the engine's
// user-interface side hangs off. The player owns it (and its own tick); it is made once at
// start-up, before the main window, and never shown.
//
// User-interface thread only.
#include <QWidget>

namespace plitkon {

class MixerControl;

class TFrameForm : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameForm(QWidget* parent = nullptr);
  ~TFrameForm() override;

  MixerControl& Mixer() const { return *mixer_; }

  void MixerCreate();
  void MixerDestroy();
  void MixerCallBack(int kind, quint32 line);

 private:
  MixerControl* mixer_ = nullptr;
};

// The player's frame (TMusicPlayer::Frame), or null before CreateFrameForm and after
// DestroyFrameForm.
TFrameForm* FrameForm();
// Makes the frame when there is none; returns it.
TFrameForm* CreateFrameForm();
void DestroyFrameForm();

}  // namespace plitkon
