// JPEG through libjpeg(-turbo). Its errors end in longjmp: every libjpeg call runs inside one
// function that holds the setjmp and no object with a destructor; stream exceptions raised in
// the source and destination managers are caught there, kept, and raised again after the jump.
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <exception>
#include <memory>
#include <string>

#include "qel/platform/graphics/internal/codecs.h"

namespace qel::graphics_internal {

namespace {

// Memory libjpeg may take for a progressive image's coefficients.
constexpr long kMaxDecoderMemory = 256L << 20;
constexpr size_t kBufSize = 65536;

struct ErrorMgr {
  jpeg_error_mgr Pub;
  jmp_buf Jump;
  char Msg[JMSG_LENGTH_MAX];
};

void OnErrorExit(j_common_ptr Info) {
  auto* e = reinterpret_cast<ErrorMgr*>(Info->err);
  (*Info->err->format_message)(Info, e->Msg);
  longjmp(e->Jump, 1);
}

void OnOutputMessage(j_common_ptr) {}

// Warnings pass, except entropy data that ends before the image does: libjpeg would go on with
// empty blocks, so a small file could claim a huge image and have all its memory taken.
void OnEmitMessage(j_common_ptr Info, int Level) {
  if (Level >= 0) return;
  if (Info->err->msg_code == JWRN_HIT_MARKER) (*Info->err->error_exit)(Info);
  ++Info->err->num_warnings;
}

void InitErrors(ErrorMgr& E) {
  jpeg_std_error(&E.Pub);
  E.Pub.error_exit = OnErrorExit;
  E.Pub.output_message = OnOutputMessage;
  E.Pub.emit_message = OnEmitMessage;
  E.Msg[0] = '\0';
}

struct Source {
  jpeg_source_mgr Pub;
  TStream* St;
  std::exception_ptr Pending;
  JOCTET Buf[kBufSize];
};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr Info) {
  auto* s = reinterpret_cast<Source*>(Info->src);
  int64_t n = 0;
  try {
    n = s->St->Read(s->Buf, kBufSize);
  } catch (...) {
    s->Pending = std::current_exception();
    n = -1;
  }
  // Data that ends before the image does is an error, not grey rows.
  if (n <= 0) ERREXIT(Info, JERR_INPUT_EOF);
  s->Pub.next_input_byte = s->Buf;
  s->Pub.bytes_in_buffer = static_cast<size_t>(n);
  return TRUE;
}

void SkipInput(j_decompress_ptr Info, long Count) {
  auto* s = reinterpret_cast<Source*>(Info->src);
  if (Count <= 0) return;
  while (static_cast<size_t>(Count) > s->Pub.bytes_in_buffer) {
    Count -= static_cast<long>(s->Pub.bytes_in_buffer);
    FillInput(Info);
  }
  s->Pub.next_input_byte += Count;
  s->Pub.bytes_in_buffer -= static_cast<size_t>(Count);
}

void TermSource(j_decompress_ptr) {}

struct Dest {
  jpeg_destination_mgr Pub;
  TStream* St;
  std::exception_ptr Pending;
  JOCTET Buf[kBufSize];
};

void InitDest(j_compress_ptr Info) {
  auto* d = reinterpret_cast<Dest*>(Info->dest);
  d->Pub.next_output_byte = d->Buf;
  d->Pub.free_in_buffer = kBufSize;
}

bool Flush(j_compress_ptr Info, size_t Count) {
  auto* d = reinterpret_cast<Dest*>(Info->dest);
  try {
    d->St->WriteBuffer(d->Buf, static_cast<int64_t>(Count));
    return true;
  } catch (...) {
    d->Pending = std::current_exception();
    return false;
  }
}

boolean EmptyOutput(j_compress_ptr Info) {
  if (!Flush(Info, kBufSize)) ERREXIT(Info, JERR_FILE_WRITE);
  InitDest(Info);
  return TRUE;
}

void TermDest(j_compress_ptr Info) {
  auto* d = reinterpret_cast<Dest*>(Info->dest);
  if (!Flush(Info, kBufSize - d->Pub.free_in_buffer)) ERREXIT(Info, JERR_FILE_WRITE);
}

struct ReadCtx {
  jpeg_decompress_struct Info;
  ErrorMgr Err;
  Source Src;
};

// Everything that may jump; false after a libjpeg error.
bool Decode(ReadCtx& C, RawImage& Out, std::vector<JSAMPLE>& Cmyk, const ProgressFn& Progress) {
  if (setjmp(C.Err.Jump)) return false;
  jpeg_create_decompress(&C.Info);
  C.Info.src = &C.Src.Pub;
  jpeg_read_header(&C.Info, TRUE);
  if (int64_t(C.Info.image_width) * int64_t(C.Info.image_height) > kMaxImagePixels)
    throw EInvalidGraphic("JPEG image is not valid: too large (" + std::to_string(C.Info.image_width) + " x " +
                          std::to_string(C.Info.image_height) + ")");
  C.Info.mem->max_memory_to_use = kMaxDecoderMemory;
  const bool cmyk = C.Info.jpeg_color_space == JCS_CMYK || C.Info.jpeg_color_space == JCS_YCCK;
  C.Info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
  jpeg_start_decompress(&C.Info);
  const JDIMENSION w = C.Info.output_width, h = C.Info.output_height;
  if (C.Info.output_components != 4) ERREXIT(&C.Info, JERR_CONVERSION_NOTIMPL);
  if (cmyk) Cmyk.resize(size_t(w) * 4);
  Out.W = static_cast<int>(w);
  Out.H = static_cast<int>(h);
  Out.Format = pf24bit;
  ProgressSteps steps(Progress, Out.H);
  while (C.Info.output_scanline < h) {
    const JDIMENSION y = C.Info.output_scanline;
    // Rows are taken as they come, so truncated data never costs the whole image's memory.
    Out.Px.resize(size_t(y + 1) * w);
    TColor* row = Out.Px.data() + size_t(y) * w;
    JSAMPROW target = cmyk ? Cmyk.data() : reinterpret_cast<JSAMPROW>(row);
    if (jpeg_read_scanlines(&C.Info, &target, 1) != 1) ERREXIT(&C.Info, JERR_INPUT_EOF);
    if (cmyk) {
      // Adobe files store the inks inverted.
      const bool inverted = C.Info.saw_Adobe_marker;
      for (JDIMENSION x = 0; x < w; ++x) {
        const JSAMPLE* p = Cmyk.data() + size_t(x) * 4;
        uint32_t k = p[3], ch[3] = {p[0], p[1], p[2]};
        if (!inverted) {
          k = 255 - k;
          for (uint32_t& v : ch) v = 255 - v;
        }
        row[x] = RGB(static_cast<uint8_t>((ch[0] * k + 127) / 255), static_cast<uint8_t>((ch[1] * k + 127) / 255),
                     static_cast<uint8_t>((ch[2] * k + 127) / 255));
      }
    } else {
      for (JDIMENSION x = 0; x < w; ++x) row[x] = static_cast<TColor>(static_cast<uint32_t>(row[x]) & kRGBMask);
    }
    steps.Row(static_cast<int>(y + 1));
  }
  steps.Done();
  return true;
}

struct WriteCtx {
  jpeg_compress_struct Info;
  ErrorMgr Err;
  Dest Dst;
};

bool Encode(WriteCtx& C, const TBitmap& B, int Quality, const ProgressFn& Progress) {
  if (setjmp(C.Err.Jump)) return false;
  jpeg_create_compress(&C.Info);
  C.Info.dest = &C.Dst.Pub;
  C.Info.image_width = static_cast<JDIMENSION>(B.Width());
  C.Info.image_height = static_cast<JDIMENSION>(B.Height());
  C.Info.input_components = 4;
  C.Info.in_color_space = JCS_EXT_RGBX;
  jpeg_set_defaults(&C.Info);
  jpeg_set_quality(&C.Info, Quality, TRUE);
  C.Info.density_unit = 1;  // 96 pixels per inch
  C.Info.X_density = 96;
  C.Info.Y_density = 96;
  jpeg_start_compress(&C.Info, TRUE);
  ProgressSteps steps(Progress, B.Height());
  while (C.Info.next_scanline < C.Info.image_height) {
    // libjpeg does not write to its input rows.
    JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<TColor*>(B.ScanLine(static_cast<int>(C.Info.next_scanline))));
    jpeg_write_scanlines(&C.Info, &row, 1);
    steps.Row(static_cast<int>(C.Info.next_scanline));
  }
  jpeg_finish_compress(&C.Info);
  steps.Done();
  return true;
}

}  // namespace

