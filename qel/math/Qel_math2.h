// The modelling unit: the curve fitter, least squares, covariance, eigen analysis and principal
// components, clustering and nearest neighbours, polygon geometry, smoothing, filters and
// derivatives, two-dimensional kernels and generated shapes.
#pragma once

#include "qel/math/Qel_math2/clustering.h"
#include "qel/math/Qel_math2/covariance.h"
#include "qel/math/Qel_math2/curvefit.h"
#include "qel/math/Qel_math2/eigen.h"
#include "qel/math/Qel_math2/expressions.h"
#include "qel/math/Qel_math2/filters.h"
#include "qel/math/Qel_math2/kernels2d.h"
#include "qel/math/Qel_math2/leastsquares.h"
#include "qel/math/Qel_math2/multivariate.h"
#include "qel/math/Qel_math2/polygons.h"
#include "qel/math/Qel_math2/smoothing.h"
#include "qel/math/Qel_math2/unit.h"
