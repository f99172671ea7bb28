#include "shared/src/image_to_pdf/image_to_pdf.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <stb/stb_image.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <zlib.h>
#include <libexif/exif-data.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "shared/src/pdf_writer/pdf_writer.hpp"
#include "base/src/shared_library.hpp"
#include "base/src/text_space.hpp"

namespace shared::image_to_pdf {

using pdf_writer::pdf_number;
using pdf_writer::pdf_real;
using pdf_writer::PdfWriter;
namespace {

enum class Format { Png, Jpeg, Gif, Bmp, Webp, Tiff };

std::optional<Format> sniff(std::span<const uint8_t> b) {
  auto starts = [&](std::string_view magic) {
    return b.size() >= magic.size() && std::memcmp(b.data(), magic.data(), magic.size()) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n")) return Format::Png;
  if (starts("\xFF\xD8\xFF")) return Format::Jpeg;
  if (starts("GIF87a") || starts("GIF89a")) return Format::Gif;
  if (starts("BM")) return Format::Bmp;
  if (b.size() >= 12 && starts("RIFF") && std::memcmp(b.data() + 8, "WEBP", 4) == 0) return Format::Webp;
  if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))) return Format::Tiff;
  return std::nullopt;
}

// Decoded pixels: 3 (RGB) or 4 (RGBA) channels, 8 bits each, rows top to bottom.
struct Pixels {
  uint32_t width = 0;
  uint32_t height = 0;
  int channels = 0;
  std::vector<uint8_t> data;
};

// ---- the decoders' libraries, opened on the first picture that needs each ---------------------

// A library's calls are there only when `ready`; without it its pictures are refused as files it
// cannot read.
struct TiffCalls {
  decltype(&::TIFFClose) TIFFClose = nullptr;
  decltype(&::TIFFSetErrorHandler) TIFFSetErrorHandler = nullptr;
  decltype(&::TIFFSetWarningHandler) TIFFSetWarningHandler = nullptr;
  decltype(&::TIFFClientOpen) TIFFClientOpen = nullptr;
  decltype(&::TIFFGetField) TIFFGetField = nullptr;
  decltype(&::TIFFReadRGBAImageOriented) TIFFReadRGBAImageOriented = nullptr;
  bool ready = false;
};
struct WebpCalls {
  decltype(&::WebPGetInfo) WebPGetInfo = nullptr;
  decltype(&::WebPGetFeaturesInternal) WebPGetFeaturesInternal = nullptr;
  decltype(&::WebPDecodeRGBA) WebPDecodeRGBA = nullptr;
  decltype(&::WebPDecodeRGB) WebPDecodeRGB = nullptr;
  decltype(&::WebPFree) WebPFree = nullptr;
  bool ready = false;
};
struct ExifCalls {
  decltype(&::exif_data_new_from_data) exif_data_new_from_data = nullptr;
  decltype(&::exif_content_get_entry) exif_content_get_entry = nullptr;
  decltype(&::exif_get_short) exif_get_short = nullptr;
  decltype(&::exif_data_get_byte_order) exif_data_get_byte_order = nullptr;
  decltype(&::exif_data_unref) exif_data_unref = nullptr;
  bool ready = false;
};

