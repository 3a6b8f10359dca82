// Reading title, artist and duration of 2 000 MP3 files (ID3v2.3 with UTF-16 texts, ID3v1,
// a Xing header, whole MPEG frames), warm cache: our reader beside TagLib reading the same
// three fields with its audio properties.
#include <QDir>
#include <QString>
#include <benchmark/benchmark.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "music/MP3Info.h"
#include "music_bench_support.h"

namespace {

// Builds synthetic MP3 files on disk once, then times two readers over the same set and prints
// their speed ratio. The file list is prepared before either loop starts, so generation is not
// measured. Each loop adds up durations and checks them, so a reader that returns nothing is
// reported as an error.
const std::string kFolder = "/tmp/plitkon-bench-music/mp3";
constexpr int kFiles = 2000;
constexpr int kFrames = 40;
// 144 * 128000 / 44100 = 417.96, cut to 417.
constexpr int kFrameLength = 417;  // MPEG-1 Layer III, 128 kbit/s, 44100 Hz, no padding

std::string Big32(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
std::string Synchsafe(uint32_t v) {
  // Seven bits per byte keep the top bit clear: 300 becomes 00 00 02 2C. Values of 2^28 or more
  // would lose their high bits.
  return {char((v >> 21) & 0x7F), char((v >> 14) & 0x7F), char((v >> 7) & 0x7F), char(v & 0x7F)};
}
// The size is taken after the terminator is added and leaves out the ten-byte frame header: a
// two-letter text gives 3 + 4 + 2 = 9. Low bytes go first, to agree with the FF FE mark.
std::string Utf16Frame(const char* id, const QString& text) {
  std::string data = "\x01\xFF\xFE";
  for (QChar c : text) {
    data += char(c.unicode() & 0xFF);
    data += char(c.unicode() >> 8);
  }
  data += std::string(2, '\0');
  return std::string(id, 4) + Big32(static_cast<uint32_t>(data.size())) + std::string(2, '\0') + data;
}
std::string Field(const std::string& text, size_t width) {
  std::string field = text.substr(0, width);
  field.resize(width, '\0');
  return field;
}

std::string Mp3File(int i) {
  const std::string frames =
      Utf16Frame("TIT2", QStringLiteral("Песня номер %1").arg(i)) +
      Utf16Frame("TPE1", QStringLiteral("Исполнитель %1").arg(i % 37)) +
      Utf16Frame("TALB", QStringLiteral("Альбом %1").arg(i % 101));
  const int padding = 512;
  // The tag size covers frames and padding but not this ten-byte header.
  std::string file = "ID3\x03" + std::string(2, '\0') +
                     Synchsafe(static_cast<uint32_t>(frames.size() + padding)) + frames +
                     std::string(padding, '\0');
  const std::string header = "\xFF\xFB\x90\x44";
  // The 32 zero bytes are the stereo side information, which puts "Xing" at offset 36. The frame
  // count includes this frame, and the byte count is 40 * 417 = 16680.
  std::string first = header + std::string(32, '\0') + "Xing" + Big32(0x0F) + Big32(kFrames) +
                      Big32(kFrames * kFrameLength);
  first.resize(kFrameLength, '\0');
  file += first;
  for (int f = 1; f < kFrames; ++f)
    file += header + std::string(kFrameLength - 4, '\0');
  // The widths must add up to 128 bytes, since the tag is found by its distance from the file's
  // end. The zero before the track number marks that byte as a track.
  file += "TAG" + Field("Title " + std::to_string(i), 30) + Field("Artist", 30) +
          Field("Album", 30) + "2001" + Field("comment", 28) + std::string(1, '\0') +
          std::string(1, char(i % 20 + 1)) + std::string(1, char(12));
  return file;
}

// The list is built once per process. Files left by an earlier run are reused while the marker
// exists, so a change to Mp3File shows only after the folder is deleted.
const std::vector<std::string>& Files() {
  static std::vector<std::string> files = [] {
    std::vector<std::string> names;
    QDir().mkpath(QString::fromStdString(kFolder));
    const bool made = access((kFolder + "/.complete").c_str(), F_OK) == 0;
    for (int i = 0; i < kFiles; ++i) {
      names.push_back(kFolder + "/" + std::to_string(i) + " Песня.mp3");
      if (!made) {
        std::ofstream out(names.back(), std::ios::binary);
        out << Mp3File(i);
      }
    }
    // Written after the files, so an interrupted run generates them all again.
    std::ofstream(kFolder + "/.complete") << "1";
    return names;
  }();
  return files;
}

void BM_ReadMP3Info(benchmark::State& state) {
  std::vector<QString> paths;
  for (const std::string& f : Files())
    paths.push_back(QString::fromStdString(f));
  TID3v1Info v1;
  TID3v2Info v2;
  TMPEGInfo mpeg;
  for (auto _ : state) {
    int seconds = 0;
    for (const QString& path : paths) {
      ReadMP3Info(path, v1, v2, &mpeg, kBudgetTitleArtist);
      benchmark::DoNotOptimize(v2.Titel.size() + v2.Artist.size());
      seconds += mpeg.Duration;
    }
    // Integer division makes each file 40 * 1152 / 44100 = 1 second, 2000 in total. The title is
    // checked for the last file only.
    if (seconds != kFiles * (kFrames * 1152 / 44100) || v2.Titel.isEmpty())
      state.SkipWithError("wrong fields");
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ReadMP3Info)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_TagLibMPEG(benchmark::State& state) {
  const std::vector<std::string>& files = Files();
  for (auto _ : state) {
    int seconds = 0;
    bool titled = true;
    for (const std::string& name : files) {
      TagLib::MPEG::File file(name.c_str(), true, TagLib::AudioProperties::Average);
      const TagLib::String title = file.tag()->title();
      const TagLib::String artist = file.tag()->artist();
      titled = titled && !title.isEmpty();
      benchmark::DoNotOptimize(title.size() + artist.size());
      if (const TagLib::AudioProperties* properties = file.audioProperties())
        seconds += properties->lengthInSeconds();
    }
    if (!titled || seconds == 0)
      state.SkipWithError("wrong fields");
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_TagLibMPEG)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The names must match the registered ones, including the suffix that MinTime(2) adds, or the
  // reporter skips the pair. With false, 8 ms against 2 ms gives 4.00, which just meets the limit.
  music_bench::RatioReporter reporter({
      {"BM_ReadMP3Info/min_time:2.000", "BM_TagLibMPEG/min_time:2.000", 4.0, false},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
