#pragma once
// What the assembly tests share: read bars written compactly, pages of systems, and assembling
// with or without a filter of bars.
#include <gtest/gtest.h>

#include "score_reader/src/assembly/marks.hpp"
#include "score_reader/src/assembly/parts.hpp"
#include "score_reader/tests/export_support.hpp"

namespace assembly_test {

using namespace export_test;
namespace sa = score_reader::assembly;


// A read bar: notes as (midi, onset, duration), the written meter `len` (none: no time
// signature), C major, treble clef.
struct B {
  Measure m;
  B(std::size_t staff, float x0, float x1, Frac length, std::optional<Frac> meter = F(1, 1)) {
    m.staff = staff;
    m.x0 = x0;
    m.x1 = x1;
    MeasureMusic r;
    r.length = length;
    r.written.key = Key{};
    if (meter) r.written.meter = WrittenMeter{*meter, std::nullopt, false};
    r.written.clef = ClefOnLine{Clef::G, 2};
    r.written.complete = true;
    m.music = Ok{r};
  }
  MeasureMusic& r() { return std::get<Ok>(m.music).music; }
  B& note(uint8_t midi, Frac on, Frac dur, uint8_t voice = 0) {
    r().notes.push_back({midi, on, dur, voice});
    r().written.steps.push_back(28 + (midi - 60) * 7 / 12);
    r().heads.emplace_back(m.x0 + 0.01f + 0.2f * float(on.to_double()), 0.12f);
    return *this;
  }
  B& held(uint8_t midi, Frac on, Frac dur) {
    r().held.push_back({midi, on, dur, 0});
    r().written.held_steps.push_back(28 + (midi - 60) * 7 / 12);
    return *this;
  }
  B& tie_out(uint8_t midi) {
    r().tied_out.push_back({midi, F(0, 1), F(0, 1), 0});
    return *this;
  }
  B& key(Key k) {
    r().written.key = k;
    return *this;
  }
  B& meter(WrittenMeter w) {
    r().written.meter = w;
    return *this;
  }
  operator Measure() const { return m; }
};

// A whole-note bar of 4/4.
Measure whole(std::size_t staff, float x0, float x1, uint8_t midi = 60);

// A page of systems of the given staff counts, the staves 0.05 apart down the page.
PageNotation systems_page(std::vector<std::size_t> staves_per_system, std::vector<Measure> measures);

// The assembled score; a failure to assemble is a test failure, with the blockers named.
sa::Built built(const Pages& pages, bool with_filter = false, const sa::Filter& f = {});

// The kinds of the blockers that keep the pages from being assembled (none when they assemble).
std::vector<uint8_t> blocker_kinds(const Pages& pages, bool with_filter = false);

inline uint8_t tag(sa::WhyKind k) { return uint8_t(k); }

}  // namespace assembly_test
