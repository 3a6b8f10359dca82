#pragma once
// Shortcut files of this desktop: symbolic links, and desktop entries of Type=Link whose URL
// names the target (the freedesktop form of a shortcut to a file or a site).
#include <QString>

struct ShortcutFields {
  QString target;         // a local path, or the URL itself when it is not a file: URL
  QString arguments;      // always empty for these two kinds; kept for callers' symmetry
  QString description;    // Comment of a desktop entry, in the user's language when present
  QString workingFolder;  // Path of a desktop entry
};

// Reads a shortcut file. Returns false when the file is neither a symbolic link nor a
// readable desktop entry of Type=Link.
bool ReadShortcutFile(const QString& path, ShortcutFields& fields);