const TiffCalls& libtiff() {
  static const TiffCalls calls = [] {
    static const base::SharedLibrary lib({"libtiff.so.6"});
    TiffCalls c;
    c.ready = lib.bind(c.TIFFClose, "TIFFClose") && lib.bind(c.TIFFSetErrorHandler, "TIFFSetErrorHandler") &&
              lib.bind(c.TIFFSetWarningHandler, "TIFFSetWarningHandler") &&
              lib.bind(c.TIFFClientOpen, "TIFFClientOpen") && lib.bind(c.TIFFGetField, "TIFFGetField") &&
              lib.bind(c.TIFFReadRGBAImageOriented, "TIFFReadRGBAImageOriented");
    return c;
  }();
  return calls;
}
const WebpCalls& libwebp() {
  static const WebpCalls calls = [] {
    static const base::SharedLibrary lib({"libwebp.so.7"});
    WebpCalls c;
    c.ready = lib.bind(c.WebPGetInfo, "WebPGetInfo") &&
              lib.bind(c.WebPGetFeaturesInternal, "WebPGetFeaturesInternal") &&
              lib.bind(c.WebPDecodeRGBA, "WebPDecodeRGBA") && lib.bind(c.WebPDecodeRGB, "WebPDecodeRGB") &&
              lib.bind(c.WebPFree, "WebPFree");
    return c;
  }();
  return calls;
}
const ExifCalls& libexif() {
  static const ExifCalls calls = [] {
    static const base::SharedLibrary lib({"libexif.so.12"});
    ExifCalls c;
    c.ready = lib.bind(c.exif_data_new_from_data, "exif_data_new_from_data") &&
              lib.bind(c.exif_content_get_entry, "exif_content_get_entry") &&
              lib.bind(c.exif_get_short, "exif_get_short") &&
              lib.bind(c.exif_data_get_byte_order, "exif_data_get_byte_order") &&
              lib.bind(c.exif_data_unref, "exif_data_unref");
    return c;
  }();
  return calls;
}

// ---- TIFF from memory -------------------------------------------------------------------------

struct TiffMemory {
  std::span<const uint8_t> bytes;
  toff_t pos = 0;
};
thread_local std::string t_tiff_error;

void tiff_error(const char*, const char* fmt, va_list ap) {
  char buf[512];
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  t_tiff_error = buf;
}
void tiff_warning(const char*, const char*, va_list) {}

tsize_t tiff_read(thandle_t h, tdata_t buf, tsize_t size) {
  auto* m = static_cast<TiffMemory*>(h);
  if (m->pos >= m->bytes.size()) return 0;
  auto n = std::min<toff_t>(static_cast<toff_t>(size), m->bytes.size() - m->pos);
  std::memcpy(buf, m->bytes.data() + m->pos, n);
  m->pos += n;
  return static_cast<tsize_t>(n);
}
tsize_t tiff_write(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t tiff_seek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<TiffMemory*>(h);
  toff_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->bytes.size() : 0;
  m->pos = base + off;
  return m->pos;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<TiffMemory*>(h)->bytes.size(); }
