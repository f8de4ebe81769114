// The map control: a raster map with its calibration, geo/pixel conversions, calibration
// documents, map images and synthetic maps.
#pragma once

#include "qel/geo/Qel_geomap/calfiles.h"
#include "qel/geo/Qel_geomap/geomap.h"
#include "qel/geo/Qel_geomap/landmarks.h"
#include "qel/geo/Qel_geomap/symbols.h"
#include "qel/geo/Qel_geomap/unit.h"
