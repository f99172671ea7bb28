#pragma once
// A page's added content as PDF operators: every object is painted inside its own q … Q, colours
// are given in 0–255 bytes and alpha becomes a named constant-opacity graphics state. The names of
// the graphics states and of the one standard font are collected so that the page's resources can
// list them.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace client::export_ {

using Rgba = std::array<uint8_t, 4>;
using Xy = std::pair<float, float>;

// The single-byte text Helvetica shows for UTF-8 (Windows Latin 1); what it cannot show is "?".
std::string helvetica_bytes(std::string_view utf8);

// Whether Helvetica's single-byte encoding holds every character of the text.
bool helvetica_shows(std::string_view utf8);

// Text Helvetica cannot show, set in an embedded face instead: the face's resource name and the
// text as its glyph numbers, two bytes each, in hexadecimal.
struct FallbackText {
  std::string font_resource;
  std::string glyph_hex;
  // The glyphs' ink per point of size from the text's origin, y up: left, bottom, right, top;
  // nothing when it has none.
  std::optional<std::array<float, 4>> ink;
};
// Text set in one named embedded face, with the face's metrics per point of size: the advance
// of the whole text, the ascender (above the baseline) and the descender (below, negative).
struct FaceText {
  FallbackText text;
  float advance = 0;
  float ascender = 0.8f;
  float descender = -0.2f;
  // The ink of the glyphs from the text's origin, y up: left, bottom, right, top.
  std::array<float, 4> ink = {0, 0, 0, 0};
};

// The embedded faces labels may ask for by name.
enum class Face : uint8_t { Music, Bravura, Text };

class TextFallback {
 public:
  virtual ~TextFallback() = default;
  // Nothing when no face has every character.
  virtual std::optional<FallbackText> shape(std::string_view utf8) = 0;
  // Nothing when the face did not load or lacks a character.
  virtual std::optional<FaceText> shape_in(Face, std::string_view) { return std::nullopt; }
  // The advance of text in the standard font "Times-Italic" per point of size; nothing when
  // it cannot be measured.
  virtual std::optional<float> times_italic_advance(std::string_view) { return std::nullopt; }
  // The ink of text in the standard font "Helvetica" per point of size, from the text's origin,
  // y up: left, bottom, right, top; nothing when it cannot be measured or has no ink.
  virtual std::optional<std::array<float, 4>> helvetica_ink(std::string_view) { return std::nullopt; }
  // The same in the standard font "Times-Italic".
  virtual std::optional<std::array<float, 4>> times_italic_ink(std::string_view) { return std::nullopt; }
};

// How a label sits on its anchor, by its ink (the bounds of its text object): its origin half the
// ink's width left of the anchor and half its height below (width-centred), or the ink box's centre
// on the anchor (box-centred); at the anchor itself when the ink cannot be measured.
enum class Centring : uint8_t { Width, Box };

enum class Paint { Fill, Stroke };

// A coordinate or length as the content writes it: rounded to thousandths of a point, trailing
// zeros and a bare point dropped ("12.5", "-0.125", "300"). A thousandth of a point is far finer
// than any printer or screen resolves.
void append_number(std::string& out, float v);

class PageContent {
 public:
  // Resource names this content uses.
  static constexpr const char* kFontName = "TslHelv";
  static constexpr const char* kItalicFontName = "TslTimI";
  static std::string opacity_name(uint8_t alpha);  // "TslA128"

  void begin(const Rgba& color, Paint paint, float stroke_width = 0);
  void end() { ops_ += "Q\n"; }
  // What follows, until its end(), is drawn in the space the matrix [a b c d e f] takes onto the
  // page: x' = a·x + c·y + e, y' = b·x + d·y + f.
  void begin_transform(float a, float b, float c, float d, float e, float f);
  void line_cap_round() { ops_ += "1 J 1 j\n"; }
  void dash(float on, float off);
  void move(Xy p);
  void line(Xy p);
  void curve(Xy c1, Xy c2, Xy p);
  void close() { ops_ += "h\n"; }
  void rect(float x, float y, float w, float h);
  void paint(Paint paint) { ops_ += paint == Paint::Fill ? "f\n" : "S\n"; }
  // One line of Helvetica text with its origin (start of the baseline) at p.
  void text(std::string_view utf8, float size, Xy p, const Rgba& color);
  // A label centred on the anchor in Helvetica (text it cannot show goes to the fallback faces).
  void helvetica_label(std::string_view utf8, float size, Xy anchor, const Rgba& color, Centring centring);
  // A label in a named face; false (nothing drawn) when the face cannot show it.
  bool face_label(Face face, std::string_view utf8, float size, Xy anchor, const Rgba& color, Centring centring);
  // The ink of text in Helvetica per point of size (TextFallback::helvetica_ink); nothing without
  // a fallback.
  std::optional<std::array<float, 4>> helvetica_ink(std::string_view utf8);
  // The ink of text as `text` sets it: in the fallback face that takes it when Helvetica cannot
  // show it, else in Helvetica.
  std::optional<std::array<float, 4>> text_ink(std::string_view utf8);
  std::optional<std::array<float, 4>> times_italic_ink(std::string_view utf8);
  // The text shaped in a face, for callers that place it themselves; nothing as for face_label.
  std::optional<FaceText> shape_in(Face face, std::string_view utf8);
  // Shaped text with its origin (start of the baseline) at p.
  void face_text(const FaceText& shaped, float size, Xy p, const Rgba& color);
  // A label in the standard font "Times-Italic" (Windows Latin 1 text).
  void italic_label(std::string_view utf8, float size, Xy anchor, const Rgba& color, Centring centring);
  // A closed circle as four cubic Beziers, not yet painted.
  void disc_path(float cx, float cy, float r);
  // One straight segment stroked in its own graphics state.
  void segment(Xy a, Xy b, const Rgba& color, float width);

  // Where text that Helvetica cannot show goes (none: it is shown with "?" in Helvetica).
  void set_fallback(TextFallback* fallback) { fallback_ = fallback; }
  const std::set<std::string>& fallback_fonts() const { return fallback_fonts_; }

  const std::string& operators() const { return ops_; }
  void reserve(std::size_t bytes) { ops_.reserve(bytes); }
  // The operators moved out (the content is empty afterwards).
  std::string take_operators() { return std::exchange(ops_, std::string()); }
  const std::set<uint8_t>& alphas() const { return alphas_; }
  bool uses_font() const { return uses_font_; }
  bool uses_italic_font() const { return uses_italic_; }
  bool empty() const { return ops_.empty(); }

 private:
  void number(float v);
  // One text object: `shown` (a string literal or a hex string) set in `font` at `size`, its
  // origin at `p`.
  void text_run(std::string_view font, float size, Xy p, const Rgba& color, std::string_view shown);
  std::string ops_;
  std::set<uint8_t> alphas_;
  bool uses_font_ = false;
  bool uses_italic_ = false;
  TextFallback* fallback_ = nullptr;
  std::set<std::string> fallback_fonts_;
};

}  // namespace client::export_
