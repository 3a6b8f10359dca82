#pragma once

#include <QString>

#include <vector>

namespace plitkon::tools {

// Writes a canonical RIFF/WAVE PCM file: the 12-byte RIFF header, a 16-byte "fmt " chunk
// with format tag 1 and the "data" chunk, 44 bytes before the samples.
//
// Requires: `channels` holds one or more channels of equal length with samples in -1..1
// (louder values are clipped); `bits` is 8 (unsigned, silence 128) or 16 (signed).
// On success returns true; on failure (the file cannot be written) returns false.
bool writeWave(const QString& path, const std::vector<std::vector<double>>& channels, int sampleRate, int bits);

}  // namespace plitkon::tools
