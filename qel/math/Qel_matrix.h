// The matrix components: two-dimensional matrices of doubles (TMatrix) and of 32-bit integers,
// dense or sparse (TIntMatrix), and the three- and four-dimensional matrices of doubles (TMat3D,
// TMat4D); the readers of the matrix binary file, the matrix XML tags and the data fingerprints.
#pragma once

#include "qel/math/Qel_matrix/intmatrix.h"
#include "qel/math/Qel_matrix/mat3d.h"
#include "qel/math/Qel_matrix/mat4d.h"
#include "qel/math/Qel_matrix/matfile.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/math/Qel_matrix/svd.h"
#include "qel/math/Qel_matrix/unit.h"
#include "qel/math/Qel_matrix/xmltags.h"
