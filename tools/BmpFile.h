#pragma once

#include <QImage>
#include <QString>

namespace plitkon::tools {

// Writes a Windows BMP (BITMAPINFOHEADER, bottom-up, uncompressed) byte by byte, because
// the game draws some of these pictures with AND/OR raster operations and so depends on
// the exact bit depth and palette order, which Qt's own BMP writer chooses by itself
// (it silently writes 4-bit files for palettes of 16 colours or fewer).
//
// Requires: the image is Format_Indexed8 (written as 8-bit with a 256-entry palette),
// Format_Mono or Format_MonoLSB (written as 1-bit, palette index 0 black, 1 white, so a
// set bit means white), or any other format (written as 24-bit RGB).
// On success returns true; on failure (the file cannot be written) returns false.
bool writeBmp(const QString& path, const QImage& image);

}  // namespace plitkon::tools
