#pragma once
// Tag records filled by the MP3 and WMA readers.
#include <QString>

// Tag fields asked of a reader: 2 reads the title and the artist; 3 and more also the year,
// the album and the track.
inline constexpr int kBudgetTitleArtist = 2;
inline constexpr int kBudgetAll = 5;

struct TID3v1Info {
  bool Ok = false;  // a tag was found
  QString Titel, Artist, Album, Year, Track, Comment, Genre;
};

// Also used for WMA files.
struct TID3v2Info {
  bool Ok = false;  // a tag was found
  QString Titel, Artist, Album, Year, Track, Genre, Verses, Comment, Composer, OrigArtist,
      Copyright, URL, Encoded, Means, Verses1, Comment1;
};
