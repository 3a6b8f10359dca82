// Any bytes as an MP3 file: ID3v2, ID3v1, the first frame header, Xing and VBRI.
#include <cstddef>
#include <cstdint>

#include "music/ByteSource.h"
#include "music/MP3Info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryByteSource source(data, static_cast<qint64>(size));
  TID3v1Info v1;
  TID3v2Info v2;
  TMPEGInfo mpeg;
  ReadMP3InfoFrom(source, v1, v2, &mpeg, kBudgetAll);
  ReadMP3InfoFrom(source, v1, v2, nullptr, kBudgetTitleArtist);
  DecodeID3v2Text(data, static_cast<qsizetype>(size));
  return 0;
}
