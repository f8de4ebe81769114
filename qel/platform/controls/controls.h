// The control layer of the platform stand-in: controls that paint into off-screen surfaces,
// the application's message queue, the screen's cursor table and the standard child widgets
// (panel, speed button, combo box).
#pragma once

#include "qel/platform/controls/application.h"
#include "qel/platform/controls/control.h"
#include "qel/platform/controls/cursors.h"
#include "qel/platform/controls/stdctrls.h"
