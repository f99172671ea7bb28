// The score reader's assembly: the pages made ready, the parts assembled from them, and why they
// cannot be (assembly_reader.hpp).
#include <fmt/format.h>

#include <utility>

#include "score_reader/src/assembly/cleanup.hpp"
#include "score_reader/src/assembly/hidden.hpp"
#include "score_reader/src/assembly/parts.hpp"
#include "score_reader/src/assembly/ties.hpp"
#include "score_reader/src/musicxml/assembly_reader.hpp"
#include "score_reader/src/musicxml/quality.hpp"

namespace score_reader::musicxml {

using notation::EditedPages;

namespace {

std::vector<std::size_t> staff_counts(notation::PagesView pages) {
  std::vector<std::size_t> out;
  for (const notation::PageNotation& p : pages) out.push_back(p.staves.size());
  return out;
}

std::vector<std::string> places_of(const std::vector<assembly::Blocker>& blockers) {
  std::vector<std::string> out;
  for (const assembly::Blocker& b : blockers) out.push_back(place_words(b.page, b.staff, b.x, b.why));
  return out;
}

// What the assembly built, as the reader answers it; or where it could not be written.
std::variant<Assembled, AssemblyFailure> assembled_of(std::variant<assembly::Built, std::vector<assembly::Blocker>> r) {
  if (r.index() == 1) {
    AssemblyFailure f{places_of(std::get<1>(r)), {}};
    if (f.places.empty()) f.reason = "the score cannot be written";
    return f;
  }
  assembly::Built& b = std::get<0>(r);
  Assembled out;
  out.model = std::move(b.model);
  out.written = std::move(b.bar_keys);
  out.with_withheld = std::move(b.dropped_bars);
  out.withheld = std::move(b.dropped);
  out.adjusted = std::move(b.flagged);
  out.padded = std::move(b.padded);
  out.why = std::move(b.why);
  out.staff_places = std::move(b.staff_places);
  return out;
}

// The steps of `cleaned`, one by one: only the pages a step changes are copied, so that a long
// score is not held twice for the few pages that change.
void clean_in_place(EditedPages& pages) {
  assembly::drop_slivers(pages);
  assembly::expand_multirests(pages);
  assembly::join_cut_bars(pages);
}

}  // namespace

namespace reading {

EditedPages Reader::ready_pages(const Pages& given) const {
  // The reading given, read in place: each step copies only the pages it changes.
  EditedPages ready(given);
  assembly::join_ties(ready);
  clean_in_place(ready);
  for (std::size_t p = 0; p < ready.size(); ++p)
    if (auto a = aligned_page(ready[p])) {
      assembly::follow_measures(ready[p], *a);
      ready.set(p, std::move(*a));
    }
  assembly::add_hidden_staves(ready);
  return ready;
}

std::variant<Assembled, AssemblyFailure> Reader::assemble(const Pages& pages, bool fingerings, const KeepFilter& keep,
                                                          const AnchoredMarks& marks) const {
  const EditedPages ready = ready_pages(pages);
  assembly::Filter filter = keep ? assembly::Filter(keep) : assembly::Filter([](const BarKey&) { return true; });
  bool any_marks = !marks.slurs.empty() || !marks.lyrics.empty() || !marks.articulations.empty() ||
                   !marks.dynamics.empty() || !marks.chords.empty() || !marks.hairpins.empty();
  return assembled_of(assembly::assemble(ready, staff_counts(pages), &filter, assembly::Marks{fingerings, any_marks}));
}

std::variant<Assembled, AssemblyFailure> Reader::parts_only(const Pages& pages) const {
  const assembly::Filter withheld([](const BarKey&) { return false; });
  const EditedPages ready = ready_pages(pages);
  return assembled_of(assembly::parts_of(ready, staff_counts(pages), &withheld, assembly::Marks{false, false}));
}

std::optional<std::string> Reader::build_failure(const Pages& given) const {
  // The reading given, read in place, as for the ready pages.
  EditedPages held(given);
  assembly::join_ties(held);
  const std::vector<std::size_t> staves = staff_counts(held);
  clean_in_place(held);
  assembly::add_hidden_staves(held);
  auto blockers = assembly::blockers(held, staves, nullptr, assembly::Marks{false, true});
  if (!blockers) return std::nullopt;
  if (blockers->size() == 1 && (*blockers)[0].why.tag == 0) return place_words(0, 0, 0, (*blockers)[0].why);
  return fmt::format("the score cannot be written ({} places)", blockers->size());
}

StaffLayout Reader::layout(const Pages& pages) const {
  const EditedPages ready = ready_pages(pages);
  return assembly::layout(ready);
}

}  // namespace reading

}  // namespace score_reader::musicxml
