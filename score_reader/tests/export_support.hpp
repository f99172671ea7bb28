#pragma once
// What the export and assembly tests share: the written-score builders and outside checks
// (export_written_support.hpp), and small builders of pages as the page reader gives them with an
// assembly that answers from them, for the tests that start from a reading; defined in
// export_support.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "score_reader/src/musicxml/assembly.hpp"
#include "score_reader/tests/export_written_support.hpp"

namespace export_test {

using score_reader::notation::ClefOnLine;
using score_reader::notation::Err;
using score_reader::notation::EyeNote;
using score_reader::notation::Key;
using score_reader::notation::Measure;
using score_reader::notation::MeasureMusic;
using score_reader::notation::NoteEvent;
using score_reader::notation::Ok;
using score_reader::notation::PageNotation;
using score_reader::notation::reading_of;
using score_reader::notation::Unplayable;
using score_reader::notation::WrittenMeter;

// A bar of quarter notes read on a page: onsets k/4, pitches and steps as given.
Measure read_bar(std::size_t staff, float x0, float x1, std::vector<uint8_t> midi, std::vector<int32_t> steps = {});

Measure refused_bar(std::size_t staff, float x0, float x1, Unplayable why);

// `m` with the first `quarters` quarter notes of its bar read (C4 upwards), as a partly read bar.
Measure with_partial(Measure m, uint32_t quarters);

// A page of `staves` staves in one system.
PageNotation page_of(std::size_t staves, std::vector<Measure> measures);

// Two pages to number the bars of: the first a staff with a sliver before its first bar line and
// two bars listed right to left; the second two systems of two staves, the first system four bars
// on each staff, the second five bars on one staff and three on the other.
std::vector<PageNotation> pages_to_number();

// A small stand-in for the score assembly: every staff index is a part; the i-th bar of each
// staff on a page forms one written bar; kept bars write their notes one after another as
// quarter notes, the others a whole-bar rest.
class TestAssembly final : public Assembly {
 public:
  std::vector<MovementStart> starts;
  std::vector<DroppedSystem> dropped;
  std::optional<std::size_t> main_staves;
  // The title printed over the first system.
  std::optional<std::string> title{"Opus"};
  std::optional<AssemblyFailure> failure;  // what every assembly gives, when set

  std::variant<Assembled, AssemblyFailure> assemble(const Pages& pages, bool, const KeepFilter& keep,
                                                    const AnchoredMarks&) const override;
  std::variant<Assembled, AssemblyFailure> parts_only(const Pages& pages) const override;
  std::optional<std::string> build_failure(const Pages&) const override;
  StaffLayout layout(const Pages&) const override;
  AnchoredMarks anchored(const Pages&) const override;
  std::optional<Pages> without_slivers(const Pages&) const override;
  std::optional<Pages> with_multirests_expanded(const Pages& pages) const override;
  std::optional<Pages> with_cut_bars_joined(const Pages&) const override;
  std::optional<Pages> with_hidden_staves(const Pages&) const override;
  std::optional<Why> unwritable_alone(const MeasureMusic&) const override;
  std::optional<MeasureMusic> rounded(const MeasureMusic&) const override;
  std::optional<MeasureMusic> from_eye(const base::SlimList<EyeNote>& notes, Frac expected) const override;
  std::vector<MovementStart> movement_starts(const Pages&) const override;
  std::optional<std::string> first_heading(const Pages&) const override;
  std::optional<std::string> first_title(const Pages&) const override;
  std::optional<std::size_t> bar_under(const PageNotation& page, std::size_t staff, float x) const override;
  std::optional<uint64_t> printed_number(const Pages&, std::size_t page, std::size_t measure) const override;
};

}  // namespace export_test
