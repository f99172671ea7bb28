#include "score_reader/src/musicxml/quality.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace score_reader::musicxml {

using notation::Measure;
using notation::PageNotation;
using notation::Unplayable;

namespace {

float percent_of(std::size_t q, std::size_t n) {
  return n == 0 ? 0.0f : static_cast<float>(q) / static_cast<float>(n) * 100.0f;
}

bool sure(const MovementStart& s, const Pages& pages) {
  bool heading = std::find(s.cues.begin(), s.cues.end(), uint8_t(0)) != s.cues.end();
  return s.cues.size() >= 2 && heading && s.page < pages.size() &&
         pages[s.page].slur_engraver == notation::SlurEngraver::MuseScore;
}

// The leftmost bar of a staff on a page.
std::optional<BarKey> leftmost(const Pages& pages, std::size_t page, std::size_t staff) {
  if (page >= pages.size()) return std::nullopt;
  std::optional<BarKey> best;
  for (const Measure& m : pages[page].measures)
    if (m.staff == staff && (!best || m.x0 < best->x)) best = BarKey{page, staff, m.x0};
  return best;
}

float staff_top(const Pages& pages, std::size_t page, std::size_t staff) {
  if (page >= pages.size() || staff >= pages[page].staves.size()) return 0;
  return pages[page].staves[staff].top;
}

}  // namespace

BarTally ExportQualities::tally(uint8_t threshold) const {
  BarTally t;
  t.bars = tiers.size();
  t.qualifying = static_cast<std::size_t>(
      std::count_if(tiers.begin(), tiers.end(), [&](uint8_t x) { return x != 0 && x >= threshold; }));
  t.percent = percent_of(t.qualifying, t.bars);
  t.scanned = scanned;
  return t;
}

BarTally ExportQualities::lucky_tally() const {
  BarTally t;
  t.bars = tiers.size();
  t.qualifying = static_cast<std::size_t>(std::count_if(tiers.begin(), tiers.end(), [](uint8_t x) { return x != 0; }));
  t.percent = percent_of(t.qualifying, t.bars);
  t.scanned = scanned;
  return t;
}

std::vector<std::pair<std::size_t, std::string>> ExportQualities::doubts() const {
  std::vector<std::pair<std::size_t, std::string>> out;
  for (const auto& [key, text] : doubt_notes)
    if (auto it = bar_of.find(key); it != bar_of.end()) out.emplace_back(it->second, text);
  return out;
}

std::vector<std::tuple<bool, std::size_t, DroppedSystem>> ExportQualities::dropped_at() const {
  std::vector<std::tuple<bool, std::size_t, DroppedSystem>> out;
  for (const DroppedSystem& d : dropped) {
    bool own = d.page < pages.size() && d.first_staff < pages[d.page].staves.size();
    float dtop = own ? pages[d.page].staves[d.first_staff].top : 0;
    std::optional<std::size_t> found;
    for (std::size_t k = 0; k < bar_keys.size() && !found; ++k) {
      const BarKey& b = bar_keys[k];
      bool exists = b.page < pages.size() && b.staff < pages[b.page].staves.size();
      float top = staff_top(pages, b.page, b.staff);
      bool follows = own ? (b.page > d.page || (b.page == d.page && top > dtop))
                         : (!exists || b.page > d.page || (b.page == d.page && top > 0));
      if (follows) found = k;
    }
    out.emplace_back(found.has_value(), found.value_or(bar_keys.size()), d);
  }
  return out;
}

std::string dropped_words(const DroppedSystem& d, bool after) {
  std::string staves = d.staves == 1 ? "1 staff" : fmt::format("{} staves", d.staves);
  std::string bars = d.bars == 1 ? "1 bar" : fmt::format("{} bars", d.bars);
  return fmt::format("a line of {} left out {} (page {}, {}): no part matches it", staves,
                     after ? "after this bar" : "before this bar", d.page + 1, bars);
}

