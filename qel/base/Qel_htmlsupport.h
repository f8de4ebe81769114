// The web-text unit: the HTML template producer, word counting outside tags, and URL coding.
#pragma once

#include "qel/base/Qel_htmlsupport/producer.h"
#include "qel/base/Qel_htmlsupport/unit.h"
#include "qel/base/Qel_htmlsupport/webtext.h"
