// The wavelet unit: TWavelet1D, the discrete Daubechies wavelet transform of one signal.
#pragma once

#include "qel/math/Qel_wavelet/unit.h"
#include "qel/math/Qel_wavelet/wavelet.h"
