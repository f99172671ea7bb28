/*
 * Fills reader input in memory, with no PDF behind it: raw primitives on one side and an already
 * read page on the other, which a test hands together to a marks reader. Both sides take the same
 * 600 by 800 size, so their fractions refer to one page. The results are plain values that a test
 * may still alter before reading them.
 */
#pragma once
// Hand-built pages for the readers of marks around the staff: staves, bars with notes and heads,
// glyphs and text runs, in page fractions of a 600 by 800 point page.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "score_reader/src/frac.hpp"
#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/primitives.hpp"

namespace marks_build {

using score_reader::Frac;
using score_reader::notation::Measure;
using score_reader::notation::MeasureMusic;
using score_reader::notation::NoteEvent;
using score_reader::notation::Ok;
using score_reader::notation::PageNotation;
using score_reader::notation::Staff;
using score_reader::primitives::MusicGlyph;
using score_reader::primitives::PagePrimitives;
using score_reader::primitives::TextRun;

inline PagePrimitives prims() {
  PagePrimitives p;
  // The sides differ, so 0.015 of the height is 12 points, which is 0.02 of the width.
  p.page_size = {600, 800};
  return p;
}

// A negative bottom asks for the usual height of 0.04, four spaces of 0.01: a top of 0.3 ends at
// 0.34.
inline Staff staff(float top, float bottom = -1, uint64_t system = 0, float x0 = 0.1f, float x1 = 0.9f) {
  return Staff{top, bottom < 0 ? top + 0.04f : bottom, x0, x1, system, {}};
}

struct Note {
  float x, y;
  Frac onset;
  uint8_t midi = 60;
  Frac dur = Frac::make(1, 4);
};

inline Measure bar(uint64_t staff, float x0, float x1, const std::vector<Note>& notes, Frac length = Frac::make(1, 1)) {
  Measure m;
  m.staff = staff;
  m.x0 = x0;
  m.x1 = x1;
  MeasureMusic music;
  music.length = length;
  // Notes and heads grow together, so one index names the same note in both lists.
  for (const auto& n : notes) {
    music.notes.push_back(NoteEvent{n.midi, n.onset, n.dur, 0});
    music.heads.emplace_back(n.x, n.y);
  }
  m.music = Ok{music};
  m.expected = length;
  return m;
}

inline Measure unread(uint64_t staff, float x0, float x1) {
  Measure m;
  m.staff = staff;
  m.x0 = x0;
  m.x1 = x1;
  // The bar has its place on the staff but a refusal instead of music, so it offers no note to
  // attach a mark to.
  m.music = score_reader::notation::refusal(score_reader::notation::Unplayable::UnreadNote);
  return m;
}

inline PageNotation page(std::vector<Staff> staves, std::vector<Measure> measures = {}) {
  PageNotation p = PageNotation::empty(600, 800);
  p.staves = std::move(staves);
  p.measures = std::move(measures);
  return p;
}

inline MusicGlyph glyph(std::string font, std::optional<std::string> name, uint32_t unicode, float x, float y,
                        uint32_t code = 0, float width = 0.01f, float size = 0.02f) {
  MusicGlyph g;
  g.font = std::move(font);
  g.name = std::move(name);
  g.unicode = unicode;
  g.code = code;
  g.x = x;
  g.y = y;
  g.width = width;
  g.size = size;
  return g;
}

// A run whose box reaches from 0.8 of its size above the baseline to 0.2 below it.
inline TextRun text(std::string s, float left, float right, float base, float size = 0.015f) {
  // A base of 0.28 and a size of 0.015 give a box from 0.268 down to 0.283.
  return TextRun{std::move(s), left, base - 0.8f * size, right, base + 0.2f * size, size};
}

}  // namespace marks_build