void ReadJpeg(TStream& St, RawImage& Out, const ProgressFn& Progress) {
  auto ctx = std::make_unique<ReadCtx>();
  InitErrors(ctx->Err);
  ctx->Info.err = &ctx->Err.Pub;
  ctx->Src.St = &St;
  ctx->Src.Pub.init_source = InitSource;
  ctx->Src.Pub.fill_input_buffer = FillInput;
  ctx->Src.Pub.skip_input_data = SkipInput;
  ctx->Src.Pub.resync_to_restart = jpeg_resync_to_restart;
  ctx->Src.Pub.term_source = TermSource;
  ctx->Src.Pub.bytes_in_buffer = 0;
  ctx->Src.Pub.next_input_byte = nullptr;
  struct Guard {
    jpeg_decompress_struct* I;
    ~Guard() { jpeg_destroy_decompress(I); }
  } guard{&ctx->Info};
  std::vector<JSAMPLE> cmyk;
  if (!Decode(*ctx, Out, cmyk, Progress)) {
    if (ctx->Src.Pending) std::rethrow_exception(ctx->Src.Pending);
    throw EInvalidGraphic(std::string("JPEG image is not valid: ") + ctx->Err.Msg);
  }
  // Give back what was read ahead beyond the image.
  St.Seek(-static_cast<int64_t>(ctx->Src.Pub.bytes_in_buffer), soCurrent);
}

void WriteJpeg(TStream& St, const TBitmap& B, int Quality, const ProgressFn& Progress) {
  if (B.Empty()) throw EInvalidGraphicOperation("Cannot save an empty image as JPEG");
  auto ctx = std::make_unique<WriteCtx>();
  InitErrors(ctx->Err);
  ctx->Info.err = &ctx->Err.Pub;
  ctx->Dst.St = &St;
  ctx->Dst.Pub.init_destination = InitDest;
  ctx->Dst.Pub.empty_output_buffer = EmptyOutput;
  ctx->Dst.Pub.term_destination = TermDest;
  struct Guard {
    jpeg_compress_struct* I;
    ~Guard() { jpeg_destroy_compress(I); }
  } guard{&ctx->Info};
  if (!Encode(*ctx, B, Quality, Progress)) {
    if (ctx->Dst.Pending) std::rethrow_exception(ctx->Dst.Pending);
    throw EInvalidGraphic(std::string("JPEG image could not be written: ") + ctx->Err.Msg);
  }
}

}  // namespace qel::graphics_internal
