// The atlas control: a map control that moves between registered calibrated maps.
#pragma once

#include "qel/geo/Qel_geoatlas/geoatlas.h"
#include "qel/geo/Qel_geoatlas/unit.h"
