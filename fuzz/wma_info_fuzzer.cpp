// Any bytes as a WMA file: the ASF header objects with their tags and stream figures.
#include <cstddef>
#include <cstdint>

#include "music/ByteSource.h"
#include "music/WMAInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryByteSource source(data, static_cast<qint64>(size));
  TID3v2Info tags;
  TWMAInfo wma;
  ReadWMAInfoFrom(source, tags, kBudgetAll, &wma);
  ReadWMAInfoFrom(source, tags, kBudgetTitleArtist, nullptr);
  return 0;
}
