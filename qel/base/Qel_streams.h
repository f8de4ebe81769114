// The stream unit: strings and binary numbers on streams, line readers, number scanners over
// streams, the mixed text and binary file stream, and the tag reader through which every
// XML-like document of the libraries is read.
#pragma once

#include "qel/base/Qel_streams/mixedfstream.h"
#include "qel/base/Qel_streams/streamio.h"
#include "qel/base/Qel_streams/tags.h"
#include "qel/base/Qel_streams/textscan.h"
#include "qel/base/Qel_streams/unit.h"
