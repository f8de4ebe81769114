/*
 * Gets an image's pixel size from a few header bytes, without decoding any pixels. Both functions
 * open the file through a small reader that closes it on every return path, check the signature,
 * then pick out the size fields by offset. Width and Height are written only just before a true
 * return.
 */
#include "qel/geo/Qel_geomap/internal/imagesize.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "qel/platform/rtl/fileopen.h"

namespace qel::geomap_internal {

namespace {

// Reads Count bytes at Offset; false when the file is shorter.
class TImageHeaderFile {
 public:
  explicit TImageHeaderFile(const std::string& FileName) : FFd(OpenRegularFileToRead(FileName)) {}
  ~TImageHeaderFile() {
    if (FFd >= 0) ::close(FFd);
  }
  TImageHeaderFile(const TImageHeaderFile&) = delete;
  TImageHeaderFile& operator=(const TImageHeaderFile&) = delete;
  bool Read(int64_t Offset, uint8_t* Dest, size_t Count) const {
    if (FFd < 0) return false;
    size_t done = 0;
    // pread may deliver fewer bytes than asked, so the loop continues from what has arrived; end
    // of file or an error gives false.
    while (done < Count) {
      const ssize_t n = ::pread(FFd, Dest + done, Count - done, static_cast<off_t>(Offset + int64_t(done)));
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int FFd;
};

int64_t ImageLE16(const uint8_t* p) { return int64_t(p[0]) | (int64_t(p[1]) << 8); }
int64_t ImageLE32s(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}
int64_t ImageBE16(const uint8_t* p) { return (int64_t(p[0]) << 8) | int64_t(p[1]); }

}  // namespace

bool BmpHeaderSize(const std::string& FileName, int64_t& Width, int64_t& Height) {
  const TImageHeaderFile f(FileName);
  uint8_t h[26];
  if (!f.Read(0, h, 18) || h[0] != 'B' || h[1] != 'M') return false;
  const int64_t headerSize = ImageLE32s(h + 14);
  // The 12-byte header stores unsigned 16-bit sizes, the longer ones signed 32-bit sizes.
  if (headerSize == 12) {
    if (!f.Read(18, h + 18, 4)) return false;
    Width = ImageLE16(h + 18);
    Height = ImageLE16(h + 20);
    return true;
  }
  if (headerSize < 16 || !f.Read(18, h + 18, 8)) return false;
  // A negative height marks rows stored top-down. The value is already 64 bits wide, so even
  // -2147483648 has an absolute value.
  Width = std::llabs(ImageLE32s(h + 18));
  Height = std::llabs(ImageLE32s(h + 22));
  return true;
}

bool JpegHeaderSize(const std::string& FileName, int64_t& Width, int64_t& Height) {
  const TImageHeaderFile f(FileName);
  uint8_t b[9];
  if (!f.Read(0, b, 2) || b[0] != 0xFF || b[1] != 0xD8) return false;
  int64_t pos = 2;
  for (;;) {
    if (!f.Read(pos, b, 2) || b[0] != 0xFF) return false;
    const uint8_t marker = b[1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    // These markers stand alone, with no length field to skip by.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // image data before any frame header
    if (!f.Read(pos + 2, b, 2)) return false;
    const int64_t length = ImageBE16(b);
    if (length < 2) return false;
    // C4, C8 and CC lie within the frame range but do not start a frame.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7 || !f.Read(pos + 4, b, 5)) return false;
      Height = ImageBE16(b + 1);
      Width = ImageBE16(b + 3);
      return true;
    }
    // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
    // leads to 20.
    pos += 2 + length;
  }
}

}  // namespace qel::geomap_internal
