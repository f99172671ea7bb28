#pragma once
// Drawing into the pages of a PDF: small corrections (a white-out with its staff lines drawn
// again, strokes, one music glyph each) and whole-page ink (tints, white-outs, lines, shapes,
// glyphs in a music font of the document's own, chord names in Helvetica). The drawing is always
// appended to a page, never edited into its content: the page's former content is put between
// its own save and restore, so whatever state it leaves cannot disturb the new drawing.
//
// Positions are fractions of the page as shown (x from the left edge of the shown width, y from
// the top edge of the shown height, growing downwards); sizes are fractions of the shown height.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/src/result.hpp"

class QPDF;
class QPDFObjectHandle;

namespace score_reader::pdf {
class ScorePdf;
}

namespace score_reader::patch_engine::flatten {

inline constexpr uint32_t kNoGlyph = 0xFFFFFFFFu;

struct Rect {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Rect&) const = default;
};

// One drawing on one page.
struct PdfPatch {
  std::size_t page = 0;
  std::optional<Rect> whiteout;
  // Staff-line heights; those within the white-out's height are drawn again across it.
  std::vector<float> staff_lines;
  // Black strokes x0, y0, x1, y1, 0.1 staff space wide.
  std::vector<std::array<float, 4>> strokes;
  uint32_t glyph = kNoGlyph;
  std::pair<float, float> at{0, 0};
  float space = 0;  // the staff space, a fraction of the page height
  bool operator==(const PdfPatch&) const = default;
};

// The content-stream text of one patch inside a frame x0, y0, x1, y1 of user-space units.
std::string draw(const PdfPatch& patch, const std::array<float, 4>& frame);

// The patches drawn into a copy of the PDF, or why not (nothing is drawn when any patch names a
// page the file does not have).
base::Result<std::vector<uint8_t>> apply_patches(std::span<const uint8_t> pdf, const std::vector<PdfPatch>& patches);

// The same, drawn into a score already loaded (which is then spent: its document holds the
// drawing), so that a caller that read the score first does not parse it a second time.
base::Result<std::vector<uint8_t>> apply_patches(pdf::ScorePdf&& score, const std::vector<PdfPatch>& patches);

// Appends `content` to the page: its contents become [q, former contents..., Q + content].
base::Result<void> wrap_and_append(QPDF& document, QPDFObjectHandle page, const std::string& content);

// Makes `name` refer to `value` within `category` ("Font", "ExtGState") of the page's resources:
// a shared resource dictionary is changed in place, inherited resources are copied into the page.
base::Result<void> add_resource(QPDF& document, QPDFObjectHandle page, const std::string& category,
                                const std::string& name, QPDFObjectHandle value);

// One page's drawing of whole-page ink.
using Quad = std::array<std::pair<float, float>, 4>;
struct InkLine {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0, width = 0;
  bool operator==(const InkLine&) const = default;
};
struct InkGlyph {
  uint32_t code = 0;
  float x = 0, y = 0, size = 0;  // origin, staff space
  bool operator==(const InkGlyph&) const = default;
};
struct InkText {
  std::string text;              // UTF-8
  float x = 0, y = 0, size = 0;  // start of the baseline, font size
  bool operator==(const InkText&) const = default;
};
struct PageInk {
  std::vector<Rect> tints;
  std::vector<Rect> whiteouts;
  std::vector<Quad> whiteout_polygons;
  std::vector<InkLine> lines;
  std::vector<Quad> filled_polygons;
  std::vector<std::vector<std::pair<float, float>>> curves;
  std::vector<InkGlyph> glyphs;
  std::vector<InkText> texts;
  std::size_t page_index = 0;
  bool operator==(const PageInk&) const = default;
};

// The ink drawn into a score already loaded, or why not: its document then holds the drawing, so
// that a caller that read the score first does not parse it a second time.
base::Result<void> apply_ink(pdf::ScorePdf& score, const std::vector<PageInk>& inks);

// The names a page's ink refers to its resources by: the usual ones, or, where the page already
// names something so (a file drawn into before), the name followed by the first number free.
struct InkNames {
  std::string music = "ZorvBravura";
  std::string text = "ZorvHelv";
  std::string tint = "ZorvTint";
};

// The body of one page's ink in a shown frame W x H; the music font's code points, ascending,
// give each glyph's character code.
std::string ink_body(const PageInk& ink, float width, float height, const std::vector<char32_t>& music_codes,
                     const InkNames& names);

// The Helvetica advance of a WinAnsiEncoding byte, in thousandths of an em (556 for a byte it
// leaves undefined).
uint16_t helvetica_width(uint8_t byte);
// The WinAnsiEncoding byte of a character, when the encoding has it.
std::optional<uint8_t> win_ansi(char32_t c);

// A number in the shortest decimal form that reads back as the same 32-bit float, without
// exponent ("1", "-1", "612", "0.5").
std::string shortest(float v);

}  // namespace score_reader::patch_engine::flatten
