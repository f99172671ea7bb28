#include "client/src/export/embedded_fonts.hpp"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "client/src/bidi/bidi.hpp"
#include "client/src/theme/fallback_fonts.hpp"
#include "client/src/theme/fonts.hpp"

namespace client::export_ {
namespace {

// With each glyph's own bounding box: without it the engine answers every glyph's bounds with the
// whole font's box, and a label centred by its ink would be placed by that box.
int load_font(fz_context* ctx, const unsigned char* data, size_t len, int index, fz_font** out) {
  int failed = 0;
  fz_try(ctx) { *out = fz_new_font_from_memory(ctx, nullptr, data, static_cast<int>(len), index, 1); }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

void put_u16(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v >> 8);
  out[at + 1] = static_cast<uint8_t>(v);
}
void put_u32(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
// The sum of the big-endian 32-bit words, the last one padded with zeros.
uint32_t table_sum(const uint8_t* p, std::size_t n) {
  uint32_t sum = 0;
  for (std::size_t i = 0; i < n; i += 4) {
    uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < n ? p[i + k] : 0u);
    sum += word;
  }
  return sum;
}

constexpr uint32_t tag(char a, char b, char c, char d) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(c) << 8 |
         static_cast<uint32_t>(d);
}

// Files made from the faces once per process (the faces are the same in every export), by the
// address of the bytes they were made from and the face's index in them. Never destroyed:
// documents read the files in place until they are saved.
class MadeOnce {
 public:
  template <class Make>
  const std::vector<uint8_t>& get(std::span<const uint8_t> bytes, uint32_t index, Make make) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto key = std::make_pair(bytes.data(), index);
    auto it = made_.find(key);
    if (it != made_.end()) return it->second;
    return made_.emplace(key, make()).first->second;
  }

 private:
  std::mutex lock_;
  std::map<std::pair<const uint8_t*, uint32_t>, std::vector<uint8_t>> made_;
};

}  // namespace

