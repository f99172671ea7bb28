// The assembly tests' builders of pages and their assembling, for the test files that share them.
#include "score_reader/tests/assembly_parts_support.hpp"

namespace assembly_test {

// One note as long as the bar, so it reads as complete; the builder turns into a plain Measure on
// return.
Measure whole(std::size_t staff, float x0, float x1, uint8_t midi) {
  return B(staff, x0, x1, F(1, 1)).note(midi, F(0, 1), F(1, 1));
}

// Staves are numbered through the page, not per system: {2, 2} gives staves 0 to 3 with tops 0.1,
// 0.15, 0.2 and 0.25. Measures are taken as given, even when their staff does not exist.
PageNotation systems_page(std::vector<std::size_t> staves_per_system, std::vector<Measure> measures) {
  PageNotation p;
  float y = 0.1f;
  for (std::size_t s = 0; s < staves_per_system.size(); ++s)
    for (std::size_t i = 0; i < staves_per_system[s]; ++i, y += 0.05f)
      p.staves.push_back({y, y + 0.02f, 0.1f, 0.9f, s, {}});
  p.measures = std::move(measures);
  return p;
}

sa::Built built(const Pages& pages, bool with_filter, const sa::Filter& f) {
  // An empty f means keep every bar; f has no effect unless with_filter is set.
  sa::Filter all = f ? f : sa::Filter([](const BarKey&) { return true; });
  auto r = sa::assemble(pages, {}, with_filter ? &all : nullptr, {});
  if (r.index() == 1) {
    std::string why;
    for (const auto& b : std::get<1>(r)) why += place_words(b.page, b.staff, b.x, b.why) + "; ";
    ADD_FAILURE() << "not assembled: " << why;
    // ADD_FAILURE does not stop the test, so callers check sizes before indexing.
    return {};
  }
  return std::get<0>(r);
}

std::vector<uint8_t> blocker_kinds(const Pages& pages, bool with_filter) {
  sa::Filter all([](const BarKey&) { return true; });
  auto r = sa::assemble(pages, {}, with_filter ? &all : nullptr, {});
  std::vector<uint8_t> out;
  if (r.index() == 0) return out;
  for (const auto& b : std::get<1>(r)) out.push_back(b.why.tag);
  return out;
}

}  // namespace assembly_test
