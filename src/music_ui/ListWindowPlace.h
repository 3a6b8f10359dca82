#pragma once
// Where the playlist window stands, kept between runs: its place and size as a whole window
// (frame and caption included), and whether it was maximized or minimized.
class QRect;
class QWidget;

// Places the window where it was left, maximized when it was; the first time beside the game
// window (gameWindow), as tall as it and at most as wide as it and the room to its right. A
// place off the screen is brought onto it.
void PlaceListWindow(QWidget& window, const QRect& gameWindow);
void WriteListWindowPlace(const QWidget& window);