int tiff_map(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiff_unmap(thandle_t, tdata_t, toff_t) {}

struct TiffCloser {
  void operator()(TIFF* t) const { libtiff().TIFFClose(t); }
};

std::unique_ptr<TIFF, TiffCloser> open_tiff(TiffMemory& mem) {
  if (!libtiff().ready) return nullptr;
  static const bool handlers = [] {
    libtiff().TIFFSetErrorHandler(tiff_error);
    libtiff().TIFFSetWarningHandler(tiff_warning);
    return true;
  }();
  (void)handlers;
  t_tiff_error.clear();
  return std::unique_ptr<TIFF, TiffCloser>(libtiff().TIFFClientOpen(
      "picture", "rm", &mem, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size, tiff_map, tiff_unmap));
}

std::string tiff_reason(const char* fallback) { return t_tiff_error.empty() ? std::string(fallback) : t_tiff_error; }

// ---- header, orientation, decoding --------------------------------------------------------------

// The decoder takes a BMP's pixels uncompressed (it does not decode the run-length forms) and
// builds every row the header declares, reading zeros where the file has ended: a header of a few
// bytes claiming millions of rows costs seconds and the memory of the whole picture, within the
// pixel cap. So the file must hold the rows it declares (the last without its padding), which
// bounds the decoding by the file's own size. The reason it is refused, or nothing.
std::optional<std::string> bmp_pixels_missing(std::span<const uint8_t> b, uint32_t w, uint32_t h) {
  auto le16 = [&](std::size_t i) { return uint32_t{b[i]} | uint32_t{b[i + 1]} << 8; };
  auto le32 = [&](std::size_t i) { return le16(i) | le16(i + 2) << 16; };
  if (b.size() < 26) return "the BMP header is cut short";
  const uint32_t header = le32(14);
  const bool core = header == 12;  // the oldest header: no compression field
  if (!core && b.size() < 34) return "the BMP header is cut short";
  const uint32_t bits = core ? le16(24) : le16(28);
  const uint32_t compression = core ? 0 : le32(30);
  // The decoder refuses the run-length layouts (1 and 2) before it allocates anything; every
  // other compression value (an embedded JPEG or PNG, or a number with no meaning) it reads as
  // plain rows, so those must hold their rows as much as the plain ones.
  if (compression == 1 || compression == 2) return std::nullopt;
  if (bits == 0) return "it declares no bits per pixel";
  const uint64_t row_bits = uint64_t{w} * bits;
  const uint64_t need = (row_bits + 31) / 32 * 4 * (uint64_t{h} - 1) + (row_bits + 7) / 8;
  const uint32_t offset = le32(10);
  const uint64_t have = b.size() > offset ? b.size() - offset : 0;
  if (need <= have) return std::nullopt;
  return fmt::format("its pixels are cut short: {}x{} pixels need {} bytes and the file holds {}", w, h, need, have);
}

// The GIF decoder draws onto a canvas of the size the header declares, and keeps two more of it,
// before it reads a single frame: 17 bytes declaring 2559 x 65535 cost 1.5 GB. The pixels come from
// LZW codes of at most 12 bits each standing for at most 4,096 pixels, so a file gives at most
// 2,731 pixels a byte after its header; a canvas larger than that is refused.
inline constexpr uint64_t kGifPixelsPerByte = 2'731;

std::optional<std::string> gif_pixels_unbacked(std::span<const uint8_t> b, uint32_t w, uint32_t h) {
  const uint64_t have = b.size() > 13 ? b.size() - 13 : 0;
  if (uint64_t{w} * h <= have * kGifPixelsPerByte) return std::nullopt;
  return fmt::format("it declares {}x{} pixels, more than its {} bytes of data can hold", w, h, have);
}

// The decoder makes room for a PNG chunk's declared length before it reads the chunk: a file of a
// hundred bytes whose image data claims 1.8 GB has the decoder ask for 1.8 GB. So every chunk up
// to the end marker must fit in the file; the reason it is refused, or nothing.
std::optional<std::string> png_chunk_cut_short(std::span<const uint8_t> b) {
  std::size_t at = 8;
  while (at + 8 <= b.size()) {
    const uint32_t length = uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
    const std::size_t left = b.size() - at - 8;
    // The chunk's data and its 4-byte check; the end marker's check may be missing.
    const bool end = std::memcmp(b.data() + at + 4, "IEND", 4) == 0;
    if (uint64_t{length} + (end ? 0 : 4) > left)
      return fmt::format("a chunk of it claims {} bytes and the file holds {} after it", length, left);
    if (end) return std::nullopt;
    at += 12 + std::size_t{length};
  }
  return std::nullopt;
}

// The TIFF reader holds a strip (or a tile) of the stored samples besides the 4-byte pixels it
// gives: 360 bytes declaring 2,049 samples a pixel have it ask for gigabytes before it finds the
// data missing. Colour with alpha and an extra sample is 5 samples of at most 16 bits, so a
// picture costs at most 10 bytes a pixel in the reader; more, or a tile larger than the picture
// rounded up to whole tiles of 16, is refused. And the reader gives 4 bytes a declared pixel
// before it finds the data missing: the stored samples come from the file's bytes through a
// codec that makes at most a few thousand bytes of one (LZW's 12-bit codes stand for at most
// 4,096 bytes), so a picture whose samples are more than 2,731 bytes for each byte of the file
// is refused as the GIF is. The reason, or nothing.
inline constexpr uint16_t kMaxTiffSamples = 5;
inline constexpr uint16_t kMaxTiffBits = 16;
inline constexpr uint64_t kTiffBytesPerByte = 2'731;

std::optional<std::string> tiff_samples_unbounded(TIFF* tif, uint32_t w, uint32_t h, std::size_t file_bytes) {
  uint16_t samples = 1, bits = 1;
  libtiff().TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  libtiff().TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  if (samples == 0 || samples > kMaxTiffSamples)
    return fmt::format("it declares {} samples a pixel, and a picture has 1 to {}", samples, kMaxTiffSamples);
  if (bits == 0 || bits > kMaxTiffBits)
    return fmt::format("it declares {} bits a sample, and a picture has 1 to {}", bits, kMaxTiffBits);
  uint32_t tile_w = 0, tile_h = 0;
  if (libtiff().TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tile_w) && libtiff().TIFFGetField(tif, TIFFTAG_TILELENGTH, &tile_h)) {
    const auto whole = [](uint32_t side) { return static_cast<unsigned __int128>((uint64_t{side} + 15) / 16 * 16); };
    if (static_cast<unsigned __int128>(uint64_t{tile_w} * tile_h) > whole(w) * whole(h))
      return fmt::format("its tiles of {}x{} pixels are larger than its {}x{} pixels", tile_w, tile_h, w, h);
  }
  // In bits: w and h below 2^32 each, samples and bits below 2^5: the product fits.
  const unsigned __int128 stored = static_cast<unsigned __int128>(uint64_t{w} * h) * samples * bits;
  if (stored > static_cast<unsigned __int128>(file_bytes) * kTiffBytesPerByte * 8)
    return fmt::format("it declares {}x{} pixels, more than its {} bytes of data can hold", w, h, file_bytes);
  return std::nullopt;
}

