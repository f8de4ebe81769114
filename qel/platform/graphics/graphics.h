// The graphics layer of the platform stand-in: colours, pens, brushes, fonts, bitmaps and
// image files, the canvas, the clipboard, the printer and the screen. Headless: everything
// draws into bitmaps in memory.
#pragma once

#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/canvas.h"
#include "qel/platform/graphics/clipboard.h"
#include "qel/platform/graphics/colors.h"
#include "qel/platform/graphics/drawtools.h"
#include "qel/platform/graphics/images.h"
#include "qel/platform/graphics/printers.h"
#include "qel/platform/graphics/screen.h"
