#pragma once
// The file types the music list knows: sound files and playlists, as "*.ext;" masks.
#include <QString>
#include <QStringView>

// The only sound-file types: the folder scans look for these, plain lists accept only these.
inline const QString SoundMasks =
    QStringLiteral("*.ac3;*.ape;*.flac;*.m4a;*.mid;*.midi;*.mp3;*.rmi;*.wav;*.wma;");
// The playlist types a single opened or dropped file is recognised as.
inline const QString ListMasks = QStringLiteral("*.m3u;*.m3u8;*.pls;*.wpl;*.asx;");

// "*" + the lower-case extension + ";" of a file name ("*.mp3;"); empty when the extension has
// fewer than two characters. Looked up whole in a mask list, so ".p3" never passes for "*.mp3;".
QString MaskKey(QStringView fileName);
// The file name's extension occurs in the masks (case ignored).
bool MatchesMasks(QStringView fileName, const QString& masks);

// The extension of a file name from its last "." on, as written; empty without one.
QStringView FileExtension(QStringView path);
// The name part of a path without its extension.
QStringView FileTitleOf(QStringView path);
