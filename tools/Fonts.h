#pragma once

#include <QFont>

namespace plitkon::tools {

// DejaVu Sans at a pixel size. The generated pictures are committed, so a silent fallback to
// another family would change them unnoticed on the next run: exits with a message if
// DejaVu Sans is not installed (Debian: fonts-dejavu-core).
QFont dejaVuSans(int pixelSize, bool bold);

}  // namespace plitkon::tools
