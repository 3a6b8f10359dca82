/*
 * Builds a fully hinted DejaVu Sans font, or ends the process with status 1 when Qt picks another
 * family.
 */
#include "Fonts.h"

#include <QFontInfo>

#include <cstdio>
#include <cstdlib>

namespace plitkon::tools {

QFont dejaVuSans(int pixelSize, bool bold) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setHintingPreference(QFont::PreferFullHinting);
  // QFontInfo reports the family actually matched, whereas QFont keeps the requested name.
  const QString actual = QFontInfo(font).family();
  if (actual != QStringLiteral("DejaVu Sans")) {
    std::fprintf(stderr, "DejaVu Sans is needed but the font found is \"%s\"\n", qPrintable(actual));
    std::exit(1);
  }
  return font;
}

}  // namespace plitkon::tools
