#pragma once
// The program's settings store: one section of text values in
// $XDG_CONFIG_HOME/JOV/Plitkon.conf (QSettings, native format, user scope "JOV"/"Plitkon").
//
// Every value is written as a string: Booleans as "1"/"0", integers in decimal. The helpers
// never throw and never report: a read that fails for any reason (missing key, unreadable or
// damaged file, a value that is not a plain string, text that is not a number) gives the
// caller's default; a write that fails is dropped. The write helpers do not look at
// SettingsWritable(); callers that must not write check it themselves, except the list
// helper WriteStringList, which checks it.
//
// The store opens on first use at the location the environment names at that moment, and
// stays open until CloseSettingsStore(). Only the user-interface thread uses it.
#include <QString>
#include <QStringList>

class QSettings;

// Subkey of the music history.
inline const QString kMusicHistoryKey = QStringLiteral("Music");
// Two values the program never writes in normal use but that "Все по умолчанию"
// keeps across the reset of the section.
inline const QString kUnnamedValueKey = QStringLiteral("Default");
inline const QString kStartMenuFolderKey = QStringLiteral("Start Menu Folder");

// (Re)opens the store at the location the environment names now: the previous store object,
// if any, is synced and closed first. Returns false when the file exists but could not be read
// as settings (the run then sees defaults; a later successful write replaces the file).
bool OpenSettingsStore();
// Writes pending values out and closes the store. Safe to call when it is not open.
void CloseSettingsStore();
// Writes pending values out now. Returns false when the file could not be written.
bool SyncSettingsStore();
// The file behind the store (for messages and tests).
QString SettingsFilePath();
// The store object itself, opened on demand. Prefer the typed helpers.
QSettings& SettingsStore();

bool ReadBool(const QString& key, bool defaultValue);
void WriteBool(const QString& key, bool value);
int ReadInteger(const QString& key, int defaultValue);
// ReadInteger, then raised to lowest and lowered to highest.
int ReadIntegerInRange(const QString& key, int defaultValue, int lowest, int highest);
void WriteInteger(const QString& key, int value);
QString ReadString(const QString& key, const QString& defaultValue);
void WriteString(const QString& key, const QString& value);

// Replaces target with the values of the subkey, in the numeric order of their names "0", "1",
// ...; at most maximumCount of them when maximumCount is positive. Returns whether the list is
// non-empty afterwards.
bool ReadStringList(const QString& subkey, QStringList& target, int maximumCount);
// Only while SettingsWritable(): removes the subkey with all its values, then, for a non-empty
// list, writes its first maximumCount items (all when maximumCount is not positive) as values
// named "0", "1", ... in list order.
void WriteStringList(const QString& subkey, const QStringList& list, int maximumCount);

// Removes every value and subkey of the section and writes the empty store out.
void EraseSettingsSection();

// Whether anything may be saved in this run. Decided once at start by the first write
// (GatherSystemInformation); "Все по умолчанию" turns it off so the closing windows write
// nothing after the reset.
bool SettingsWritable();
void SetSettingsWritable(bool writable);
