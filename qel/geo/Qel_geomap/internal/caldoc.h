// The calibration document: its lines, the search for a block's root line and the reading of a
// block's elements, shared by the map's reader and the parser.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qel/geo/Qel_geomap/unit.h"

namespace qel {
class TextFile;
class TStream;
}  // namespace qel

namespace qel::geomap_internal {

// The markup characters as entities (&amp; &lt; &gt; &quot;) and CR and LF as character
// references (&#13; &#10;), so every byte of a name, caption or id comes back; "=" is written
// as it is, and "&#61;" still read as "=".
std::string EscapeCalText(std::string_view Text);
std::string UnescapeCalText(std::string_view Text);

// Raises the caller's error with the reason; never returns normally.
using TCalRaise = std::function<void(const std::string& Reason)>;

// The lines of one block. The stream form always writes the XML declaration, the resolution
// and the quad element (also empty). An ellipsoid ordinal outside the table is refused through
// Raise (before a line is made).
std::vector<std::string> CalDocLines(bool WriteHeader, const std::string& DataID, const TCalibData& Data,
                                     TCalibModel Model, bool StreamForm, const TCalRaise& Raise);

// Lines first (the root search), then tags, from a text file or a stream. A lone CR, an LF and
// CR LF end a line in every form.
class TCalLineSource {
 public:
  virtual ~TCalLineSource() = default;
  // False when the input has ended (Line then holds nothing).
  virtual bool ReadLine(std::string& Line) = 0;
  // The index of the next tag in GeoMapTags (15 for an unknown tag or the end of the input).
  virtual int ReadTag(std::string& Attr, std::string& Content) = 0;
  // True when nothing is left to read.
  virtual bool AtEnd() = 0;
};

class TFileCalSource final : public TCalLineSource {
 public:
  explicit TFileCalSource(TextFile& F) : FFile(F) {}
  bool ReadLine(std::string& Line) override;
  int ReadTag(std::string& Attr, std::string& Content) override;
  bool AtEnd() override;

 private:
  TextFile& FFile;
};

// A stream that cannot seek, read through a one-byte look-ahead (caldoc.cpp).
class TOneWayCalStream;

class TStreamCalSource final : public TCalLineSource {
 public:
  explicit TStreamCalSource(TStream* S);
  ~TStreamCalSource() override;
  bool ReadLine(std::string& Line) override;
  int ReadTag(std::string& Attr, std::string& Content) override;
  bool AtEnd() override;

 private:
  TStream* FStream;  // the caller's stream, or FOneWay over it
  std::unique_ptr<TOneWayCalStream> FOneWay;
  bool FEnded = false;
};

// The attributes of a candidate root line.
struct TCalRootLine {
  std::string Id;         // lower case, blanks stripped
  bool HasModel = false;  // a model attribute is present
  std::string Model;      // lower case
  std::string MapLower;   // the map attribute lower-cased
  std::string MapAsRead;  // ... and as written
  std::string Caption;
};

// Reads lines up to the root line of the block DataID (empty: the first block; blanks around
// it do not count); every candidate line goes to OnCandidate first. False when the input ends
// without a match.
bool FindCalRoot(TCalLineSource& Source, const std::string& DataID,
                 const std::function<void(const TCalRootLine&)>& OnCandidate);

// Reads a block's elements into Data up to "/geomap" (or an unknown tag). The map
// drops lines of fewer than 3 points (DropShortLines), the parser keeps them. A document that
// would take any count past its limit, or gives a negative count, or an unknown ellipsoid, or a
// number that does not read whole or lies beyond the range of a double, or text outside the
// bracketed groups, or ends before "</geomap>" (an element without its end tag included), is
// refused through Raise, with every count still within its limit. Every form refuses at the
// same place, so a refused document leaves the same record.
void ReadCalBlockTags(TCalLineSource& Source, TCalibData& Data, bool DropShortLines, const TCalRaise& Raise);

}  // namespace qel::geomap_internal
