#pragma once
// Outline templates: stored shapes of music symbols taken from common music fonts and from the
// drawings of a few producer programs. A glyph of a font whose codes we do not know, or a shape a
// page paints with filled paths, is named by the template its ink grid and proportions match.
//
// Sizes are in staff spaces: a blob's width is X·(right − left)/S and its height
// Y·(bottom − top)/S; vertical page positions are Y times a box coordinate, y pointing down.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score_reader/src/primitives.hpp"
#include "score_reader/src/symbols/symbol.hpp"

namespace score_reader::symbols::outline {

struct OutlineTemplate {
  Symbol symbol;
  float width = 0;   // box width in staff spaces
  float height = 0;  // box height in staff spaces
  uint32_t contours = 0;
  primitives::Ink bitmap;
  float offset = 0;       // vertical anchor of the symbol against the shape, in staff spaces
  std::string_view font;  // the font or producer the shape was taken from
};

// One table of templates. Producer tables hold shapes as one producer program draws them.
struct TemplateTable {
  std::string_view name;
  bool producer = false;
  std::vector<OutlineTemplate> rows;
};
// The tables in the order every search visits them.
using Library = std::vector<TemplateTable>;

// The program's own tables: WIKIFONIA, WIKIFONIA_MAESTRO, LEIPZIG, GONVILLE, ABCM2PS, ABCM2PS_OLD,
// TUXGUITAR, GUITARPRO, SCORE (the producer tables), then TEMPLATES.
const Library& library();

struct TemplateMatch {
  std::string font;  // empty for the size rules of `classify`
  float offset = 0;  // in the caller's units: S × ratio × the template's offset
  float ratio = 0;   // the blob's height over the template's
  Symbol symbol;
};

// A predicate over templates; `producer` tells whether the template lies in a producer table.
using TemplateTest = std::function<bool(const OutlineTemplate&, bool producer)>;

// Hamming distance of two ink grids allowing a shift of one row and one column either way.
uint32_t distance(const primitives::Ink& ink, const primitives::Ink& bitmap);

// The best template for a blob: the candidates of equal contours, accepted, and of the blob's
// proportions are ranked by distance (then, with `prefer`, preferred first and ratio nearest 1);
// the best is taken when near enough and clear of the nearest other symbol of similar size.
std::optional<TemplateMatch> matched(const primitives::Blob& blob, const TemplateTest& accept,
                                     const TemplateTest* prefer, float x, float y, float space,
                                     const Library& lib = library());

// A font's name without a trailing "-" and decimal digits ("Emmentaler-20" → "Emmentaler").
std::string_view font_stem(std::string_view font);

// A blob against the templates of one template font, with the size rules before and after.
std::optional<TemplateMatch> classify(const primitives::Blob& blob, std::string_view font, float x, float y,
                                      float space, float top_line, const Library& lib = library());
// With a font, `classify`'s symbol; without, a whole-rest block or any template's.
std::optional<Symbol> shape_symbol(const primitives::Blob& blob, std::optional<std::string_view> font, float x, float y,
                                   float space, float top_line, const Library& lib = library());
// The template font a font name stands for, if any.
std::optional<std::string_view> template_font_for(std::string_view font_name);
// The symbol of a glyph of an unknown font; a whole rest whose bottom edge lies nearer a staff
// line than its top is a half rest.
std::optional<Symbol> shape_of_unknown(const primitives::Blob& blob, std::string_view font_name, float x, float y,
                                       float space, float top_line, const Library& lib = library());

// Whether a producer text fits a template font.
bool made_by(std::string_view template_font, std::string_view producer);
// A head as SCORE or abcm2ps draws it, when the producer text says the page comes from them.
std::optional<TemplateMatch> makers_head(const primitives::Blob& blob, std::string_view producer, float x, float y,
                                         float space, const Library& lib = library());

// A page's blob with the staff space of the staff it belongs to.
struct PageCandidate {
  primitives::Blob blob;
  float space = 0;
};
// The template font a page's shapes were drawn with, by a vote over its note heads.
std::optional<std::string> page_font_in(const std::vector<PageCandidate>& candidates, std::string_view producer,
                                        bool any_font, float x, float y, const Library& lib = library());
// Whether an unlabelled page looks drawn by abcm2ps: at least eight of its round heads look like
// abcm2ps's, and at their size one of its shapes matches an abcm2ps clef. Blob boxes are page
// fractions; X and Y the page size.
bool drawn_by_abcm2ps(const std::vector<primitives::Blob>& blobs, float x, float y, const Library& lib = library());

// Whether an accidental-like shape follows the root of a chord symbol: no head stands right of
// it, and an unrecognised letter-like shape stands just left of it.
bool after_a_root(const primitives::Blob& candidate, const std::vector<primitives::Blob>& blobs, std::string_view font,
                  float x, float y, float space, float top_line, const Library& lib = library());
// Whether a digit shape stands alone as a number: no unrecognised neighbour of its height.
bool whole_number(const primitives::Blob& digit, const std::vector<primitives::Blob>& blobs, std::string_view font,
                  float x, float y, float space, float top_line, const Library& lib = library());

}  // namespace score_reader::symbols::outline
