#pragma once
// Titles and lengths of MP3 files: the ID3v2 tag at the start, the ID3v1 tag at the end, and
// the first MPEG audio frame header with the Xing or VBRI header of variable-bitrate files.
//
// Files come from anywhere: every size read from a file is checked against the file before it
// is used, nothing is allocated beyond the size of the file, and a damaged tag ends the reading
// with the fields found until then.
#include <QString>
#include <QtGlobal>

#include "music/TagInfo.h"

class ByteSource;

struct TMPEGInfo {
  qint64 FileSize = 0;
  quint8 ID3v1Size = 0;    // 128 with an ID3v1 tag, else 0
  quint32 ID3v2Size = 0;   // the ID3v2 tag's size from its header + 10; 0 without a tag
  quint32 RiffOffset = 0;  // 0, or 70 or 72 for MPEG data inside a RIFF file
  quint32 FirstFrame = 0;  // file position of the first frame header
  quint32 Header = 0;      // the four header bytes, the first in the low 8 bits
  bool Valid = false;      // a frame header was found and decoded
  quint8 Protection = 0;
  quint8 LayerBits = 0;
  quint8 VersionBits = 0;
  quint8 Private = 0;
  quint8 Padding = 0;
  quint8 SampleRateIndex = 0;
  quint8 BitrateIndex = 0;
  quint8 Emphasis = 0;
  quint8 Original = 0;
  quint8 Copyright = 0;
  quint8 ModeExtension = 0;
  quint8 ChannelMode = 0;  // 3 = single channel
  quint8 Layer = 0;        // 1, 2 or 3; 0 for the reserved layer
  float Version = 0;       // 1.0, 2.0 or 2.5; 0 for the reserved version
  qint32 SampleRate = 0;   // Hz
  qint32 Bitrate = 0;      // kbit/s; -1 for the forbidden index 15
  qint32 Duration = 0;     // s
  qint32 FrameLength = 0;  // bytes
  quint32 FrameCount = 0;
  qint32 SamplesPerFrame8 = 0;  // samples per frame / 8
  quint8 XingOffset = 0;        // distance of the Xing header from the frame start
  bool HasXing = false;
  bool HasVBRI = false;
  quint32 StreamBytes = 0;  // from the Xing or VBRI header
};

// Reads the tags (and, with mpeg, the frame header) of an existing file whose extension is
// ".mp3" (case ignored); any other path leaves the records cleared. budget: the number of tag
// fields wanted (kBudgetTitleArtist or kBudgetAll). Never throws; a failed read keeps what was
// filled before it.
void ReadMP3Info(const QString& path, TID3v1Info& v1, TID3v2Info& v2, TMPEGInfo* mpeg,
                 int budget);
// The same for bytes from any source (no extension check).
void ReadMP3InfoFrom(ByteSource& source, TID3v1Info& v1, TID3v2Info& v2, TMPEGInfo* mpeg,
                     int budget);

// The text of an ID3v2 text frame's data (encoding byte first):
// - 1: UTF-16 after a byte-order mark; 2: UTF-16 big-endian without a mark; 3: UTF-8;
//   0 and anything else: Windows-1251.
// - A zero character ends the text (a terminator, or the separator of a second value).
// - Encoding 1 with fewer than 4 bytes or no mark falls back to Windows-1251.
// - Single-byte texts lose the bytes of value 32 or below at both ends and the control
//   characters inside.
QString DecodeID3v2Text(const uchar* data, qsizetype size);