std::string ExportError::text() const {
  switch (kind) {
    case Kind::Scanned: return "the document is a scan";
    case Kind::TooFew: return fmt::format("{} of {} bars qualify", tally.qualifying, tally.bars);
    case Kind::NothingQualifies: return detail.empty() ? std::string("no bar qualifies") : detail;
    case Kind::Unwritable:
      if (places.empty() && !detail.empty()) return detail;
      return fmt::format("the score cannot be written ({} places)", places.size());
  }
  return "no bar qualifies";
}

ExportQualities qualities_as(const Pages& pages, ExportSourceLayer layer, const ManualEdits& edits, bool scanned,
                             bool lucky, const Assembly& assembly) {
  ExportQualities r;
  r.assembly = &assembly;
  if (scanned) {
    r.scanned = true;
    return r;
  }
  r.marks = assembly.anchored(pages);
  std::optional<Pages> tidied = prepared_if_changed(pages, assembly);
  const Pages& prep = tidied ? *tidied : pages;
  std::vector<std::size_t> input_staves;
  for (const PageNotation& p : pages) input_staves.push_back(p.staves.size());
  Pages copy = prep;
  std::map<BarKey, uint8_t> tiers;
  std::vector<BarKey> overrides;
  for (std::size_t p = 0; p < copy.size(); ++p) {
    PageNotation& page = copy[p];
    for (Measure& m : page.measures) {
      auto c = choose(prep, p, m, layer, edits, lucky, assembly);
      if (!c) continue;
      uint8_t t = c->tier;
      BarKey key{p, m.staff, m.x0};
      if (!c->music.written.clef_changes.empty()) t = std::min<uint8_t>(t, 90);
      bool confirmed = layer == ExportSourceLayer::WithManualEdits &&
                       std::any_of(edits.confirmed.begin(), edits.confirmed.end(),
                                   [&](const BarKey& k) { return k.near(p, m.staff, m.x0); });
      if (!confirmed && m.staff < page.staves.size()) {
        float top = page.staves[m.staff].top, bottom = page.staves[m.staff].bottom, h = bottom - top;
        bool hit = std::any_of(page.overridden.begin(), page.overridden.end(), [&](const notation::Point& pt) {
          return m.x0 <= pt.first && pt.first < m.x1 && top - h <= pt.second && pt.second <= bottom + h;
        });
        if (hit) {
          overrides.push_back(key);
          t = std::min<uint8_t>(t, 90);
        }
      }
      tiers[key] = t;
      if (notation::is_refusal(m.music, Unplayable::DoesNotFill) && m.expected && m.partial && t == 90) {
        std::optional<Frac> end;
        for (const auto* list : {&m.partial->notes, &m.partial->held})
          for (const notation::NoteEvent& n : *list) {
            Frac e = n.onset + n.dur;
            if (!end || e > *end) end = e;
          }
        if (end && *end < *m.expected) r.short_bars[key] = *end;
      }
      m.music = notation::Ok{std::move(c->music)};
    }
  }
  auto assembled = assembly.assemble(copy, false,
                                     [&](const BarKey& k) {
                                       auto it = tiers.find(k);
                                       return it != tiers.end() && it->second != 0;
                                     },
                                     {});
  if (assembled.index() == 1) {
    r.pages = std::move(copy);
    return r;
  }
  const Assembled& a = std::get<0>(assembled);
  for (const StaffAt& at : a.adjusted) {
    if (at.second >= a.written.size() || at.first >= a.written[at.second].size()) continue;
    auto it = tiers.find(a.written[at.second][at.first]);
    if (it != tiers.end()) it->second = std::min<uint8_t>(it->second, 90);
  }
  for (const auto& [at, len] : a.padded)
    if (at.second < a.written.size() && at.first < a.written[at.second].size())
      r.short_bars[a.written[at.second][at.first]] = len;
  r.staff_tiers = tiers;
  for (const StaffAt& at : a.withheld)
    if (at.second < a.written.size() && at.first < a.written[at.second].size())
      r.staff_tiers[a.written[at.second][at.first]] = 0;
  for (std::size_t i = 0; i < a.written.size(); ++i) {
    const auto& keys = a.written[i];
    uint8_t tier = 0;
    bool withheld = std::find(a.with_withheld.begin(), a.with_withheld.end(), i) != a.with_withheld.end();
    if (!withheld && !keys.empty()) {
      tier = 255;
      for (const BarKey& k : keys) {
        auto it = tiers.find(k);
        tier = std::min<uint8_t>(tier, it == tiers.end() ? 0 : it->second);
      }
    }
    r.tiers.push_back(tier);
  }
  for (std::size_t i = 0; i < a.written.size(); ++i) {
    if (r.tiers[i] != 0) continue;
    const auto& keys = a.written[i];
    if (keys.empty()) continue;
    std::optional<BarKey> blamed;
    for (const BarKey& k : keys) {
      auto it = tiers.find(k);
      if (it == tiers.end() || it->second == 0) {
        blamed = k;
        break;
      }
    }
    if (blamed) {
      Why w{1, Unplayable::Empty, {}};
      if (blamed->page < copy.size())
        for (const Measure& m : copy[blamed->page].measures)
          if (m.staff == blamed->staff && m.x0 == blamed->x) {
            if (m.music.index() == 1) w.reason = std::get<1>(m.music).reason;
            break;
          }
      r.left_out.push_back({i, blamed->page, blamed->staff, blamed->x, w});
    } else {
      auto it = a.why.find(i);
      Why w = it != a.why.end() ? it->second : Why{7, Unplayable::Empty, {}};
      r.left_out.push_back({i, keys[0].page, keys[0].staff, keys[0].x, w});
    }
  }
  for (std::size_t i = 0; i < a.written.size(); ++i)
    for (std::size_t s = 0; s < a.written[i].size(); ++s) {
      const BarKey& k = a.written[i][s];
      if (k.page < input_staves.size() && k.staff >= input_staves[k.page]) r.hidden.push_back({i, s});
    }
  for (std::size_t i = 0; i < a.written.size(); ++i)
    for (const BarKey& k : a.written[i]) r.bar_of[k] = i;
  r.dropped = assembly.layout(pages).dropped;
  for (const auto& keys : a.written)
    if (!keys.empty()) r.bar_keys.push_back(keys[0]);
  for (const BarKey& k : overrides) r.doubt_notes.emplace_back(k, "read with your symbol override");
  for (const MovementStart& s : assembly.movement_starts(pages)) {
    if (sure(s, pages)) continue;
    if (auto k = leftmost(pages, s.page, s.staff)) r.doubt_notes.emplace_back(*k, "possible movement start");
  }
  r.pages = std::move(copy);
  return r;
}

