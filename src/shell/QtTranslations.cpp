/*
 * A translator is parented to the application, loaded, then installed; failure at either step
 * discards it.
 */
#include "shell/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QTranslator* InstallQtTranslations(QCoreApplication* application) {
  if (!application)
    return nullptr;
  auto* translator = new QTranslator(application);
  if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    // Without this, the unused translator would stay the application's child until exit.
    delete translator;
    return nullptr;
  }
  return translator;
}
