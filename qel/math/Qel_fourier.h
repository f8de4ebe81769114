// The Fourier unit: TFastFourier, a radix-2 fast Fourier transform of one block of complex
// samples with weighting windows and spectrum views.
#pragma once

#include "qel/math/Qel_fourier/fourier.h"
#include "qel/math/Qel_fourier/unit.h"
