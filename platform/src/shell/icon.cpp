#include "platform/src/shell/icon.hpp"

#include <png.h>
#include <stb_image.h>

#include <climits>
#include <csetjmp>
#include <cstring>

#include "embedded/app_icon_png.hpp"

namespace platform::shell {

namespace {

// A PNG read straight into the icon's rows: palette, grey and 16-bit images brought to 8-bit
// RGBA, transparency kept as alpha, gamma left as stored (as the general decoder below does).
// It is faster than the general decoder and writes its rows in place (the window icon is decoded
// on the way to the first frame). Nothing when the bytes are not a whole PNG.
std::optional<IconData> decode_png(std::span<const uint8_t> bytes) {
  // Quiet: a damaged image gives no icon, silently.
  png_structp png = png_create_read_struct(
      PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
      [](png_structp, png_const_charp) {});
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::nullopt;
  }
  struct Source {
    std::span<const uint8_t> bytes;
    std::size_t at = 0;
  } source{bytes};
  png_set_read_fn(png, &source, [](png_structp p, png_bytep out, png_size_t n) {
    auto* s = static_cast<Source*>(png_get_io_ptr(p));
    if (n > s->bytes.size() - s->at) png_error(p, "the image ends early");
    std::memcpy(out, s->bytes.data() + s->at, n);
    s->at += n;
  });
  // What is written after the jump point lives on the heap, behind a pointer set before it.
  struct Decoding {
    IconData icon;
    std::vector<png_bytep> rows;
  };
  const auto d = std::make_unique<Decoding>();
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (w == 0 || h == 0 || w > INT_MAX / 4 / h) png_error(png, "the image is too large");
  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, transparency to alpha
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t{w} * 4) png_error(png, "the rows are not RGBA");
  d->icon.rgba.resize(std::size_t{w} * h * 4);
  d->rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) d->rows[y] = d->icon.rgba.data() + std::size_t{y} * w * 4;
  png_read_image(png, d->rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  d->icon.width = w;
  d->icon.height = h;
  return std::move(d->icon);
}

}  // namespace

std::optional<IconData> decode_icon(std::span<const uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  if (bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0) return decode_png(bytes);
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) return std::nullopt;
  IconData icon;
  icon.width = static_cast<uint32_t>(w);
  icon.height = static_cast<uint32_t>(h);
  icon.rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(pixels);
  return icon;
}

std::shared_ptr<const IconData> app_icon() {
  auto icon = decode_icon(embedded::app_icon_png());
  if (!icon) return nullptr;
  return std::make_shared<const IconData>(std::move(*icon));
}

}  // namespace platform::shell
