#pragma once
// Room for a window's caption. The window manager draws the caption in the title bar, beside
// the window's icon and buttons, and cuts it ("Особ… поля") when a dialog sized only by its
// controls is narrower; the width it needs depends on the system's fonts, not on ours.

class QWidget;

// The width a window needs for its caption in the title bar: the caption in the system's
// title font, drawn bold as most title bars do, with room for the icon and three buttons.
int CaptionWidth(const QWidget* window);

// Widens a window to at least CaptionWidth: through a strut when a vertical box layout sizes
// it (a fixed-size layout heeds its items only), else through its minimum width. Call it once
// the caption and the layout are set.
void MakeRoomForCaption(QWidget* window);
