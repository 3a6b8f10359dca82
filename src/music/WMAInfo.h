#pragma once
// Titles and lengths of WMA files from the objects of the ASF header.
//
// Files come from anywhere: an object whose size is 0 or runs past the header ends the
// reading, every length read from the file is checked against the file before it is used, and
// nothing is allocated beyond the size of the file.
#include <QString>
#include <QtGlobal>

#include "music/TagInfo.h"

class ByteSource;

struct TWMAInfo {
  qint64 FileSize = 0;
  qint64 DataStart = 0;   // the end of the header object
  quint32 MaxBitrate = 0; // bit/s, from the File Properties Object
  quint16 Channels = 0;
  quint32 SampleRate = 0;
  quint32 AvgBytes = 0;   // average bytes per second of the first audio stream
  qint32 Duration = 0;    // s
};

// Reads the tag fields (title and artist; with a budget above 2 also year, album and track)
// and, with wma, the stream figures and the duration of an existing ".wma" file (case
// ignored); any other path leaves the records cleared. Never throws; a failed read keeps what
// was filled before it.
void ReadWMAInfo(const QString& path, TID3v2Info& tags, int budget, TWMAInfo* wma);
// The same for bytes from any source (no extension check).
void ReadWMAInfoFrom(ByteSource& source, TID3v2Info& tags, int budget, TWMAInfo* wma);
