#pragma once
// Command lines handed from a later start (or another program) to the serving copy.
//
// Sending: HandOverCommandLine writes the later copy's arguments as one text into the hand-over
// block. Receiving: the main window's TimerMap polls the block once a second (PollHandOver),
// and D-Bus CopyData delivers directly; both end in ReceiveHandOver, which splits the text and
// delivers its paths, in order and together, to the music player (DeliverSoundPaths).
//
// User-interface thread only.
#include <QString>
#include <QStringList>

#include <functional>

class HandOverBlock;

// --- Sending side.

// The text a later copy hands over, which the receiver splits back into exactly the arguments
// given: every argument that is not an absolute path and names an existing file or folder
// below currentFolder becomes that full path, and empty ones are left out. One argument is the
// text itself; two or more are each put in double quotes and joined by single spaces. When an
// argument holds a double quote, the text is U+0001 followed by the arguments separated by
// U+0001, with "%" and U+0001 inside them written "%25" and "%01". Empty without arguments.
QString HandOverText(const QStringList& arguments, const QString& currentFolder);
// Whether a text of that length is handed over (3..4095 units).
bool HandOverTextFits(const QString& text);
// The sending side of a later copy: writes HandOverText of arguments (current folder: the
// process's) into the block, the open one or, if none is open in this process, the serving
// copy's; that block may take up to waitMs to appear while a serving copy is starting. Returns
// whether the text was written; nothing is written without arguments or outside the limits.
bool HandOverCommandLine(const QStringList& arguments, int waitMs = 2000);

// --- Receiving side.

// The tokens of a request text by the command-line rules: characters 1..32 separate and are
// skipped; a pair of double quotes where a token would begin is skipped; inside a token a
// double quote starts a quoted stretch up to the next one (or the end), whose spaces belong to
// the token; the quotes are not part of it.
QStringList HandOverTokens(const QString& text);
// Ignores texts shorter than 3 or longer than 8191 units. A text that starts with U+0001 is a
// list of our own senders (HandOverText); any other text without a double quote is one path;
// a text with one is split into HandOverTokens. The paths go to DeliverSoundPaths in order.
void ReceiveHandOver(const QString& text);
// A text message on the bus (its CopyData method): kind 1 passes text to ReceiveHandOver and
// answers 0; any other kind is ignored with the answer 1.
uint AnswerTextMessage(uint kind, const QString& text);

// The block of the serving copy or of a later copy that found one. The process's only block;
// HandOverOpen() is whether it is mapped here.
HandOverBlock& ProcessHandOverBlock();
bool HandOverOpen();
// The serving copy's idle text: its own program file.
QString HandOverIdleText();
// One tick of TimerMap: when the block holds anything but the idle text, waits 3 ms for a
// writer still copying, reads the text again, passes it to ReceiveHandOver and makes the block
// idle again.
void PollHandOver();
// Unmaps the block (and removes it when this process created it).
void ReleaseHandOver();

// --- Where the paths go.

// Hands the paths of one request to the music player's OpenSoundPaths, which the main window
// sets as the handler (the shell sits below the player and cannot call it): they open as one
// command line. Until a handler is set, the paths are kept in the order of arrival
// (ReceivedPaths), so that the order of delivery can be seen.
void DeliverSoundPaths(const QStringList& paths);
// An empty handler makes the paths be kept again.
void SetOpenSoundPathHandler(std::function<void(const QStringList&)> handler);
QStringList ReceivedPaths();
void ClearReceivedPaths();
