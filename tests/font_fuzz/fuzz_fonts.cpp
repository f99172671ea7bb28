// libFuzzer entries for the embedded font readers. Each parses any bytes and, when a font
// results, draws every glyph it can reach by id, code and name; the light readers of font facts
// (CFF names, TrueType glyph measures) read the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "score_reader/src/pdf/fonts/cff.hpp"
#include "score_reader/src/pdf/fonts/glyph_measures.hpp"
#include "score_reader/src/pdf/fonts/truetype.hpp"
#include "score_reader/src/pdf/fonts/type1.hpp"

using namespace score_reader::pdf::fonts;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
#if defined(FUZZ_TRUETYPE)
  (void)glyph_measures(bytes);
  (void)code_measures(bytes);
  if (auto tt = TrueType::parse(bytes)) {
    for (uint32_t g = 0; g < tt->glyph_count() && g < 64; ++g) (void)tt->outline(uint16_t(g));
    for (uint32_t code = 0; code < 256; ++code) (void)tt->gid_for(code, std::nullopt, char32_t(code));
    (void)tt->gid_for(0x41, std::string("A"), std::nullopt);
    (void)tt->gid_for(0x41, std::string("g7"), std::nullopt);
  }
#elif defined(FUZZ_CFF)
  (void)Cff::names(bytes);
  if (auto cff = Cff::parse(bytes)) {
    for (size_t g = 0; g < cff->glyph_count() && g < 64; ++g) (void)cff->glyph(uint16_t(g));
    for (uint32_t code = 0; code < 256; ++code) (void)cff->gid_for(code, std::nullopt);
    (void)cff->gid_for(0, std::string_view("A"));
    (void)cff->gid_for_cid(1);
  }
#elif defined(FUZZ_TYPE1)
  if (auto t1 = Type1::parse(bytes)) {
    for (const auto& [name, cs] : t1->charstrings()) (void)t1->glyph(name);
    for (uint32_t code = 0; code < 256; ++code) (void)t1->name_for(uint8_t(code));
  }
#endif
  return 0;
}
