// The size of a BMP or JPEG image read from its header, so that an image too large for a map is
// refused before it is decoded.
#pragma once

#include <cstdint>
#include <string>

namespace qel::geomap_internal {

// False when the file cannot be read or its header is not understood (the decoder then decides).
bool BmpHeaderSize(const std::string& FileName, int64_t& Width, int64_t& Height);
bool JpegHeaderSize(const std::string& FileName, int64_t& Width, int64_t& Height);

}  // namespace qel::geomap_internal