base::Result<std::pair<uint32_t, uint32_t>> read_size(Format f, std::span<const uint8_t> b) {
  if (f == Format::Webp) {
    int w = 0, h = 0;
    if (!libwebp().ready || !libwebp().WebPGetInfo(b.data(), b.size(), &w, &h))
      return base::err("not a valid WebP header");
    return std::pair{static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
  }
  if (f == Format::Tiff) {
    TiffMemory mem{b};
    auto tif = open_tiff(mem);
    if (!tif) return base::err(tiff_reason("not a valid TIFF file"));
    uint32_t w = 0, h = 0;
    if (!libtiff().TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) ||
        !libtiff().TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h))
      return base::err("the TIFF file has no image size");
    if (auto unbounded = tiff_samples_unbounded(tif.get(), w, h, b.size())) return base::err(std::move(*unbounded));
    return std::pair{w, h};
  }
  // PNG, JPEG, GIF and BMP: the size straight from the header, so that a header claiming an
  // enormous picture is measured (and refused) without the decoder's own limits in the way.
  auto be16 = [&](std::size_t i) { return uint32_t{b[i]} << 8 | b[i + 1]; };
  auto be32 = [&](std::size_t i) { return be16(i) << 16 | be16(i + 2); };
  auto le16 = [&](std::size_t i) { return uint32_t{b[i]} | uint32_t{b[i + 1]} << 8; };
  auto le32 = [&](std::size_t i) { return le16(i) | le16(i + 2) << 16; };
  switch (f) {
    case Format::Png:
      if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return base::err("the PNG header is missing");
      return std::pair{be32(16), be32(20)};
    case Format::Gif:
      if (b.size() < 10) return base::err("the GIF header is cut short");
      return std::pair{le16(6), le16(8)};
    case Format::Bmp: {
      if (b.size() < 26) return base::err("the BMP header is cut short");
      const auto height = static_cast<int32_t>(le32(22));
      const uint32_t h = height < 0 ? 0u - static_cast<uint32_t>(height) : static_cast<uint32_t>(height);
      return std::pair{le32(18), h};
    }
    case Format::Jpeg: {
      std::size_t i = 2;
      while (i + 4 <= b.size()) {
        if (b[i] != 0xFF) return base::err("the JPEG markers are damaged");
        const uint8_t m = b[i + 1];
        if (m == 0xFF) {
          ++i;
          continue;
        }
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
          i += 2;
          continue;
        }
        const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (sof) {
          if (i + 9 > b.size()) break;
          return std::pair{be16(i + 7), be16(i + 5)};
        }
        if (m == 0xDA || m == 0xD9) break;
        i += 2 + be16(i + 2);
      }
      return base::err("the JPEG has no frame header");
    }
    default: return base::err("unknown picture format");
  }
}