std::vector<uint8_t> plain_font_file(std::span<const uint8_t> bytes, uint32_t index) {
  FT_Library lib = nullptr;
  if (bytes.empty() || FT_Init_FreeType(&lib) != 0) return {};
  FT_Face face = nullptr;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
  if (FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), static_cast<FT_Long>(index), &face) ==
      0) {
    // FreeType has the face's tables as they are once unpacked: from a WOFF or WOFF2 file
    // inflated (and the glyph outlines of WOFF2 rebuilt), from a collection the chosen face's.
    FT_ULong count = 0;
    if (FT_Sfnt_Table_Info(face, 0, nullptr, &count) == 0) {
      for (FT_UInt i = 0; i < count; ++i) {
        FT_ULong t = 0, length = 0;
        if (FT_Sfnt_Table_Info(face, i, &t, &length) != 0) continue;
        // A signature no longer matches the file written here.
        if (t == tag('D', 'S', 'I', 'G')) continue;
        std::vector<uint8_t> data(length);
        if (length > 0 && FT_Load_Sfnt_Table(face, t, 0, data.data(), &length) != 0) continue;
        tables.emplace_back(static_cast<uint32_t>(t), std::move(data));
      }
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  if (tables.empty()) return {};
  std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  // The table directory: version, count, the binary-search fields, then one record a table
  // (tag, checksum, offset, length) in tag order; each table starts on a 4-byte boundary.
  const bool cff = std::any_of(tables.begin(), tables.end(), [](const auto& t) {
    return t.first == tag('C', 'F', 'F', ' ') || t.first == tag('C', 'F', 'F', '2');
  });
  const auto n = static_cast<uint32_t>(tables.size());
  uint32_t power = 1, log2 = 0;
  while (power * 2 <= n) {
    power *= 2;
    ++log2;
  }
  std::size_t size = 12 + 16 * tables.size();
  for (const auto& t : tables) size += (t.second.size() + 3) & ~std::size_t{3};
  std::vector<uint8_t> out(size, 0);
  put_u32(out, 0, cff ? tag('O', 'T', 'T', 'O') : 0x00010000u);
  put_u16(out, 4, n);
  put_u16(out, 6, power * 16);
  put_u16(out, 8, log2);
  put_u16(out, 10, n * 16 - power * 16);
  std::size_t offset = 12 + 16 * tables.size(), head_at = 0;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    auto& [t, data] = tables[i];
    if (t == tag('h', 'e', 'a', 'd') && data.size() >= 12) {
      head_at = offset;
      std::fill(data.begin() + 8, data.begin() + 12, uint8_t{0});  // checkSumAdjustment, set below
    }
    const std::size_t record = 12 + 16 * i;
    put_u32(out, record, t);
    put_u32(out, record + 4, table_sum(data.data(), data.size()));
    put_u32(out, record + 8, static_cast<uint32_t>(offset));
    put_u32(out, record + 12, static_cast<uint32_t>(data.size()));
    std::copy(data.begin(), data.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
    offset += (data.size() + 3) & ~std::size_t{3};
  }
  if (head_at) put_u32(out, head_at + 8, 0xB1B0AFBAu - table_sum(out.data(), out.size()));
  return out;
}

namespace {

// A face as a plain font file, made once per process.
std::span<const uint8_t> plain_face(std::span<const uint8_t> bytes, uint32_t index) {
  static auto& made = *new MadeOnce;
  return made.get(bytes, index, [&] { return plain_font_file(bytes, index); });
}

// A face's file deflated, made once per process: deflating it again at each save would cost more
// than writing all the marks.
const std::vector<uint8_t>& deflated_face(std::span<const uint8_t> bytes) {
  static auto& made = *new MadeOnce;
  return made.get(bytes, 0, [&] {
    std::vector<uint8_t> out(compressBound(static_cast<uLong>(bytes.size())));
    uLongf size = static_cast<uLongf>(out.size());
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
      size = 0;
    out.resize(size);
    return out;
  });
}

// Gives the face its digest (the document looks faces up by it) from a table made once per
// process: reckoning it reads the whole face, a megabyte for the music faces, at every export.
void prime_digest(fz_font* font, std::span<const uint8_t> bytes) {
  if (font->has_digest) return;
  static std::mutex lock;
  static auto& made = *new std::map<const uint8_t*, std::array<unsigned char, 16>>;
  std::lock_guard<std::mutex> hold(lock);
  auto it = made.find(bytes.data());
  if (it == made.end()) {
    fz_md5 state;
    fz_md5_init(&state);
    fz_md5_update(&state, bytes.data(), bytes.size());
    std::array<unsigned char, 16> digest{};
    fz_md5_final(&state, digest.data());
    it = made.emplace(bytes.data(), digest).first;
  }
  std::memcpy(font->digest, it->second.data(), it->second.size());
  font->has_digest = 1;
}

// The embedded face's file stream, found through the font's descendant and its descriptor.
pdf_obj* face_file(fz_context* ctx, pdf_obj* font) {
  pdf_obj* descendant = pdf_array_get(ctx, pdf_dict_get(ctx, font, PDF_NAME(DescendantFonts)), 0);
  pdf_obj* descriptor = pdf_dict_get(ctx, descendant, PDF_NAME(FontDescriptor));
  for (pdf_obj* key : {PDF_NAME(FontFile2), PDF_NAME(FontFile3), PDF_NAME(FontFile)}) {
    pdf_obj* file = pdf_dict_get(ctx, descriptor, key);
    if (pdf_is_stream(ctx, file)) return file;
  }
  return nullptr;
}

// Embeds the face; its file goes in already deflated when it is the given bytes unchanged.
int embed_font(fz_context* ctx, pdf_document* doc, fz_font* font, std::span<const uint8_t> bytes,
               const std::vector<uint8_t>* deflated, pdf_obj** out) {
  fz_buffer* volatile packed = nullptr;
  int failed = 0;
  prime_digest(font, bytes);
  fz_try(ctx) {
    *out = pdf_add_cid_font(ctx, doc, font);
    pdf_obj* file = deflated && !deflated->empty() ? face_file(ctx, *out) : nullptr;
    const int plain = file ? pdf_dict_get_int(ctx, file, PDF_NAME(Length1)) : 0;
    if (file && !pdf_dict_get(ctx, file, PDF_NAME(Filter)) && (plain == 0 || plain == static_cast<int>(bytes.size()))) {
      // The deflated faces live as long as the process: the document reads them in place.
      packed = fz_new_buffer_from_shared_data(ctx, deflated->data(), deflated->size());
      pdf_update_stream(ctx, doc, file, packed, 1);
      pdf_dict_put(ctx, file, PDF_NAME(Filter), PDF_NAME(FlateDecode));
    }
  }
  fz_always(ctx) { fz_drop_buffer(ctx, packed); }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

int glyph_of(fz_context* ctx, fz_font* font, int unicode) {
  volatile int gid = 0;
  fz_try(ctx) { gid = fz_encode_character(ctx, font, unicode); }
  fz_catch(ctx) { gid = 0; }
  return gid;
}

// Text that Helvetica cannot show goes into the first compiled-in face (then the system's CJK
// faces) that has all its characters, right-to-left scripts shaped and in display order first.
// Faces are opened and embedded on first need, once per export; one that cannot be embedded is
// passed over for the next, and text no face can take is left to Helvetica.
class EmbeddedFallback final : public EmbeddedFaces {
 public:
  EmbeddedFallback(fz_context* ctx, pdf_document* doc) : ctx_(ctx), doc_(doc) {
    for (const char* name :
         {"Ubuntu-Light", "UbuntuLightExt", "NotoSansHebrew", "Vazirmatn", "NotoSansArabic", "EBGaramond"}) {
      auto bytes = theme::compiled_font(name);
      if (!bytes.empty()) faces_.push_back(Face{bytes, 0});
    }
    for (const auto& f : theme::system_fallbacks()) faces_.push_back(Face{f.bytes, f.index});
    // The faces labels ask for by name: the music faces come after every text face.
    named_[2] = theme::compiled_font("Ubuntu-Light").empty() ? -1 : 0;
    for (auto [slot, name] : {std::pair<int, const char*>{0, "NotoMusic"}, {1, "Bravura"}}) {
      auto bytes = theme::compiled_font(name);
      named_[static_cast<std::size_t>(slot)] = bytes.empty() ? -1 : static_cast<int>(faces_.size());
      if (!bytes.empty()) faces_.push_back(Face{bytes, 0});
    }
    embed_named();
  }
  ~EmbeddedFallback() override {
    for (auto& f : faces_) {
      if (f.font) fz_drop_font(ctx_, f.font);
      if (f.object) pdf_drop_obj(ctx_, f.object);
    }
    if (times_) fz_drop_font(ctx_, times_);
    if (helvetica_) fz_drop_font(ctx_, helvetica_);
  }
  EmbeddedFallback(const EmbeddedFallback&) = delete;
  EmbeddedFallback& operator=(const EmbeddedFallback&) = delete;

  std::optional<FallbackText> shape(std::string_view utf8) override {
    return cached(fallback_shaped_, std::string(utf8), [&] { return fallback_uncached(utf8); });
  }

  std::optional<FallbackText> fallback_uncached(std::string_view utf8) {
    const std::string shown = bidi::bidi_reshape(utf8);
    std::vector<int> chars;
    for (std::size_t i = 0; i < shown.size();) chars.push_back(static_cast<int>(next_char(shown, i)));
    for (std::size_t k = 0; k < faces_.size(); ++k) {
      Face& f = faces_[k];
      if (!open_face(f)) continue;
      std::string hex;
      bool all = true;
      float advance = 0;
      fz_rect ink = fz_empty_rect;
      for (int c : chars) {
        const int gid = glyph_of(ctx_, f.font, c);
        if (gid == 0 && c != ' ') {
          all = false;
          break;
        }
        hex += fmt::format("{:04X}", gid);
        ink = fz_union_rect(ink, bound_of(f.font, gid, advance));
        advance += advance_of(f.font, gid);
      }
      if (!all || !embedded(f)) continue;
      std::optional<std::array<float, 4>> inked;
      if (!fz_is_empty_rect(ink)) inked = std::array<float, 4>{ink.x0, ink.y0, ink.x1, ink.y1};
      return FallbackText{fmt::format("TslF{}", k), std::move(hex), inked};
    }
    return std::nullopt;
  }

  // A page of marks repeats the same few labels: each is shaped once per export.
  std::optional<FaceText> shape_in(export_::Face which, std::string_view utf8) override {
    return cached(shaped_, std::pair<int, std::string>(static_cast<int>(which), std::string(utf8)),
                  [&] { return shape_uncached(which, utf8); });
  }

  std::optional<FaceText> shape_uncached(export_::Face which, std::string_view utf8) {
    const int k = named_[static_cast<std::size_t>(which)];
    if (k < 0) return std::nullopt;
    Face& f = faces_[static_cast<std::size_t>(k)];
    if (!open_face(f)) return std::nullopt;
    const std::string text(utf8);
    std::string hex;
    float advance = 0;
    fz_rect ink = fz_empty_rect;
    for (std::size_t i = 0; i < text.size();) {
      const int c = static_cast<int>(next_char(text, i));
      const int gid = glyph_of(ctx_, f.font, c);
      if (gid == 0 && c != ' ') return std::nullopt;
      hex += fmt::format("{:04X}", gid);
      ink = fz_union_rect(ink, bound_of(f.font, gid, advance));
      advance += advance_of(f.font, gid);
    }
    const bool inked = !fz_is_empty_rect(ink);
    return FaceText{FallbackText{fmt::format("TslF{}", k), std::move(hex)},
                    advance,
                    fz_font_ascender(ctx_, f.font),
                    fz_font_descender(ctx_, f.font),
                    {inked ? ink.x0 : 0, inked ? ink.y0 : 0, inked ? ink.x1 : 0, inked ? ink.y1 : 0}};
  }

  std::optional<float> times_italic_advance(std::string_view utf8) override {
    return cached(italic_, std::string(utf8), [&] { return italic_uncached(utf8); });
  }

  std::optional<float> italic_uncached(std::string_view utf8) {
    if (!times_ && !times_failed_) {
      fz_try(ctx_) { times_ = fz_new_base14_font(ctx_, "Times-Italic"); }
      fz_catch(ctx_) { times_failed_ = true; }
    }
    if (!times_) return std::nullopt;
    const std::string text(utf8);
    float advance = 0;
    for (std::size_t i = 0; i < text.size();)
      advance += advance_of(times_, glyph_of(ctx_, times_, static_cast<int>(next_char(text, i))));
    return advance;
  }

  std::optional<std::array<float, 4>> helvetica_ink(std::string_view utf8) override {
    return cached(helvetica_ink_, std::string(utf8),
                  [&] { return standard_ink(helvetica_, helvetica_failed_, "Helvetica", utf8); });
  }
  std::optional<std::array<float, 4>> times_italic_ink(std::string_view utf8) override {
    return cached(times_ink_, std::string(utf8), [&] { return standard_ink(times_, times_failed_, "Times-Italic", utf8); });
  }

  // Measured in the engine's own standard face of that name, the one a viewer draws the
  // unembedded font with.
  std::optional<std::array<float, 4>> standard_ink(fz_font*& font, bool& failed, const char* name,
                                                   std::string_view utf8) {
    if (!font && !failed) {
      fz_try(ctx_) { font = fz_new_base14_font(ctx_, name); }
      fz_catch(ctx_) { failed = true; }
    }
    if (!font) return std::nullopt;
    const std::string text(utf8);
    fz_rect ink = fz_empty_rect;
    float x = 0;
    for (std::size_t i = 0; i < text.size();) {
      const int gid = glyph_of(ctx_, font, static_cast<int>(next_char(text, i)));
      ink = fz_union_rect(ink, bound_of(font, gid, x));
      x += advance_of(font, gid);
    }
    if (fz_is_empty_rect(ink)) return std::nullopt;
    return std::array<float, 4>{ink.x0, ink.y0, ink.x1, ink.y1};
  }

  // The three named faces (Noto Music, Bravura, the text face) are embedded before any page is
  // written, in that order: one that cannot be opened or embedded is left out, as if it were
  // missing, so that the labels asking for it fall back to the standard fonts and the export
  // goes on. (The save drops a face no page came to use.)
  void embed_named() {
    for (const export_::Face which : {export_::Face::Music, export_::Face::Bravura, export_::Face::Text}) {
      int& k = named_[static_cast<std::size_t>(which)];
      if (k < 0) continue;
      Face& f = faces_[static_cast<std::size_t>(k)];
      if (f.object) continue;
      if (!open_face(f) || embed_font(ctx_, doc_, f.font, f.bytes, &deflated_face(f.bytes), &f.object)) {
        if (f.font) fz_drop_font(ctx_, f.font);
        if (f.object) pdf_drop_obj(ctx_, f.object);
        f.font = nullptr;
        f.object = nullptr;
        f.failed = true;
        k = -1;
      }
    }
  }

  bool loaded(export_::Face which) const override { return named_[static_cast<std::size_t>(which)] >= 0; }

  pdf_obj* object_of(const std::string& resource) const override {
    const auto k = static_cast<std::size_t>(std::stoul(resource.substr(4)));
    return k < faces_.size() ? faces_[k].object : nullptr;
  }

 private:
  // The cache's answer for the key, made the first time it is asked for.
  template <class Cache, class Make>
  typename Cache::mapped_type cached(Cache& cache, typename Cache::key_type key, Make make) {
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto made = make();
    cache.emplace(std::move(key), made);
    return made;
  }

  struct Face {
    std::span<const uint8_t> bytes;
    uint32_t index = 0;
    fz_font* font = nullptr;
    pdf_obj* object = nullptr;
    bool failed = false;
  };
  // The face embedded in the document, on its first use; false when that failed (the face is then
  // given up for this export).
  bool embedded(Face& f) {
    if (f.object) return true;
    if (f.failed || !f.font) return false;
    if (embed_font(ctx_, doc_, f.font, f.bytes, &deflated_face(f.bytes), &f.object) == 0) return true;
    if (f.object) pdf_drop_obj(ctx_, f.object);
    f.object = nullptr;
    f.failed = true;
    return false;
  }

  // Opens the face on first need from its plain font file (what PDF readers take in a font
  // stream: a WOFF file, say, is not one), the same file that is embedded.
  bool open_face(Face& f) {
    if (!f.font && !f.failed) {
      const std::span<const uint8_t> plain = plain_face(f.bytes, f.index);
      f.failed = plain.empty() || load_font(ctx_, plain.data(), plain.size(), 0, &f.font) != 0;
      if (!f.failed) {
        f.bytes = plain;
        f.index = 0;
      }
    }
    return f.font != nullptr;
  }
  static char32_t next_char(const std::string& s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len && i + static_cast<std::size_t>(k) < s.size(); ++k)
      c = c << 6 | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(len);
    return c;
  }
  // A glyph's ink at one point of size, moved right by x, y up.
  fz_rect bound_of(fz_font* font, int gid, float x) {
    fz_rect r = fz_empty_rect;
    fz_try(ctx_) { r = fz_bound_glyph(ctx_, font, gid, fz_translate(x, 0)); }
    fz_catch(ctx_) { r = fz_empty_rect; }
    return r;
  }
  float advance_of(fz_font* font, int gid) {
    volatile float a = 0;
    fz_try(ctx_) { a = fz_advance_glyph(ctx_, font, gid, 0); }
    fz_catch(ctx_) { a = 0; }
    return a;
  }
  fz_context* ctx_;
  pdf_document* doc_;
  std::vector<Face> faces_;
  std::array<int, 3> named_{-1, -1, -1};  // Music, Bravura, Text: indexes into faces_
  fz_font* times_ = nullptr;
  bool times_failed_ = false;
  fz_font* helvetica_ = nullptr;
  bool helvetica_failed_ = false;
  std::map<std::string, std::optional<std::array<float, 4>>> helvetica_ink_, times_ink_;
  std::map<std::pair<int, std::string>, std::optional<FaceText>> shaped_;
  std::map<std::string, std::optional<float>> italic_;
  std::map<std::string, std::optional<FallbackText>> fallback_shaped_;
};

}  // namespace

std::unique_ptr<EmbeddedFaces> embedded_faces(fz_context* ctx, pdf_document* doc) {
  return std::make_unique<EmbeddedFallback>(ctx, doc);
}

}  // namespace client::export_
