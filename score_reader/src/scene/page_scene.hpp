#pragma once
// The geometric scene of one engraved page: its staves, the music symbols placed on them, beams
// and the words of its text, all in page points (y downwards), with the placement queries that
// decide which staff a point belongs to. A scene borrows the page it was built from.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "score_reader/src/geometry.hpp"
#include "score_reader/src/primitives.hpp"
#include "score_reader/src/x_index.hpp"
#include "score_reader/src/scene/layout.hpp"
#include "score_reader/src/scene/volta.hpp"
#include "score_reader/src/symbols/symbol.hpp"

namespace score_reader::page {

using layout::StaffPt;

struct Mark {
  std::optional<std::size_t> staff;
  std::optional<Rect> ring;  // normalised, as in the page's enclosures
  std::size_t glyph = 0;
  symbols::Symbol symbol;
};

struct Beam {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // middles of the two ends
  float thickness = 0;
  friend bool operator==(const Beam&, const Beam&) = default;
};

struct Token {
  std::optional<std::size_t> glyph;  // set for a letter or digit drawn as a music glyph
  std::string text;
  float x0 = 0, top = 0, x1 = 0, bottom = 0;
  float size = 0;
  float baseline = 0;
  bool whole = false;  // the whole text run, which held no inner whitespace
  bool italic = false;
};

struct Tuplet {
  std::optional<std::size_t> beam;  // the beam the number stands on or under
  std::optional<std::size_t> token;
  std::vector<std::size_t> glyphs;
  std::size_t staff = 0;   // the staff whose notes the tuplet covers
  float from = 0, to = 0;  // the x range it covers
  Rect bbox;               // the number's box in points
  std::pair<float, float> at{0, 0};
  bool known = false;  // `normal` holds the other count
  uint8_t normal = 0;
  bool above = false;          // stands above the notes it covers
  bool engraver_rule = false;  // a bracket without a beam from an engraver with its own rule
  uint8_t actual = 0;          // the number shown
};

namespace tuplets {
struct Label {
  uint8_t actual = 0;
  bool known = false;
  uint8_t normal = 0;
  friend bool operator==(const Label&, const Label&) = default;
};
// "3", "5", "3:2", "+7:+4" ...; none for what is not a tuplet's number.
std::optional<Label> tuplet_label(std::string_view text);

struct Candidate {
  std::optional<std::size_t> token;
  std::vector<std::size_t> glyphs;
  Rect bbox;
  std::pair<float, float> at{0, 0};
  bool known = false;
  uint8_t normal = 0;
  bool italic = false;
  uint8_t actual = 0;
};
}  // namespace tuplets

struct Ottava {
  std::optional<std::size_t> token;  // the number, when it was text
  std::optional<std::size_t> glyph;  // the number, when it was a music glyph
  std::size_t staff = 0;             // the staff the transposition applies to
  float x0 = 0, x1 = 0;
  std::optional<int8_t> shift;  // octaves added; absent when the direction was not read
};

enum class Direction : uint8_t { Up, Down, Unknown };
// "va", "alta", "bassa", "vb" ... after an ottava's number: up, down, or Unknown for any other word.
Direction ottava_word(std::string_view text);

using form::Volta;

// Reads a filled quadrilateral (normalised corners) as a beam; w, h: the page size in points.
std::optional<Beam> beam_of(const primitives::Quad& quad, float w, float h);

class PageScene {
 public:
  // Builds the scene; never fails. `prims` must outlive the scene.
  static PageScene build(const primitives::PagePrimitives& prims);
  // Defined in page_scene.cpp, so that the files that copy or destroy a scene do not each compile
  // that code for its lists.
  PageScene();
  PageScene(const PageScene&);
  PageScene(PageScene&&) noexcept;
  PageScene& operator=(const PageScene&);
  PageScene& operator=(PageScene&&) noexcept;
  ~PageScene();

