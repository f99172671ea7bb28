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

namespace {

std::vector<std::size_t> staff_counts(const Pages& pages) {
  std::vector<std::size_t> out;
  for (const notation::PageNotation& p : pages) out.push_back(p.staves.size());
  return out;
}

std::vector<std::string> places_of(const std::vector<assembly::Blocker>& blockers) {
  std::vector<std::string> out;
  for (const assembly::Blocker& b : blockers) out.push_back(place_words(b.page, b.staff, b.x, b.why));
  return out;
}

}  // namespace

namespace reading {

Pages Reader::ready_pages(const Pages& given) const {
  std::optional<Pages> held = assembly::with_ties_joined(given);
  const Pages& pages = held ? *held : given;
  std::optional<Pages> now = cleaned(pages, *this);
  Pages ready;
  if (now)
    ready = std::move(*now);
  else
    ready = pages;
  if (auto a = aligned(ready)) {
    for (std::size_t p = 0; p < ready.size() && p < a->size(); ++p) assembly::follow_measures(ready[p], (*a)[p]);
    ready = std::move(*a);
  }
  if (auto h = assembly::with_hidden_staves(ready)) ready = std::move(*h);
  return ready;
}

std::variant<Assembled, AssemblyFailure> Reader::assemble(const Pages& pages, bool fingerings, const KeepFilter& keep,
                                                          const AnchoredMarks& marks) const {
  Pages ready = ready_pages(pages);
  assembly::Filter filter = keep ? assembly::Filter(keep) : assembly::Filter([](const BarKey&) { return true; });
  bool any_marks = !marks.slurs.empty() || !marks.lyrics.empty() || !marks.articulations.empty() ||
                   !marks.dynamics.empty() || !marks.chords.empty() || !marks.hairpins.empty();
  auto r = assembly::assemble(ready, staff_counts(pages), &filter, assembly::Marks{fingerings, any_marks});
  if (r.index() == 1) {
    const auto& blockers = std::get<1>(r);
    AssemblyFailure f{places_of(blockers), {}};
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

std::optional<std::string> Reader::build_failure(const Pages& given) const {
  // Each step's pages go once the next step has made its own: a long score is not held four times.
  std::optional<Pages> held = assembly::with_ties_joined(given);
  const std::vector<std::size_t> staves = staff_counts(held ? *held : given);
  std::optional<Pages> now = cleaned(held ? *held : given, *this);
  if (now) held = std::move(now);
  if (std::optional<Pages> hidden = assembly::with_hidden_staves(held ? *held : given)) held = std::move(hidden);
  auto blockers = assembly::blockers(held ? *held : given, staves, nullptr, assembly::Marks{false, true});
  if (!blockers) return std::nullopt;
  if (blockers->size() == 1 && (*blockers)[0].why.tag == 0) return place_words(0, 0, 0, (*blockers)[0].why);
  return fmt::format("the score cannot be written ({} places)", blockers->size());
}

StaffLayout Reader::layout(const Pages& pages) const { return assembly::layout(ready_pages(pages)); }

}  // namespace reading

}  // namespace score_reader::musicxml