int exif_orientation_of(const uint8_t* data, std::size_t size) {
  if (!libexif().ready) return 1;
  ExifData* ed = libexif().exif_data_new_from_data(data, static_cast<unsigned int>(size));
  if (!ed) return 1;
  int o = 1;
  if (ExifEntry* e = libexif().exif_content_get_entry(ed->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION)) {
    if (e->format == EXIF_FORMAT_SHORT && e->components >= 1 && e->size >= 2)
      o = libexif().exif_get_short(e->data, libexif().exif_data_get_byte_order(ed));
  }
  libexif().exif_data_unref(ed);
  return (o >= 1 && o <= 8) ? o : 1;
}

// The EXIF orientation (1..8); 1 when there is none or it cannot be read.
int orientation_of(Format f, std::span<const uint8_t> b) {
  if (f == Format::Jpeg) return exif_orientation_of(b.data(), b.size());
  if (f == Format::Webp) {
    // The RIFF container keeps EXIF in a chunk of its own.
    std::size_t pos = 12;
    while (pos + 8 <= b.size()) {
      uint32_t len = b[pos + 4] | b[pos + 5] << 8 | b[pos + 6] << 16 | uint32_t{b[pos + 7]} << 24;
      if (std::memcmp(b.data() + pos, "EXIF", 4) == 0 && len <= b.size() - pos - 8) {
        std::vector<uint8_t> exif;
        const uint8_t* d = b.data() + pos + 8;
        if (len < 6 || std::memcmp(d, "Exif\0\0", 6) != 0) exif.assign({'E', 'x', 'i', 'f', 0, 0});
        exif.insert(exif.end(), d, d + len);
        return exif_orientation_of(exif.data(), exif.size());
      }
      if (len > b.size()) break;
      pos += 8 + len + (len & 1);
    }
  }
  if (f == Format::Png) {
    // An eXIf chunk holds the EXIF block without its "Exif" header.
    std::size_t pos = 8;
    while (pos + 12 <= b.size()) {
      const uint32_t len = uint32_t{b[pos]} << 24 | uint32_t{b[pos + 1]} << 16 | uint32_t{b[pos + 2]} << 8 | b[pos + 3];
      if (len > b.size() - pos - 12) break;
      if (std::memcmp(b.data() + pos + 4, "eXIf", 4) == 0) {
        std::vector<uint8_t> exif{'E', 'x', 'i', 'f', 0, 0};
        exif.insert(exif.end(), b.data() + pos + 8, b.data() + pos + 8 + len);
        return exif_orientation_of(exif.data(), exif.size());
      }
      if (std::memcmp(b.data() + pos + 4, "IDAT", 4) == 0 || std::memcmp(b.data() + pos + 4, "IEND", 4) == 0) break;
      pos += 12 + len;
    }
  }
  if (f == Format::Tiff) {
    TiffMemory mem{b};
    auto tif = open_tiff(mem);
    uint16_t o = 1;
    if (tif && libtiff().TIFFGetField(tif.get(), TIFFTAG_ORIENTATION, &o) && o >= 1 && o <= 8) return o;
  }
  return 1;
}

// Whether a PNG carries a tRNS chunk before its image data.
bool png_has_colour_key(std::span<const uint8_t> b) {
  std::size_t pos = 8;
  while (pos + 12 <= b.size()) {
    const uint32_t len = uint32_t{b[pos]} << 24 | uint32_t{b[pos + 1]} << 16 | uint32_t{b[pos + 2]} << 8 | b[pos + 3];
    if (len > b.size() - pos - 12) return false;
    if (std::memcmp(b.data() + pos + 4, "tRNS", 4) == 0) return true;
    if (std::memcmp(b.data() + pos + 4, "IDAT", 4) == 0 || std::memcmp(b.data() + pos + 4, "IEND", 4) == 0) return false;
    pos += 12 + len;
  }
  return false;
}