std::optional<notation::MeasureMusic> as_left(const Pages& pages, std::size_t page, std::size_t measure,
                                              const ManualEdits& edits, const Assembly& assembly) {
  if (page >= pages.size() || measure >= pages[page].measures.size()) return std::nullopt;
  auto c =
      choose(pages, page, pages[page].measures[measure], ExportSourceLayer::WithManualEdits, edits, false, assembly);
  if (!c || c->tier != 100) return std::nullopt;
  return std::move(c->music);
}

std::vector<std::pair<std::size_t, std::optional<std::string>>> written_starts(const ExportQualities& report) {
  std::vector<std::pair<std::size_t, std::optional<std::string>>> out;
  for (const MovementStart& s : report.assembly->movement_starts(report.pages)) {
    if (!sure(s, report.pages)) continue;
    auto k = leftmost(report.pages, s.page, s.staff);
    if (!k) continue;
    auto it = report.bar_of.find(*k);
    if (it == report.bar_of.end() || it->second == 0) continue;
    out.emplace_back(it->second, s.title);
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out.erase(std::unique(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
            out.end());
  return out;
}

std::vector<std::optional<std::string>> movements(const ExportQualities& report) {
  auto starts = written_starts(report);
  if (starts.empty()) return {};
  std::vector<std::optional<std::string>> out{report.assembly->first_heading(report.pages)};
  for (auto& [i, t] : starts) out.push_back(t);
  return out;
}

}  // namespace score_reader::musicxml
