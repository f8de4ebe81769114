// What every topic of the stream unit shares.
//
// Text goes to a stream one byte per character (strings hold Windows-1252 bytes) and every byte
// read becomes the character of that code. Binary numbers are little-endian whatever the
// machine; Extended is stored at its width in this build (8 bytes). The unit raises nothing of
// its own: readers report short or malformed input through their results, and a failing write
// or open raises the run-time layer's stream exceptions unchanged.
#pragma once

#include "qel/base/Qel_qelbase.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/streams.h"