  std::vector<StaffPt> staves;
  std::vector<StaffPt> tab_sets;
  std::vector<Mark> marks;
  std::vector<Beam> beams;
  std::vector<Token> tokens;
  std::vector<Tuplet> tuplets;
  std::vector<Ottava> ottavas;
  std::vector<Volta> voltas;
  const primitives::PagePrimitives* prims = nullptr;
  std::pair<float, float> page_size{1.0f, 1.0f};

  // Placement queries; margins in staff spaces of the staff under test.
  std::optional<std::size_t> staff_near(float x, float y, float v, float l, float r) const;
  std::optional<std::size_t> staff_near_where(float x, float y, float v, float l, float r,
                                              const std::function<bool(std::size_t)>& accept) const;

  // The page's vertical rules in points, and one system number per staff from them joined loosely.
  std::vector<layout::Plumb> plumb_rules() const;
  std::vector<uint32_t> systems() const;

  bool ledger_toward(std::size_t s, float x, float y) const;
  std::size_t ledgered_staff(std::size_t s, float x, float y) const;
  // A head at (x, y) more than a space beyond staff s without a ledger line on every space up to
  // it is no note of the staff: the note of a metronome mark over the music.
  bool head_off_staff(std::size_t s, float x, float y) const;
  std::optional<std::size_t> treble_clef_over(float x, float y) const;
  // The x of the stems under a beam, for a tuplet number at (at, y); empty when the stems are
  // not of one beamed group.
  std::vector<float> stems_under(const Beam& beam, std::optional<float> at, float y, float sp) const;
  float number_reach(const Beam& b, float ax, float ay, float sp) const;

  std::pair<bool, std::optional<std::size_t>> clear_of_staff(float x0, float y0, float x1, float y1, float x, float y,
                                                             float c) const;

 public:
  struct Rule {
    float x, top, bottom;
  };
  struct Box {
    float left, right, y;
  };
  Rule rule_at(std::size_t vline) const;
  Box glyph_box(std::size_t glyph) const;

 private:
  std::optional<std::size_t> stem_of(std::size_t glyph, float sp0) const;
  bool on_stem(std::size_t glyph, std::size_t rule, float sp0) const;
  void join_stemmed_heads();
  void join_stemmed_flags();
  void unread_split_chords();
  void follow_heads();
  std::vector<Volta> read_voltas() const;
  std::vector<Ottava> read_ottavas() const;
  std::vector<Tuplet> read_tuplets() const;
  std::optional<std::size_t> beam_by_stems(const tuplets::Candidate& c, float sp, bool second_form) const;
  std::size_t rests_between(const std::vector<float>& stems, std::optional<std::size_t> staff, float sp) const;
  std::optional<std::size_t> italic_beam(const tuplets::Candidate& c, float sp) const;
  std::optional<Tuplet> on_beam(const tuplets::Candidate& c, std::size_t beam, std::size_t s0, float sp) const;

 public:
  // The tuplet a candidate number makes on this page, if any.
  std::optional<Tuplet> tuplet_at(const tuplets::Candidate& c) const;
  std::optional<Tuplet> tuplet_for_shape(uint8_t number, const Rect& box) const;
  // The staff of the note heads hanging from a beam.
  std::optional<std::size_t> heads_staff(const Beam& beam, float y, float tolerance) const;

  // How close the written music of staff t comes to a line at height y between x0 and x1.
  float gap_to_notes(std::size_t t, float y, float x0, float x1) const;
  std::vector<Rule> rules_;                  // the page's vertical rules in points
  std::vector<Box> boxes_;                   // the page's glyphs in points
  XIndex rules_by_x_;                        // rules_ by where they stand
  std::vector<symbols::Symbol> classified_;  // each glyph's symbol as the classifier gave it
  symbols::Symbol classified(std::size_t glyph) const;
  bool ledger_at(float x, float y, float sp) const;
  bool head_in_column(float x, float y, float sp, float o, float lo, float hi) const;
  void read_beams();
  void read_marks();
};

// Distance of y to the band of a staff: 0 inside it.
float band_distance(const StaffPt& s, float y);

}  // namespace score_reader::page
