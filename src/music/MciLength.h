#pragma once
// The length of a sound file of any type the player opens: MIDI files from their tempo map,
// every other type through the decoder library.
#include <QString>
#include <QtGlobal>

class ByteSource;

// Length in whole seconds of an existing regular file; -1 when the file does not exist or
// cannot be opened, or its length cannot be found.
int MciLengthSeconds(const QString& path);

// Length in milliseconds of a Standard MIDI File, plain or inside a RIFF "RMID" file: the time
// of the latest event of any track under the tempo changes of all tracks (500 000 µs per
// quarter note until the first). -1 when the bytes are not a MIDI file.
qint64 MidiLengthMs(ByteSource& source);
