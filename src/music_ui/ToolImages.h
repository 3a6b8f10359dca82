#pragma once
// The playlist window's own toolbar and menu pictures, drawn here rather than shipped, in the
// three states of its image lists: normal, disabled (grey) and hot (lit under the pointer).
#include <QIcon>

// Picture numbers as the window's buttons use them.
enum ToolImage : int {
  kImageOpen = 0,
  kImageAdd = 1,
  kImageSave = 3,
  kImageSort = 4,
  kImageColorScheme = 5,
  kImageColumns = 6,
  kImageScope = 7,
  kImageServer = 8,
  kImageSound = 9,
  kImageExit = 10,
  kImagePrevious = 11,
  kImageBegin = 12,
  kImagePlay = 13,
  kImagePause = 14,
  kImageNext = 15,
  kImageRandom = 16,
  kImageHistory = 17,
  kImageMuteOff = 18,
  kImageMuteOn = 19,
  kImageQuery = 20,
  kImageEdit = 21,
  kImageOneClick = 28,
  kImageFavorites = 41,
};

// The picture in its three states; an unknown number gives an empty icon.
QIcon ToolIcon(int image);
