/*
 * Works out how long a sound file plays. A path whose key matches the MIDI list is parsed here:
 * the tracks are walked one by one, each yielding its last tick and adding to a shared list of
 * tempo changes, and only when all are read are ticks turned into time. Other paths are opened
 * with libavformat and asked for their duration. Failures come back as -1, while 0 is a valid
 * length.
 */
#include "music/MciLength.h"

#include <QFile>
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "music/ByteSource.h"
#include "music/FileFacts.h"
#include "music/SoundTypes.h"

namespace {

constexpr quint32 kDefaultTempo = 500000;  // µs per quarter note

quint32 Big32(const uchar* p) {
  return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}
quint16 Big16(const uchar* p) { return quint16((p[0] << 8) | p[1]); }
quint32 Little32(const uchar* p) {
  return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

struct TempoChange {
  quint64 tick;
  quint32 tempo;
};

// A variable-length quantity of at most four bytes; false when it runs past the end or on.
bool ReadQuantity(const std::vector<uchar>& data, size_t& at, quint32& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (at >= data.size())
      return false;
    const uchar b = data[at++];
    value = (value << 7) | (b & 0x7F);
    if (!(b & 0x80))
      return true;
  }
  return false;
}

// Walks one track's events: returns the tick of its last event, and notes its tempo changes.
quint64 ReadTrack(const std::vector<uchar>& data, std::vector<TempoChange>& tempos) {
  size_t at = 0;
  quint64 tick = 0;
  uchar running = 0;
  while (at < data.size()) {
    quint32 delta = 0;
    if (!ReadQuantity(data, at, delta) || at >= data.size())
      break;
    tick += delta;
    const uchar first = data[at];
    if (first == 0xFF) {
      quint32 length = 0;
      if (at + 1 >= data.size())
        break;
      const uchar type = data[at + 1];
      at += 2;
      if (!ReadQuantity(data, at, length) || length > data.size() - at)
        break;
      // The length was checked against the data above, so three bytes are there to read.
      if (type == 0x51 && length >= 3)
        tempos.push_back({tick, (quint32(data[at]) << 16) | (quint32(data[at + 1]) << 8) |
                                    quint32(data[at + 2])});
      at += length;
      // Meta and system exclusive events cancel running status: a data byte right after one finds
      // status 0 and ends the walk.
      running = 0;
      if (type == 0x2F)
        break;
      continue;
    }
    if (first == 0xF0 || first == 0xF7) {
      quint32 length = 0;
      ++at;
      if (!ReadQuantity(data, at, length) || length > data.size() - at)
        break;
      at += length;
      running = 0;
      continue;
    }
    // An event without a status byte of its own repeats the previous channel status, and the
    // position then already stands on its first data byte.
    uchar status = running;
    if (first & 0x80) {
      status = first;
      ++at;
    }
    if (status < 0x80 || status >= 0xF0)
      break;
    running = status;
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
    // messages two.
    const size_t dataBytes = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
    if (dataBytes > data.size() - at)
      break;
    at += dataBytes;
  }
  return tick;
}

// Where the MIDI data starts: 0, or inside the "data" chunk of a RIFF "RMID" file.
qint64 MidiStart(ByteSource& source) {
  uchar head[12];
  if (!source.ReadExactly(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "RMID", 4) != 0)
    return 0;
  qint64 at = 12;
  uchar chunk[8];
  while (source.ReadExactly(at, chunk, 8)) {
    const qint64 length = Little32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0)
      return at + 8;
    // RIFF chunks are padded to an even size: a chunk of 5 bytes moves on by 8 + 5 + 1 = 14.
    at += 8 + length + (length & 1);
  }
  // A RIFF file without a data chunk must differ from 0, which means plain MIDI data at the start.
  return -1;
}

}  // namespace