// TIFF pixels are read in their stored order (the orientation tag is applied afterwards, like
// EXIF, since libtiff's reader only flips and never turns).
base::Result<Pixels> decode(Format f, std::span<const uint8_t> b, int tiff_orientation = 1) {
  Pixels p;
  if (f == Format::Webp) {
    WebPBitstreamFeatures feat;
    if (!libwebp().ready ||
        libwebp().WebPGetFeaturesInternal(b.data(), b.size(), &feat, WEBP_DECODER_ABI_VERSION) != VP8_STATUS_OK)
      return base::err("not a valid WebP file");
    int w = 0, h = 0;
    uint8_t* d = feat.has_alpha ? libwebp().WebPDecodeRGBA(b.data(), b.size(), &w, &h)
                                : libwebp().WebPDecodeRGB(b.data(), b.size(), &w, &h);
    if (!d) return base::err("the WebP data could not be decoded");
    p.width = static_cast<uint32_t>(w);
    p.height = static_cast<uint32_t>(h);
    p.channels = feat.has_alpha ? 4 : 3;
    p.data.assign(d, d + std::size_t{p.width} * p.height * p.channels);
    libwebp().WebPFree(d);
    return p;
  }
  if (f == Format::Tiff) {
    TiffMemory mem{b};
    auto tif = open_tiff(mem);
    if (!tif) return base::err(tiff_reason("not a valid TIFF file"));
    uint32_t w = 0, h = 0;
    libtiff().TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    libtiff().TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    std::vector<uint32_t> raster(std::size_t{w} * h);
    if (!libtiff().TIFFReadRGBAImageOriented(tif.get(), w, h, raster.data(), tiff_orientation, 0))
      return base::err(tiff_reason("the TIFF data could not be decoded"));
    p.width = w;
    p.height = h;
    p.channels = 4;
    p.data.resize(raster.size() * 4);
    for (std::size_t i = 0; i < raster.size(); ++i) {
      p.data[4 * i] = static_cast<uint8_t>(TIFFGetR(raster[i]));
      p.data[4 * i + 1] = static_cast<uint8_t>(TIFFGetG(raster[i]));
      p.data[4 * i + 2] = static_cast<uint8_t>(TIFFGetB(raster[i]));
      p.data[4 * i + 3] = static_cast<uint8_t>(TIFFGetA(raster[i]));
    }
    return p;
  }
  if (b.size() > static_cast<std::size_t>(INT32_MAX)) return base::err("the file is too large");
  int w = 0, h = 0, comp = 0;
  // Ask for the file's own channel count first: RGB is used as it is, anything else as RGBA.
  if (!stbi_info_from_memory(b.data(), static_cast<int>(b.size()), &w, &h, &comp))
    return base::err(stbi_failure_reason() ? stbi_failure_reason() : "unknown picture header");
  // A PNG's colour-key transparency (a tRNS chunk) is not counted in its header's channels, yet
  // its keyed pixels are transparent: such a picture is read as RGBA so they turn white.
  const int want = comp == 3 && !(f == Format::Png && png_has_colour_key(b)) ? 3 : 4;
  stbi_uc* d = stbi_load_from_memory(b.data(), static_cast<int>(b.size()), &w, &h, &comp, want);
  if (!d) return base::err(stbi_failure_reason() ? stbi_failure_reason() : "the picture could not be decoded");
  p.width = static_cast<uint32_t>(w);
  p.height = static_cast<uint32_t>(h);
  p.channels = want;
  p.data.assign(d, d + std::size_t{p.width} * p.height * want);
  stbi_image_free(d);
  return p;
}

