// The processor-identification unit: vendor, signature and its fields, feature words, brand
// index, marketing name, processor count, clock-rate measurement and the historic division
// flaw.
#pragma once

#include "qel/base/Qel_cpuid/identification.h"
#include "qel/base/Qel_cpuid/measurement.h"
#include "qel/base/Qel_cpuid/unit.h"
