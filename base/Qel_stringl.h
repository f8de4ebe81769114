// The string unit: text toolbox, number-to-text routines and the pattern matcher.
#pragma once

#include "base/Qel_stringl/format.h"
#include "base/Qel_stringl/grep.h"
#include "base/Qel_stringl/strings.h"
#include "base/Qel_stringl/types.h"