// Applies an EXIF orientation (2..8) to the pixels.
Pixels orient(const Pixels& in, int o) {
  if (o <= 1 || o > 8) return in;
  const bool swap = o >= 5;
  Pixels out;
  out.channels = in.channels;
  out.width = swap ? in.height : in.width;
  out.height = swap ? in.width : in.height;
  out.data.resize(in.data.size());
  const uint32_t W = in.width, H = in.height;
  const int c = in.channels;
  for (uint32_t y = 0; y < out.height; ++y) {
    for (uint32_t x = 0; x < out.width; ++x) {
      uint32_t sx = 0, sy = 0;  // where the output pixel comes from
      switch (o) {
        case 2:
          sx = W - 1 - x;
          sy = y;
          break;  // mirrored
        case 3:
          sx = W - 1 - x;
          sy = H - 1 - y;
          break;  // turned 180°
        case 4:
          sx = x;
          sy = H - 1 - y;
          break;  // mirrored vertically
        case 5:
          sx = y;
          sy = x;
          break;  // transposed
        case 6:
          sx = y;
          sy = H - 1 - x;
          break;  // turned 90° clockwise to view
        case 7:
          sx = W - 1 - y;
          sy = H - 1 - x;
          break;  // transversed
        case 8:
          sx = W - 1 - y;
          sy = x;
          break;  // turned 90° counter-clockwise to view
      }
      std::memcpy(&out.data[(std::size_t{y} * out.width + x) * c], &in.data[(std::size_t{sy} * W + sx) * c], c);
    }
  }
  return out;
}

// RGB bytes: 3-channel pixels as they are, 4-channel ones composited over white.
std::vector<uint8_t> to_rgb_over_white(const Pixels& p) {
  if (p.channels == 3) return p.data;
  const std::size_t n = std::size_t{p.width} * p.height;
  std::vector<uint8_t> rgb(n * 3);
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t a = p.data[4 * i + 3];
    for (int k = 0; k < 3; ++k)
      rgb[3 * i + k] = static_cast<uint8_t>(((255 - a) * 255 + a * p.data[4 * i + k] + 127) / 255);
  }
  return rgb;
}

// The component count of a JPEG's frame header, or 0 when none is found.
int jpeg_components(std::span<const uint8_t> b) {
  std::size_t i = 2;
  while (i + 4 <= b.size()) {
    if (b[i] != 0xFF) return 0;
    const uint8_t marker = b[i + 1];
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      i += 2;
      continue;
    }
    const std::size_t len = std::size_t{b[i + 2]} << 8 | b[i + 3];
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) return i + 9 < b.size() ? b[i + 9] : 0;
    if (marker == 0xDA || marker == 0xD9) return 0;
    i += 2 + len;
  }
  return 0;
}

struct Embedded {
  uint32_t width = 0;
  uint32_t height = 0;
  std::string color_space;
  std::vector<uint8_t> data;
  bool dct = false;
};

Embedded embed_rgb(const Pixels& p) { return Embedded{p.width, p.height, "/DeviceRGB", to_rgb_over_white(p), false}; }

}  // namespace

std::string ImageToPdfError::text() const {
  struct V {
    std::string operator()(const ImageToPdfError::Empty&) const { return "That file is empty"; }
    std::string operator()(const ImageToPdfError::Unreadable& e) const {
      return fmt::format("That image could not be read ({})", e.detail);
    }
    std::string operator()(const ImageToPdfError::TooLarge& e) const {
      return fmt::format("That image is too large to open ({}x{} pixels)", e.width, e.height);
    }
    std::string operator()(const ImageToPdfError::PdfFailed& e) const {
      return fmt::format("That image could not be turned into a PDF ({})", e.detail);
    }
  };
  return std::visit(V{}, kind);
}

