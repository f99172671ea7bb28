#pragma once
// The content-stream interpreter of one page: runs the drawing operators under an operation
// budget, keeps the graphics state, builds paths, tracks a rectangular clip and marked content,
// and hands painted paths and shown text to their handlers.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "score_reader/src/pdf/content.hpp"
#include "score_reader/src/pdf/fonts/font_info.hpp"
#include "score_reader/src/pdf/observer.hpp"
#include "score_reader/src/pdf/path.hpp"
#include "score_reader/src/pdf/qpdf_util.hpp"
#include "score_reader/src/pdf/overrides.hpp"
#include "score_reader/src/primitives.hpp"

namespace score_reader::pdf {

namespace fonts {
class ShapeCache;
}

inline constexpr uint64_t kOperationBudget = 4000000;
// The bound on the operations of all the pages of one document together: a file whose pages each
// spend their whole budget is read only so far.
inline constexpr uint64_t kDocumentOperationBudget = 4 * kOperationBudget;
// Saved graphics states beyond this depth are not kept: a `q` past it saves nothing, and the
// `Q` that matches such a `q` restores nothing; the states below it stay balanced.
inline constexpr std::size_t kMaxSavedStates = 4096;
inline constexpr int kMaxFormDepth = 8;
inline constexpr std::size_t kMaxMarkedDepth = 4096;

// Decoded forms and images kept for all the pages of a document, by stream object, up to a
// bound on their bytes together (past it, each page decodes its own again).
struct DecodedStreams {
  std::map<ObjRef, std::shared_ptr<const std::string>> streams;
  std::size_t bytes = 0;
  std::size_t bound = 16u << 20;
};

struct GState {
  std::optional<std::string> font;
  int64_t render_mode = 0;
  Matrix text_matrix;
  Matrix line_matrix;
  float font_size = 0;
  float leading = 0;
  float char_spacing = 0;
  float word_spacing = 0;
  float h_scale = 1.0f;
  Matrix ctm;
  std::optional<Box> clip;
  float line_width = 1.0f;
  bool fill_white = false;
  bool fill_red = false;
};

// One element of a shown string: its bytes, or an adjustment in thousandths of text space.
struct TjItem {
  bool is_text = false;
  std::string bytes;
  float adjust = 0;
};

class Interpreter {
 public:
  // The font key: identity of the innermost resource dictionary (-1 for none) and the font
  // resource name.
  using FontKey = std::pair<int, std::string>;

  Interpreter(QPDF& doc, primitives::PagePrimitives& prims, const std::vector<ObjRef>& off_groups,
              const GlyphOverrides& overrides, P origin, P scale, bool blind);

  // Runs one content stream with its resources, starting transformation and form depth.
  void run(std::string_view content, const Resources& resources, const Matrix& ctm, int depth);

  Observer* observer = nullptr;
  // The document's cache of font programs and glyph outlines (none: glyphs get no outline).
  fonts::ShapeCache* shapes = nullptr;

  QPDF& doc;
  primitives::PagePrimitives& prims;
  const std::vector<ObjRef>& off_groups;
  const GlyphOverrides& overrides;
  // The page's fonts by key, shared with the document's (none where the font cannot be read).
  std::map<FontKey, std::shared_ptr<const fonts::FontInfo>> fonts;
  // Fonts read so far in the whole document, by the font dictionary's object: its pages share
  // them, so each is read once. None: every page reads its own.
  std::map<ObjRef, std::shared_ptr<const fonts::FontInfo>>* font_cache = nullptr;
  // The facts of a font dictionary, from the document's fonts when it is an object of its own.
  std::shared_ptr<const fonts::FontInfo> read_font(Handle font_dict);
  // Resource dictionaries met so far; a dictionary's identity is its place here.
  std::vector<Handle> seen_resources;
  int resource_identity(const Resources& resources);
  P origin;
  P scale;
  uint64_t operations = 0;
  // The operations this page may run: the page's budget, or less when the document's is nearly
  // spent.
  uint64_t budget = kOperationBudget;
  uint32_t shows = 0;
  bool hidden = false;
  bool blind = false;
  std::optional<std::size_t> last_beam_quad;
  // A drawn accidental being assembled from several painting operators, and whether one of its
  // bars has been merged already.
  std::optional<std::pair<Path, bool>> pending_sign;
  std::vector<Segment> fill_segments;
  std::vector<std::pair<std::vector<std::vector<P>>, float>> score_strokes;
  std::vector<Box> dashes;
  std::vector<Segment> strokes;
  std::vector<Segment> rule_segments;
  std::vector<Segment> stack_segments;
  std::vector<std::vector<bool>> arc_cover;
  // Where set, the filled shapes the page would hold were it read under no producer's rules,
  // kept while it is read under its own: a producer guessed for the page is checked against them
  // without reading it twice. `painting_sign` marks the shapes only the own rules make.
  std::vector<primitives::Blob>* plain_blobs = nullptr;
  bool painting_sign = false;

  // Counts of what was handed on (for checks against other readers of the same page).
  uint64_t painted_fills = 0;
  uint64_t painted_strokes = 0;

  bool over_budget() const { return operations > budget; }

  // The handlers the operators call.
  void show(const Resources& resources, int resources_id, GState& gs, const std::vector<TjItem>& items);
  std::optional<std::string> known_by_prints(const fonts::FontInfo& font) const;
  void paint(Path&& path, bool stroked, bool filled, const std::optional<Box>& clip);
  // A white fill of four-cornered shapes: erases the ink painted so far beneath it.
  void paint_out(Path&& path, const std::optional<Box>& clip);
  // An image that paints one dot: its footprint under the matrix, filled.
  void dot(const Matrix& ctm, const std::optional<Box>& clip);
  void xobject(const Resources& resources, const std::string& name, const Matrix& ctm, int depth);
  bool not_shown(Handle properties) const;
  // A form's or image's bytes, decoded once per page (raw when decoding fails; none past the
  // size limit).
  std::shared_ptr<const std::string> decoded(Handle stream);
  std::map<std::pair<int, int>, std::shared_ptr<const std::string>> decoded_streams;
  // The document's decoded streams, which `decoded` reads from and adds to (none: each page
  // decodes its own).
  DecodedStreams* stream_cache = nullptr;

  P to_norm(P p) const { return P{(p.x - origin.x) / scale.x, (origin.y - p.y) / scale.y}; }
};

// Whether an image paints a single dot (a 1 by 1 image mask whose one sample paints).
bool one_dot_mask(const Obj& dict, std::string_view samples);
bool one_dot_mask(Handle dict, std::string_view samples);

// The matrix of exactly six number operands.
std::optional<Matrix> matrix_of(const std::vector<Obj>& operands);

}  // namespace score_reader::pdf
