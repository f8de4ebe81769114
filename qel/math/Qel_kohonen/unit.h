// The self-organising map's XML vocabulary (declared for the map's XML form).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qel {

// xmlComment and xmlInvalid exist in other vocabularies too: a namespace of its own.
namespace kohonen {
enum TKohonenXMLTag : uint8_t {
  xmlSizeX,
  xmlSizeY,
  xmlComment,
  xmlNrInsens,
  xmlMaxNeighb,
  xmlMaxSteps,
  xmlMaxAlpha,
  xmlCurStep,
  xmlCyclic,
  xmlCell,
  xmlMeanStdDev,
  xmlEndKohonen,
  xmlInvalid
};
}  // namespace kohonen
using kohonen::TKohonenXMLTag;

inline constexpr std::array<std::string_view, 13> KohonenXMLTagNames = {
    "sizex",       "sizey",  "comment", "nrinsens",   "maxneighb", "maxsteps",  "maxalpha",
    "currentstep", "cyclic", "cell",    "meanstddev", "/kohonen",  "invalidtag"};
inline constexpr std::array<std::string_view, 2> KohonenBoolWords = {"FALSE", "TRUE"};

}  // namespace qel
