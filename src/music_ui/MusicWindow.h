#pragma once
// The one playlist window of the process: made, found, shown and closed here.
#include <QRect>

class TMusicForm;

// The window, or null when there is none.
TMusicForm* MusicForm();
// Closes the window when it exists, else makes it and fills it: caption, lines, totals, the
// player's buttons and the entry at PlayIndex selected. It is shown at once unless the
// program's windows wait hidden in the notification area or the program is still starting.
void ShowMusicWindow();
// Restored when minimised, and brought forward.
void RaiseMusicWindow();
// The game window's place when the playlist window was last asked for: the new window's
// default place is beside it. Before any, top 100, left 0, the screen's width and its height
// less 200.
void SaveMusicWindowPlacement(const QRect& gameWindow);
QRect MusicWindowPlacement();
