#pragma once
// Qt's own dialogs (files, folders, colours, fonts) and the edit menus of its text fields speak
// the program's language, whatever the desktop's is.
class QCoreApplication;
class QTranslator;

// Loads Qt's Russian translations (qtbase_ru from Qt's translations folder) into the
// application, which owns them. Returns them, or null, changing nothing, when they are not
// installed.
QTranslator* InstallQtTranslations(QCoreApplication* application);
