/*
 * The resource name of a sound serves both as its file name and as the key it is loaded and played
 * under.
 */
#include "game_window/ResourceGameSounds.h"

#include <QFile>

namespace plitkon {

ResourceGameSounds::ResourceGameSounds() {
  for (GameSound s : {GameSound::Begin, GameSound::Tick, GameSound::Move, GameSound::Vanish,
                      GameSound::Thunder, GameSound::Alarm, GameSound::Death, GameSound::End}) {
    const QString name = QString::fromLatin1(SoundResourceName(s));
    QFile file(QStringLiteral(":/sounds/%1.wav").arg(name));
    // A sound that fails to open or load is left out and the others still load.
    if (file.open(QIODevice::ReadOnly) && output_.Load(name, file.readAll())) ++loaded_;
  }
}

void ResourceGameSounds::PlayGameSound(GameSound sound) {
  output_.Play(QString::fromLatin1(SoundResourceName(sound)));
}

}  // namespace plitkon
