#pragma once
// The picture the saver smears when it may not, or cannot, show the desktop:
// a hack whose user turned grabbing off, a host that gives no screenshot, and
// cindrel-render without an input.
#include "platform/image.h"

namespace cindrel {

// A colour gradient under a grid with three white windows, so a smear, the
// ash and both pass families show anywhere; nothing in it comes from a screen.
// Drawn over the whole of `into`, at its size: a hack draws it straight into
// the memory it shows, as fast as a snapshot, before its first picture.
void drawBuiltInPicture(Image& into);
// Rows [top, bottom) of the same picture, as drawBuiltInPicture draws them:
// bands of one image may be drawn apart (by threads of their own) and meet
// without a seam.
void drawBuiltInPictureRows(Image& into, int top, int bottom);

// The same picture in an image of its own.
Image builtInPicture(int width, int height);

}  // namespace cindrel
