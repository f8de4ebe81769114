// PNG through libpng. libpng reports errors by longjmp: every libpng call runs inside one
// function that holds the setjmp and no object with a destructor; stream exceptions raised in
// the callbacks are caught there, kept, and raised again after the jump.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <exception>
#include <string>

#include "qel/platform/graphics/internal/codecs.h"

namespace qel::graphics_internal {

namespace {

// Largest expansion of deflate data; a stream shorter than raw size / this cannot hold the image.
constexpr int64_t kMaxDeflateRatio = 1032;

// Shared between the callbacks and the code that starts Decode or Encode. It lives in the frame of
// ReadPng or WritePng, outside the function that holds the setjmp, so its contents survive the
// jump.
struct PngCtx {
  TStream* St = nullptr;
  std::exception_ptr Pending;
  char Msg[200] = {};
};

void OnError(png_structp Png, png_const_charp Msg) {
  auto* c = static_cast<PngCtx*>(png_get_error_ptr(Png));
  // Msg starts zeroed and its last byte is never written here, so a message that is cut still ends
  // in 0.
  std::strncpy(c->Msg, Msg != nullptr ? Msg : "unknown error", sizeof(c->Msg) - 1);
  // libpng requires that its error handler does not return; this lands in the setjmp of Decode or
  // Encode, which then returns false.
  png_longjmp(Png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp Png, png_bytep Data, size_t Length) {
  auto* c = static_cast<PngCtx*>(png_get_io_ptr(Png));
  bool ok = false;
  try {
    ok = c->St->Read(Data, static_cast<int64_t>(Length)) == static_cast<int64_t>(Length);
  } catch (...) {
    c->Pending = std::current_exception();
  }
  // Raised only after the catch block has ended, because the jump must not leave a handler that is
  // still active. A short read takes the same path with Pending empty.
  if (!ok) png_error(Png, "data ends early");
}

void OnWrite(png_structp Png, png_bytep Data, size_t Length) {
  auto* c = static_cast<PngCtx*>(png_get_io_ptr(Png));
  bool ok = false;
  try {
    c->St->WriteBuffer(Data, static_cast<int64_t>(Length));
    ok = true;
  } catch (...) {
    c->Pending = std::current_exception();
  }
  if (!ok) png_error(Png, "write failed");
}

// Must exist although it does nothing: given a null flush function, libpng falls back to one that
// treats the io pointer as a FILE.
void OnFlush(png_structp) {}

// RGBA (R lowest) laid on white, to 0x00BBGGRR.
void Flatten(TColor* Px, size_t N) {
  for (size_t i = 0; i < N; ++i) {
    const uint32_t v = static_cast<uint32_t>(Px[i]);
    // Opaque pixels keep their colour; black at alpha 128 gives (0 * 128 + 255 * 127 + 127) / 255
    // = 127 per channel. The top byte ends as 0 either way.
    Px[i] = static_cast<TColor>(Blend(uint32_t(clWhite), v & kRGBMask, v >> 24));
  }
}

// Everything that may jump; false after a libpng error.
bool Decode(png_structp Png, png_infop Info, int64_t StreamBytes, RawImage& Out, const ProgressFn& Progress) {
  if (setjmp(png_jmpbuf(Png))) return false;
  png_read_info(Png, Info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, ctype = 0, interlace = 0;
  png_get_IHDR(Png, Info, &w, &h, &depth, &ctype, &interlace, nullptr, nullptr);
  if (int64_t(w) * int64_t(h) > kMaxImagePixels)
    throw EInvalidGraphic("PNG image is not valid: too large (" + std::to_string(w) + " x " + std::to_string(h) + ")");
  const int channels = png_get_channels(Png, Info);
  // Each row is one filter byte plus its pixel bits rounded up to whole bytes. For 1000 x 1000 RGB
  // at 8 bits raw is 3,001,000, so fewer than 2,908 remaining stream bytes are refused before any
  // pixel memory is taken.
  const int64_t raw = int64_t(h) * (1 + (int64_t(w) * channels * depth + 7) / 8);
  if (StreamBytes * kMaxDeflateRatio < raw)
    throw EInvalidGraphic("PNG image is not valid: data too short for its size");

  const bool alpha = (ctype & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(Png, Info, PNG_INFO_tRNS) != 0;
  png_set_expand(Png);
  png_set_strip_16(Png);
  png_set_gray_to_rgb(Png);
  // Without alpha a 255 byte is added, so that the row has four bytes per pixel here too and
  // Flatten treats it as opaque.
  if (!alpha) png_set_filler(Png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(Png);
  png_read_update_info(Png, Info);
  // Rows are read straight into w pixels of Out.Px, so a longer row would write past them.
  if (png_get_rowbytes(Png, Info) != size_t(w) * 4) png_error(Png, "unexpected row layout");

  Out.W = static_cast<int>(w);
  Out.H = static_cast<int>(h);
  Out.Format = pf24bit;
  ProgressSteps steps(Progress, Out.H);
  if (passes == 1) {
    // Rows are taken as they come, so truncated data never costs the whole image's memory.
    for (png_uint_32 y = 0; y < h; ++y) {
      Out.Px.resize(size_t(y + 1) * w);
      // Taken anew for each row because resize may move the buffer.
      TColor* row = Out.Px.data() + size_t(y) * w;
      png_read_row(Png, reinterpret_cast<png_bytep>(row), nullptr);
      Flatten(row, w);
      steps.Row(static_cast<int>(y + 1));
    }
  } else {
    Out.Px.assign(size_t(w) * h, 0);
    for (int pass = 0; pass < passes; ++pass) {
      for (png_uint_32 y = 0; y < h; ++y)
        png_read_row(Png, reinterpret_cast<png_bytep>(Out.Px.data() + size_t(y) * w), nullptr);
      // Passes are reported as rows: with h = 100 and 7 passes the first gives 14 and the last
      // 100.
      steps.Row(static_cast<int>(int64_t(h) * (pass + 1) / passes));
    }
    // Must wait for the last pass: flattening clears the alpha byte, and later passes keep the
    // pixels of earlier ones, so flattening those again would turn them white.
    Flatten(Out.Px.data(), Out.Px.size());
  }
  // Up to the end chunk, so the stream is left just behind the image.
  png_read_end(Png, nullptr);
  steps.Done();
  return true;
}

bool Encode(png_structp Png, png_infop Info, const TBitmap& B, const ProgressFn& Progress) {
  if (setjmp(png_jmpbuf(Png))) return false;
  const auto w = static_cast<png_uint_32>(B.Width()), h = static_cast<png_uint_32>(B.Height());
  png_set_IHDR(Png, Info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(Png, Info, 3780, 3780, PNG_RESOLUTION_METER);  // 96 pixels per inch
  png_write_info(Png, Info);
  png_set_filler(Png, 0, PNG_FILLER_AFTER);  // rows hold 4 bytes per pixel; the fourth is dropped
  ProgressSteps steps(Progress, B.Height());
  for (png_uint_32 y = 0; y < h; ++y) {
    png_write_row(Png, reinterpret_cast<png_const_bytep>(B.ScanLine(static_cast<int>(y))));
    steps.Row(static_cast<int>(y + 1));
  }
  png_write_end(Png, nullptr);
  steps.Done();
  return true;
}

}  // namespace

void ReadPng(TStream& St, RawImage& Out, const ProgressFn& Progress) {
  const int64_t bytes = St.Size() - St.Position();
  png_byte sig[8];
  if (bytes < 8 || St.Read(sig, 8) != 8 || png_sig_cmp(sig, 0, 8) != 0)
    throw EInvalidGraphic("PNG image is not valid: no PNG signature");
  PngCtx ctx;
  ctx.St = &St;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, OnError, OnWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // Frees the libpng structures on each way out, including exceptions thrown by Decode itself. It
  // stands here and not in Decode, so the jump cannot skip it.
  struct Guard {
    png_structp* P;
    png_infop* I;
    ~Guard() { png_destroy_read_struct(P, I, nullptr); }
  } guard{&png, &info};
  if (png == nullptr || info == nullptr) throw EOutOfResources("Out of system resources");
  png_set_read_fn(png, &ctx, OnRead);
  // The signature has already been consumed; without this call libpng would look for it again.
  png_set_sig_bytes(png, 8);
  if (!Decode(png, info, bytes, Out, Progress)) {
    // The stream's own exception takes precedence over the general libpng message that followed
    // from it.
    if (ctx.Pending) std::rethrow_exception(ctx.Pending);
    throw EInvalidGraphic(std::string("PNG image is not valid: ") + ctx.Msg);
  }
}

void WritePng(TStream& St, const TBitmap& B, const ProgressFn& Progress) {
  if (B.Empty()) throw EInvalidGraphicOperation("Cannot save an empty image as PNG");
  PngCtx ctx;
  ctx.St = &St;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, OnError, OnWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  struct Guard {
    png_structp* P;
    png_infop* I;
    ~Guard() { png_destroy_write_struct(P, I); }
  } guard{&png, &info};
  if (png == nullptr || info == nullptr) throw EOutOfResources("Out of system resources");
  png_set_write_fn(png, &ctx, OnWrite, OnFlush);
  if (!Encode(png, info, B, Progress)) {
    if (ctx.Pending) std::rethrow_exception(ctx.Pending);
    throw EInvalidGraphic(std::string("PNG image could not be written: ") + ctx.Msg);
  }
}

}  // namespace qel::graphics_internal
