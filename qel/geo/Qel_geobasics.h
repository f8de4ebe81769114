// Earth models and coordinate conversions: reference ellipsoids, datums with their Helmert
// shifts to WGS 84, geodetic and Cartesian coordinates, transverse Mercator, UTM and UPS, and
// the table of countries.
#pragma once

#include "qel/geo/Qel_geobasics/coordinates.h"
#include "qel/geo/Qel_geobasics/countries.h"
#include "qel/geo/Qel_geobasics/ellipsoids.h"
#include "qel/geo/Qel_geobasics/projections.h"
#include "qel/geo/Qel_geobasics/unit.h"
