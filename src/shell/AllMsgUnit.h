#pragma once
// The program's fixed messages. Every message box carries the program's name as its caption;
// the modal ones are application-modal over the active window.
#include <QString>

// The program's name: the caption of every message box.
inline const QString kProgramName = QStringLiteral("Plitkon");

// Information: the change takes effect after the program is restarted.
void ShowRestartNeeded();
// Warning: a command (properties, mail, web page, writing a playlist) could not be carried out.
void ShowCommandFailed();
// Question: clear the list? True when the user answers "Да".
bool AskClearList();
// Information in the modeless message window: operations are still running.
void ShowUnfinishedOperations();
