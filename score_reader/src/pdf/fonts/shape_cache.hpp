#pragma once
// The per-document cache of parsed font programs and glyph outlines, the choice of reader for
// a font dictionary, and the filled shape of an outline on the page.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "score_reader/src/pdf/fonts/cff.hpp"
#include "score_reader/src/pdf/fonts/outline.hpp"
#include "score_reader/src/pdf/fonts/truetype.hpp"
#include "score_reader/src/pdf/fonts/type1.hpp"
#include "score_reader/src/pdf/path.hpp"
#include "score_reader/src/pdf/qpdf_util.hpp"
#include "score_reader/src/primitives.hpp"

namespace score_reader::pdf::fonts {

struct TrueTypeProgram {
  TrueType font;
  bool cid_keyed = false;
  std::optional<std::vector<uint16_t>> cid_to_gid;
};
struct Type3Program {
  std::map<std::string, std::string> procs;
  Matrix6 matrix;
};

struct Program {
  std::variant<TrueTypeProgram, Cff, Type1, Type3Program> kind;
  // The program embedded for a font dictionary, or nothing when none can be read.
  static std::optional<Program> load(Handle font_dict);
};

// Big-endian 16-bit glyph ids; an odd last byte is ignored.
std::vector<uint16_t> cid_to_gid(std::string_view bytes);

// The outline of one glyph of a loaded program (the caching aside).
std::optional<GlyphOutline> program_glyph(const Program& program, uint32_t code, const std::optional<std::string>& name,
                                          std::optional<char32_t> unicode);

// A cached outline with its print, computed once when the outline is read: a page's every
// showing of the glyph asks for the print again.
struct CachedOutline : GlyphOutline {
  uint64_t print = kEmptyPrint;
};

class ShapeCache {
 public:
  using Outline = std::shared_ptr<const CachedOutline>;
  // The first request for a (font, code) pair decides its outline for the cache's life.
  Outline glyph(Handle font_dict, uint32_t code, const std::optional<std::string>& name,
                std::optional<char32_t> unicode);

 private:
  using Key = std::pair<uint32_t, uint16_t>;  // the font dictionary's object
  std::mutex programs_mu_, glyphs_mu_;
  std::map<Key, std::shared_ptr<const Program>> programs_;  // null: cannot be read
  std::map<std::pair<Key, uint32_t>, Outline> glyphs_;      // null: no outline
};

// The filled shape of an outline: `map` takes glyph space to page points, `frame` (origin x,
// origin y, scale x, scale y) page points to the caller's frame.
std::optional<primitives::Blob> glyph_blob(const GlyphOutline& outline, const std::function<P(P)>& map,
                                           const std::array<float, 4>& frame);
// The box of an outline's points alone (the same box as glyph_blob's, without its ink), for a
// glyph whose place alone the reading needs.
std::optional<primitives::Blob> glyph_box(const GlyphOutline& outline, const std::function<P(P)>& map,
                                          const std::array<float, 4>& frame);

}  // namespace score_reader::pdf::fonts