bool is_supported_image(std::string_view ext) {
  // White space in Unicode's sense: a pasted or typed name may end in a no-break space.
  ext = base::trim_unicode_space(ext);
  while (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  if (ext.empty()) return false;
  std::string lower(ext);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (std::string_view known : {"png", "jpg", "jpeg", "webp", "gif", "bmp", "tiff"})
    if (lower == known) return true;
  return false;
}

bool is_image_file(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  return is_supported_image(name.substr(dot + 1));
}

std::variant<std::vector<uint8_t>, ImageToPdfError> image_to_pdf(std::span<const uint8_t> bytes) {
  auto unreadable = [](std::string d) { return ImageToPdfError{ImageToPdfError::Unreadable{std::move(d)}}; };
  if (bytes.empty()) return ImageToPdfError{ImageToPdfError::Empty{}};
  auto format = sniff(bytes);
  if (!format) return unreadable("it is not a PNG, JPEG, WebP, GIF, BMP or TIFF picture");
  auto size = read_size(*format, bytes);
  if (!size) return unreadable(size.error());
  const auto [w, h] = *size;
  if (w == 0 || h == 0) return unreadable(fmt::format("it has no area ({}x{})", w, h));
  if (uint64_t{w} * h > kMaxPicturePixels) return ImageToPdfError{ImageToPdfError::TooLarge{w, h}};
  if (*format == Format::Bmp)
    if (auto missing = bmp_pixels_missing(bytes, w, h)) return unreadable(std::move(*missing));
  if (*format == Format::Png)
    if (auto cut = png_chunk_cut_short(bytes)) return unreadable(std::move(*cut));
  if (*format == Format::Gif)
    if (auto unbacked = gif_pixels_unbacked(bytes, w, h)) return unreadable(std::move(*unbacked));

  const int orientation = orientation_of(*format, bytes);
  Embedded img;
  bool converted = false;
  if (*format == Format::Jpeg && orientation == 1) {
    // Pass-through: decode once only to prove the data and learn the colour type.
    auto px = decode(*format, bytes);
    if (!px) return unreadable(px.error());
    const int comps = jpeg_components(bytes);
    if (comps == 1 || comps == 3) {
      img = Embedded{w, h, comps == 1 ? "/DeviceGray" : "/DeviceRGB", std::vector<uint8_t>(bytes.begin(), bytes.end()),
                     true};
    } else {
      img = embed_rgb(*px);  // CMYK and the like: as RGB, with no orientation change
    }
    converted = true;
  }
  if (!converted) {
    auto px = decode(*format, bytes, orientation);
    if (!px) return unreadable(px.error());
    img = embed_rgb(orient(*px, orientation));
  }

  float pw = static_cast<float>(img.width), ph = static_cast<float>(img.height);
  const float longer = std::max(pw, ph);
  if (longer > kMaxPicturePageSide) {
    pw = std::max(1.0f, pw * (kMaxPicturePageSide / longer));
    ph = std::max(1.0f, ph * (kMaxPicturePageSide / longer));
  }

  std::string filter;
  if (img.dct) {
    filter = " /Filter /DCTDecode";
  } else {
    uLongf cap = compressBound(static_cast<uLong>(img.data.size()));
    std::vector<uint8_t> z(cap);
    if (compress2(z.data(), &cap, img.data.data(), static_cast<uLong>(img.data.size()), 9) != Z_OK)
      return ImageToPdfError{ImageToPdfError::PdfFailed{"the pixels could not be compressed"}};
    z.resize(cap);
    if (z.size() + 19 < img.data.size()) {
      img.data = std::move(z);
      filter = " /Filter /FlateDecode";
    }
  }

  PdfWriter pdf("1.5");
  pdf.set_stream(1,
                 fmt::format("/Type /XObject /Subtype /Image /Width {} /Height {} /ColorSpace {} "
                             "/BitsPerComponent 8{}",
                             img.width, img.height, img.color_space, filter),
                 std::move(img.data));
  pdf.set_object(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  const std::string content = fmt::format("q {} 0 0 {} 0 0 cm /Im0 Do Q", pdf_number(pw), pdf_number(ph));
  pdf.set_stream(3, "", std::vector<uint8_t>(content.begin(), content.end()));
  // The box's corner is two integers, its far corner two reals (written with a point even when whole).
  pdf.set_object(4, fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {} {}] "
                                "/Resources << /XObject << /Im0 1 0 R >> >> /Contents 3 0 R >>",
                                pdf_real(pw), pdf_real(ph)));
  pdf.set_object(5, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.set_object(6, "<< /Producer (Tessaline) >>");
  pdf.set_trailer("/Root 5 0 R /Info 6 0 R");
  auto out = pdf.finish();
  if (!out) return ImageToPdfError{ImageToPdfError::PdfFailed{out.error()}};
  return std::move(*out);
}

}  // namespace shared::image_to_pdf
