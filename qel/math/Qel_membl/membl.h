// TMemBasedLearner: estimates target variables of a new object from the k most similar stored
// objects (k-nearest-neighbour learning). The stored objects are the rows of ModelData; the role
// of each column (ignored, independent, target) is its ColAttrib, so it travels with the table
// into the model files.
#pragma once

#include <string>

#include "qel/base/Qel_qelbase/events.h"
#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/Qel_membl/unit.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

class TDataTable;
class TMatrix;
namespace membl_internal {
struct Access;
}

class QELNUMORIX_EXPORT TMemBasedLearner : public TComponent {
 public:
  // A 1 x 1 model table; ModelName "undefined", k 3, average, Euclidean, unscaled.
  explicit TMemBasedLearner(TComponent* AOwner = nullptr);
  ~TMemBasedLearner() override;

  // The stored objects, owned. Its OnChange and OnPercentDone carry the learner's handlers; a
  // host that replaces them stops the statistics from following the data.
  TDataTable* ModelData = nullptr;

  const std::string& ModelName() const { return FModelName; }
  void SetModelName(const std::string& Value) { FModelName = Value; }
  const std::string& Comment() const { return FComment; }
  void SetComment(const std::string& Value) { FComment = Value; }

  // k := min(Value, rows of the moment, 100), at least 1.
  int NumNearestNb() const { return FNumNearestNb; }
  void SetNumNearestNb(int Value);
  TMBLLocalModel LocalModel() const { return FLocModel; }
  void SetLocalModel(TMBLLocalModel Value) { FLocModel = Value; }
  TMBLDistMode DistMode() const { return FDistMode; }
  void SetDistMode(TMBLDistMode Value) { FDistMode = Value; }
  TMBLScalingMode ScalingMode() const { return FScalingMode; }
  void SetScalingMode(TMBLScalingMode Value) { FScalingMode = Value; }

  TOnPercentDoneEvent OnPercentDone;
  TOnMBLModelApplied OnModelApplied;

  // Column roles: mblVarIgnore outside the table (and for attributes other than 0..2 read as
  // such); writes outside are ignored.
  TMBLVarType VarType(int ix) const;
  void SetVarType(int ix, TMBLVarType Value);
  void SetAllVars(TMBLVarType Value);
  int CountIndependentVars() const;
  int CountTargetVars() const;

  // The 100 nearest neighbours of every stored object (itself included).
  void CalcNNOfModelData();
  // Row (distance) of the k-th neighbour of object obj; -1 (-1.0) outside the lists.
  int kNNOfModelData(int k, int obj) const;
  double kNNDistOfModelData(int k, int obj) const;

  // Sensor holds one value per model column and receives the estimates at the target columns.
  // 0 done, -1 a regression failed, -2 not enough objects (k >= NrOfRows, or fewer than k rows
  // at a finite distance: a row whose distance is infinite or NaN takes no neighbour slot),
  // -3 wrong length (Sensor zeroed after -2 and -3).
  int ApplyModel(TDoubleArray& Sensor, int ExcludeObj, int Tag);
  // Cross-tabulates the classes of column VarIx against those of the NumNb nearest neighbours;
  // ContTab[object class - 1][neighbour class - 1], margins in the last column and row.
  // -1 column outside, -2 not nominal or ordinal, -3 more than 100 classes (or fewer than 2),
  // -4 a class below 1.
  int CalcContingencyTable(int VarIx, int NumNb, TInt2DArray& ContTab);

  // Model files. The readers give 0 when read; LoadModelXML -1 without a readable table,
  // LoadModelBin -1 for another file's signature and -2 for a damaged file (learner unchanged).
  void StoreModelXML(const std::string& FName, const std::string& DataID) const;
  int LoadModelXML(const std::string& FName, std::string& DataId);
  void StoreModelBin(const std::string& FName, const std::string& DataID) const;
  int LoadModelBin(const std::string& FName, std::string& DataId);

 private:
  friend struct membl_internal::Access;

  double CalcDist(const TDoubleArray& Sensor, int RowIx) const;
  void DataTableChanged(TObject* Sender);
  void PercDone(TObject* Sender, int PercentDone);
  void HookModelData();
  int ProcessXmlTag(TMBLxmlTags Tag, const std::string& Attr, const std::string& Content);

  std::string FModelName = "undefined";
  std::string FComment;
  TMatrix* FMeanVarRange = nullptr;
  int FNumNearestNb = 3;
  TMBLLocalModel FLocModel = mblLMAverage;
  TMBLDistMode FDistMode = mblDistEuclid;
  TMBLScalingMode FScalingMode = mblUnscaled;
  TInt2DArray FNNList;
  TDouble2DArray FNNDist;
};

}  // namespace qel
