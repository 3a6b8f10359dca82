// Lengths of files of any type: MIDI from its tempo map, other types through the decoder.
#include <gtest/gtest.h>

#include "list_test_support.h"
#include "music/ByteSource.h"
#include "music/MciLength.h"

namespace {

QByteArray Chars(std::initializer_list<char> values) {
  return QByteArray(values.begin(), static_cast<qsizetype>(values.size()));
}

QByteArray Big16(int v) { return Chars({char(v >> 8), char(v)}); }
QByteArray Big32(quint32 v) { return Big16(int(v >> 16)) + Big16(int(v & 0xFFFF)); }
QByteArray Le16(int v) { return Chars({char(v), char(v >> 8)}); }
QByteArray Le32(quint32 v) { return Le16(int(v & 0xFFFF)) + Le16(int(v >> 16)); }
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values)
    b.append(char(v));
  return b;
}
// A variable-length quantity.
QByteArray Quantity(quint32 v) {
  QByteArray b(1, char(v & 0x7F));
  while (v >>= 7)
    b.prepend(char(0x80 | (v & 0x7F)));
  return b;
}
QByteArray Tempo(quint32 delta, quint32 microseconds) {
  return Quantity(delta) + Bytes({0xFF, 0x51, 3, int(microseconds >> 16), int((microseconds >> 8) & 0xFF),
                                  int(microseconds & 0xFF)});
}
QByteArray EndOfTrack(quint32 delta) { return Quantity(delta) + Bytes({0xFF, 0x2F, 0}); }
QByteArray Track(const QByteArray& events) { return "MTrk" + Big32(events.size()) + events; }
QByteArray Midi(int division, const QList<QByteArray>& tracks) {
  QByteArray file = "MThd" + Big32(6) + Big16(1) + Big16(tracks.size()) + Big16(division);
  for (const QByteArray& t : tracks)
    file += t;
  return file;
}

// 60 beats a minute for four beats, then 120 for six: 7 s. The notes run on in running status.
QByteArray SevenSeconds() {
  const QByteArray conductor = Tempo(0, 1000000) + Tempo(384, 500000) + EndOfTrack(0);
  QByteArray notes = Quantity(0) + Bytes({0x90, 60, 100});
  for (int i = 0; i < 9; ++i)
    notes += Quantity(64) + Bytes({60, i % 2 ? 100 : 0});
  notes += Quantity(0) + Bytes({0xC0, 5}) + Quantity(0) + Bytes({0xF0, 2, 0x7E, 0xF7});
  notes += EndOfTrack(960 - 9 * 64);
  return Midi(96, {Track(conductor), Track(notes)});
}

qint64 MidiMs(const QByteArray& bytes) {
  MemoryByteSource source(bytes.constData(), bytes.size());
  return MidiLengthMs(source);
}

TEST(MidiLength, FollowsTheTempoChangesOfEveryTrack) {
  EXPECT_EQ(MidiMs(SevenSeconds()), 7000);
  // Inside a RIFF "RMID" file, after another chunk.
  const QByteArray smf = SevenSeconds();
  const QByteArray rmid = "RIFF" + Le32(4 + 12 + 8 + smf.size()) + "RMIDLIST" + Le32(3) + "abc" +
                          QByteArray(1, '\0') + "data" + Le32(smf.size()) + smf;
  EXPECT_EQ(MidiMs(rmid), 7000);
  // Time code: 25 frames of 40 ticks, 1000 ticks a second.
  EXPECT_EQ(MidiMs(Midi(0xE728, {Track(EndOfTrack(5000))})), 5000);
  // No tempo at all: 120 beats a minute.
  EXPECT_EQ(MidiMs(Midi(480, {Track(EndOfTrack(960))})), 1000);
}

TEST(MidiLength, DamagedFilesGiveWhatTheyHoldOrNothing) {
  EXPECT_EQ(MidiMs(QByteArray("not a midi file at all")), -1);
  EXPECT_EQ(MidiMs(Midi(0, {Track(EndOfTrack(10))})), -1);
  EXPECT_EQ(MidiMs(Midi(96, {})), 0);
  // A track that claims more bytes than the file has is read as far as it goes.
  QByteArray cut = SevenSeconds();
  cut.chop(4);
  EXPECT_GE(MidiMs(cut), 0);
  for (qsizetype size = 0; size <= SevenSeconds().size(); ++size)
    EXPECT_LE(MidiMs(SevenSeconds().left(size)), 7000);
  // A quantity that never ends and a status byte without a running status.
  EXPECT_EQ(MidiMs(Midi(96, {Track(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x7F}))})), 0);
  EXPECT_EQ(MidiMs(Midi(96, {Track(Quantity(96) + Bytes({0x40, 0x40}))})), 500);
}

QByteArray Wave(int seconds) {
  const int rate = 8000;
  const QByteArray samples(rate * 2 * seconds, '\0');
  return "RIFF" + Le32(36 + samples.size()) + "WAVEfmt " + Le32(16) + Le16(1) + Le16(1) +
         Le32(rate) + Le32(rate * 2) + Le16(2) + Le16(16) + "data" + Le32(samples.size()) + samples;
}

TEST(MciLengthSeconds, MidiAndOtherTypesAndFailures) {
  TestTree tree;
  EXPECT_EQ(MciLengthSeconds(tree.File(QStringLiteral("song.MID"), SevenSeconds())), 7);
  EXPECT_EQ(MciLengthSeconds(tree.File(QStringLiteral("song.wav"), Wave(3))), 3);
  EXPECT_EQ(MciLengthSeconds(tree.File(QStringLiteral("broken.mid"), "MThd")), -1);
  EXPECT_EQ(MciLengthSeconds(tree.File(QStringLiteral("noise.mp3"), QByteArray(3, '\x01'))), -1);
  EXPECT_EQ(MciLengthSeconds(tree.Path(QStringLiteral("missing.wav"))), -1);
  EXPECT_EQ(MciLengthSeconds(tree.Folder(QStringLiteral("folder.wav"))), -1);
}

}  // namespace
