// The gazetteer database: entries with names, bounding boxes and point lists or BLOBs, kept in
// seven files with sorted indexes.
#pragma once

#include "qel/geo/Qel_GeoDB/geodb.h"
#include "qel/geo/Qel_GeoDB/records.h"
#include "qel/geo/Qel_GeoDB/unit.h"
