// libFuzzer entry: an embedded font program from a PDF, from outside. The first byte chooses the
// reader (CFF, Type 1 or TrueType); the rest is the program. Whatever it holds, reading it and
// drawing its first glyphs must not crash, hang or read outside the bytes, and every outline
// drawn must have a print.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "score_reader/src/pdf/fonts/cff.hpp"
#include "score_reader/src/pdf/fonts/truetype.hpp"
#include "score_reader/src/pdf/fonts/type1.hpp"

namespace fonts = score_reader::pdf::fonts;

namespace {
constexpr uint32_t kGlyphs = 48;  // glyphs drawn per input
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> bytes(data + 1, data + size);
  switch (data[0] % 3) {
    case 0:
      if (auto cff = fonts::Cff::parse(bytes)) {
        for (uint32_t gid = 0; gid < cff->glyph_count() && gid < kGlyphs; ++gid)
          if (auto g = cff->glyph(uint16_t(gid))) (void)fonts::glyph_print(*g);
        for (uint32_t code = 0; code < 256; ++code) (void)cff->gid_for(code, std::nullopt);
      }
      break;
    case 1:
      if (auto t1 = fonts::Type1::parse(bytes)) {
        uint32_t n = 0;
        for (const auto& [name, charstring] : t1->charstrings()) {
          if (n++ >= kGlyphs) break;
          if (auto g = t1->glyph(name)) (void)fonts::glyph_print(*g);
        }
        for (int code = 0; code < 256; ++code) (void)t1->name_for(uint8_t(code));
      }
      break;
    default:
      if (auto tt = fonts::TrueType::parse(bytes)) {
        for (uint32_t gid = 0; gid < tt->glyph_count() && gid < kGlyphs; ++gid)
          if (auto g = tt->outline(uint16_t(gid))) (void)fonts::glyph_print(*g);
        for (uint32_t code = 0; code < 256; ++code) (void)tt->gid_for(code, std::nullopt, std::nullopt);
      }
      break;
  }
  return 0;
}
