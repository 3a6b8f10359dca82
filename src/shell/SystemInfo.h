#pragma once
// What the program knows about the system and its own start, gathered once at start by
// GatherSystemInformation() and read-only afterwards (except TrayStart, which the tray clears).
#include <QString>

struct SystemInformation {
  // Every desktop this program runs on offers what these Windows versions gated (quick-launch
  // hiding, double-buffered progress bars, the newer mixer), so both hold.
  bool IsXPUp = true;
  bool IsVistaUp = true;
  QString RegisteredOwner;         // the user's full name, or "Owner"
  QString RegisteredOrganization;  // none on this system: empty
  QString WindowsVersionText;      // "<NAME> версия <VERSION_ID> (сборка <kernel release>)"
  QString UserName;                // login name, or "User"
  QString ComputerName;            // host name, or "Computer"
  QString ProgramDir;              // folder of the program file, trailing "/"
  QString ProgramDataDir;          // folder of the program's data, trailing "/"
  QString VolumeControlProgram;    // full path of a volume-control program, or empty
};

// Settings read at start that the windows use later.
struct StartupSettings {
  // How many running processes of our program file are tolerated: 2 on the run that follows a
  // restart request (ReStart), else 1.
  int AllowedCopies = 1;
  // Start with the main window alone, the others hidden, until the tray icon is first clicked.
  bool TrayStart = false;
  // Standard window behaviour (all windows minimise with the main window).
  bool StartStandard = false;
  // Playback speed from SpeedSound, in per mille, 10..2000.
  int RequestedSpeed = 1000;
};

const SystemInformation& SystemInfo();
StartupSettings& Startup();

// Fills the system information, opens the settings store, reads the start-up keys and writes
// ReStart back as false. The outcome of that write decides SettingsWritable(): a store that
// cannot be written makes a read-only run, silently. Called once at start, right after the
// QApplication is created (the notification-area test needs it).
void GatherSystemInformation();

// Whether a notification area exists, the condition for the tray-related start-up settings.
bool DesktopShellRuns();

// Counts the running processes whose program file is programFile (this process included),
// compared as canonical paths; 0 when programFile is not an existing executable file. With
// activate their windows are brought forward: this process's own top-level windows directly,
// another copy of this program through its D-Bus service, other programs' windows through
// the X11 window manager.
int CountProcessesOfFile(const QString& programFile, bool activate);

// The first volume-control program found on PATH (pavucontrol, pavucontrol-qt,
// mate-volume-control), as a full path; empty when there is none.
QString FindVolumeControlProgram();
