// The processor's vector intrinsics, for the source files that hold dispatched versions (see
// cpu.h). Include it in source files only: it silences, for the rest of the file, gcc 12's
// false "uninitialized" warnings on the intrinsics that start from an undefined register
// (_mm512_extracti32x4_epi32 and the like).
#pragma once

#include "qel/platform/rtl/cpu.h"

#if QEL_CPU_X86
#include <immintrin.h>
#endif

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