qint64 MidiLengthMs(ByteSource& source) {
  const qint64 start = MidiStart(source);
  if (start < 0)
    return -1;
  uchar header[14];
  if (!source.ReadExactly(start, header, 14) || std::memcmp(header, "MThd", 4) != 0)
    return -1;
  const quint32 headerLength = Big32(header + 4);
  if (headerLength < 6)
    return -1;
  const quint16 tracks = Big16(header + 10);
  const quint16 division = Big16(header + 12);

  std::vector<TempoChange> tempos;
  quint64 lastTick = 0;
  // The declared header length is used rather than 6, so a longer header is skipped whole.
  qint64 at = start + 8 + static_cast<qint64>(headerLength);
  int found = 0;
  uchar chunk[8];
  while (found < tracks && source.ReadExactly(at, chunk, 8)) {
    const qint64 length = Big32(chunk + 4);
    at += 8;
    // Chunks of other types are stepped over and do not count towards the tracks the header
    // promises.
    if (std::memcmp(chunk, "MTrk", 4) == 0) {
      ++found;
      // A track longer than the rest of the file is read as far as the file goes.
      const qint64 available = std::min(length, std::max<qint64>(0, source.Size() - at));
      std::vector<uchar> data(static_cast<size_t>(available));
      const qint64 got = source.ReadAt(at, data.data(), available);
      data.resize(static_cast<size_t>(std::max<qint64>(0, got)));
      lastTick = std::max(lastTick, ReadTrack(data, tempos));
    }
    at += length;
  }

  // With the top bit set, the high byte is a negative frame rate: 0xE728 means 25 frames of 40
  // ticks, so 1000 ticks a second. Tempo changes play no part here.
  if (division & 0x8000) {
    // Time code: frames per second (29 stands for 29.97) and ticks per frame.
    const int fps = -static_cast<qint8>(division >> 8);
    const int ticksPerFrame = division & 0xFF;
    if (fps <= 0 || ticksPerFrame == 0)
      return -1;
    const double framesPerSecond = fps == 29 ? 29.97 : fps;
    return static_cast<qint64>(static_cast<double>(lastTick) * 1000.0 /
                               (framesPerSecond * ticksPerFrame));
  }
  if (division == 0)
    return -1;
  // Changes were gathered track by track, and the unsigned subtraction below would wrap if they
  // were not in tick order. Of several at one tick the last one read takes effect, as those before
  // it span no ticks.
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
  // Sums the stretches between tempo changes. With division 480, a change to 250000 at tick 960
  // and the last event at 1920: 960 * 500000 / 480 = 1000000 µs, plus 960 * 250000 / 480 = 500000
  // µs, gives 1500 ms.
  double microseconds = 0;
  quint64 tick = 0;
  quint32 tempo = kDefaultTempo;
  for (const TempoChange& change : tempos) {
    if (change.tick >= lastTick)
      break;
    microseconds += static_cast<double>(change.tick - tick) * tempo / division;
    tick = change.tick;
    tempo = change.tempo;
  }
  microseconds += static_cast<double>(lastTick - tick) * tempo / division;
  return static_cast<qint64>(microseconds / 1000.0);
}

int MciLengthSeconds(const QString& path) {
  if (!IsExistingFile(path))
    return -1;
  const QString key = MaskKey(path);
  if (!key.isEmpty() && QStringLiteral("*.mid;*.rmi;*.midi;").contains(key)) {
    FileByteSource source(path);
    if (!source.IsOpen())
      return -1;
    const qint64 ms = MidiLengthMs(source);
    return ms < 0 ? -1 : static_cast<int>(std::min<qint64>(ms / 1000, INT_MAX));
  }
  AVFormatContext* context = nullptr;
  if (avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
    return -1;
  qint64 duration = context->duration;
  // Opening may find no duration in the header; only then is the slower probing of the streams
  // done.
  if (duration == AV_NOPTS_VALUE || duration <= 0) {
    if (avformat_find_stream_info(context, nullptr) >= 0)
      duration = context->duration;
  }
  // Closing frees the context, so the duration has to be copied out before.
  avformat_close_input(&context);
  if (duration == AV_NOPTS_VALUE || duration < 0)
    return -1;
  return static_cast<int>(std::min<qint64>(duration / AV_TIME_BASE, INT_MAX));
}
