#pragma once
// The score reader's assembly (score_assembly), declared for the two files that define it: the
// pages made ready, the parts assembled and the reasons they cannot be in assembly_build.cpp, the
// rest in assembly.cpp.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "score_reader/src/musicxml/assembly.hpp"
#include "score_reader/src/notation/pages_view.hpp"

namespace score_reader::musicxml::reading {

class Reader final : public Assembly {
 public:
  std::variant<Assembled, AssemblyFailure> assemble(const Pages& pages, bool fingerings, const KeepFilter& keep,
                                                    const AnchoredMarks& marks) const override;
  std::variant<Assembled, AssemblyFailure> parts_only(const Pages& pages) const override;
  std::optional<std::string> build_failure(const Pages& given) const override;
  StaffLayout layout(const Pages& pages) const override;
  // One line per mark the pages anchor to a note; the assembly places them again from the pages
  // it is given, so the lines only tell it that marks are wanted and the report what was found.
  AnchoredMarks anchored(const Pages& pages) const override;
  std::optional<Pages> without_slivers(const Pages& pages) const override;
  std::optional<Pages> with_multirests_expanded(const Pages& pages) const override;
  std::optional<Pages> with_cut_bars_joined(const Pages& pages) const override;
  std::optional<Pages> with_hidden_staves(const Pages& pages) const override;
  std::optional<Why> unwritable_alone(const notation::MeasureMusic& m) const override;
  std::optional<notation::MeasureMusic> rounded(const notation::MeasureMusic& m) const override;
  // Notes placed by eye, timed as the fractions of the bar they were placed at.
  std::optional<notation::MeasureMusic> from_eye(const base::SlimList<notation::EyeNote>& notes,
                                                 Frac expected) const override;
  std::vector<MovementStart> movement_starts(const Pages& pages) const override;
  // The heading over the score's first system (running headers dropped).
  std::optional<std::string> first_heading(const Pages& pages) const override;
  std::optional<std::string> first_title(const Pages& pages) const override;
  std::optional<std::size_t> bar_under(const notation::PageNotation& page, std::size_t staff, float x) const override;
  std::optional<uint64_t> printed_number(const Pages& pages, std::size_t page, std::size_t measure) const override;

 private:
  // The pages as the export prepares them (cleaned, bars aligned, hidden staves written in), the
  // marks of each page following the bars the alignment keeps.
  // Only the pages a step changes are copied; the rest are the reading given, which must outlive them.
  notation::EditedPages ready_pages(const Pages& given) const;
};

}  // namespace score_reader::musicxml::reading
