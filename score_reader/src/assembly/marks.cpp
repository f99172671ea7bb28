#include "score_reader/src/assembly/marks.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <tuple>
#include <unordered_map>

#include "score_reader/src/assembly/parts.hpp"

namespace score_reader::assembly {

using notation::Measure;
using notation::MeasureMusic;
using notation::PageNotation;
using notation::SlurEngraver;

std::optional<NoteKey> key_of_ref(const Pages& pages, std::size_t page, const std::optional<notation::NoteRef>& ref) {
  if (!ref || page >= pages.size()) return std::nullopt;
  const PageNotation& p = pages[page];
  if (ref->measure >= p.measures.size()) return std::nullopt;
  const Measure& m = p.measures[ref->measure];
  const MeasureMusic* r = notation::reading_of(m.music);
  if (!r || ref->note >= r->notes.size()) return std::nullopt;
  const notation::NoteEvent& n = r->notes[ref->note];
  return NoteKey{page, std::size_t(m.staff), n.onset, std::bit_cast<uint32_t>(m.x0), n.midi};
}

bool articulation_written(SlurEngraver e, std::string_view name) {
  // The form reader owns the per-program table; until it does, every program that engraves
  // articulations as symbols keeps the six names, and pages of unknown origin keep none.
  if (e == SlurEngraver::Capella || e == SlurEngraver::Other) return false;
  return name == "accent" || name == "marcato" || name == "staccato" || name == "tenuto" || name == "staccatissimo" ||
         name == "fermata";
}

namespace {

musicxml::Chord chord_of(const notation::Chord& c) {
  musicxml::Chord out;
  out.root_step = c.root.step.empty() ? 'C' : c.root.step[0];
  out.root_alter = c.root.alter;
  out.kind = std::string(c.kind.view());
  out.kind_text = c.text;
  if (c.bass) out.bass = std::pair{c.bass->step.empty() ? 'C' : c.bass->step[0], c.bass->alter};
  for (const auto& d : c.degrees)
    out.degrees.push_back({d.value, d.alter,
                           d.kind == notation::DegreeType::Add     ? musicxml::DegreeType::Add
                           : d.kind == notation::DegreeType::Alter ? musicxml::DegreeType::Alter
                                                                   : musicxml::DegreeType::Subtract});
  return out;
}

musicxml::Syllabic syllabic_of(notation::Syllabic s) {
  switch (s) {
    case notation::Syllabic::Begin: return musicxml::Syllabic::Begin;
    case notation::Syllabic::Middle: return musicxml::Syllabic::Middle;
    case notation::Syllabic::End: return musicxml::Syllabic::End;
    default: return musicxml::Syllabic::Single;
  }
}

}  // namespace

Anchored anchored(const Pages& pages) {
  Anchored out;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const PageNotation& page = pages[p];
    SlurEngraver e = page.slur_engraver;
    auto key = [&](const std::optional<notation::NoteRef>& r) { return key_of_ref(pages, p, r); };
    if (e != SlurEngraver::Other) {
      for (const notation::Slur& s : page.slurs) {
        if (!s.from) continue;
        std::optional<notation::NoteRef> end = s.to;
        if (!end && s.joined && *s.joined < page.slurs.size()) {
          const notation::Slur& o = page.slurs[*s.joined];
          if (!o.from && o.above == s.above) end = o.to;
        }
        auto a = key(s.from), b = key(end);
        if (a && b) out.slurs.push_back({*a, *b, s.above});
      }
      for (const notation::Syllable& s : page.lyrics)
        if (auto k = key(s.note))
          out.lyrics.push_back({musicxml::LyricMark{s.text, syllabic_of(s.syllabic), s.extend, s.verse}, *k});
    }
    for (const notation::Articulation& a : page.articulations) {
      std::vector<std::string> names;
      for (const auto& n : a.kinds)
        if (articulation_written(e, n.view())) names.emplace_back(n.view());
      if (names.empty()) continue;
      if (auto k = key(a.note)) out.articulations.push_back({std::move(names), *k});
    }
    if (e == SlurEngraver::MuseScore) {
      for (const notation::Dynamic& d : page.dynamics)
        if (auto k = key(d.note)) out.dynamics.push_back({d.text, *k});
      for (const notation::ChordSymbol& c : page.chords)
        if (auto k = key(c.note)) out.chords.push_back({chord_of(c.chord), *k});
    }
    if (e == SlurEngraver::MuseScore || e == SlurEngraver::Dorico) {
      for (const notation::Hairpin& h : page.hairpins) {
        if (!h.start) continue;
        std::optional<notation::Stop> stop = h.stop;
        if (!stop && h.joined && *h.joined < page.hairpins.size()) stop = page.hairpins[*h.joined].stop;
        if (!stop) continue;
        auto start = key(h.start);
        if (!start || stop->measure >= page.measures.size() || h.staff >= page.staves.size()) continue;
        const MeasureMusic* r = notation::reading_of(page.measures[stop->measure].music);
        if (!r) continue;
        std::optional<notation::NoteRef> ref;
        bool at_end = false;
        if (stop->onset < r->length) {
          for (std::size_t i = 0; i < r->notes.size(); ++i)
            if (r->notes[i].onset == stop->onset) {
              ref = notation::NoteRef{stop->measure, i};
              break;
            }
        } else if (!r->notes.empty()) {
          ref = notation::NoteRef{stop->measure, 0};
          at_end = true;
        }
        auto stop_key = key(ref);
        if (!stop_key) continue;
        out.hairpins.push_back({*start, *stop_key, h.wedge, at_end, h.y < page.staves[h.staff].top});
      }
    }
  }
  return out;
}

std::optional<uint8_t> string_number(std::string_view t) {
  while (!t.empty() && (t.front() == '(' || t.front() == ')')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == '(' || t.back() == ')')) t.remove_suffix(1);
  if (t.size() == 1 && t[0] >= '1' && t[0] <= '9') return uint8_t(t[0] - '0');
  // ① .. ⑨ are U+2460 .. U+2468: E2 91 A0 .. E2 91 A8.
  if (t.size() == 3 && uint8_t(t[0]) == 0xE2 && uint8_t(t[1]) == 0x91 && uint8_t(t[2]) >= 0xA0 && uint8_t(t[2]) <= 0xA8)
    return uint8_t(uint8_t(t[2]) - 0xA0 + 1);
  return std::nullopt;
}

namespace {

struct Located {
  std::size_t part = 0, bar = 0, note = 0;
  Frac onset;
};

struct Locator {
  std::map<std::tuple<std::size_t, std::size_t, uint32_t>, Position> where;
  const std::vector<std::vector<At>>& bars;
  const std::set<Position>& dropped;
  const std::set<Position>& blocked;

  std::optional<Located> operator()(const NoteKey& k) const {
    auto it = where.find({k.page, k.staff, k.bar_x0});
    if (it == where.end()) return std::nullopt;
    auto [part, bar] = it->second;
    if (dropped.count({part, bar}) || blocked.count({part, bar})) return std::nullopt;
    const MeasureMusic* r = notation::reading_of(bars[part][bar].measure->music);
    if (!r) return std::nullopt;
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < r->notes.size(); ++i)
      if (r->notes[i].onset == k.onset && r->notes[i].midi == k.midi) {
        if (found) return std::nullopt;  // two notes answer: neither takes the mark
        found = i;
      }
    if (!found) return std::nullopt;
    return Located{part, bar, *found, k.onset};
  }
};

bool before(const Located& a, std::size_t bar, Frac onset) { return a.bar < bar || (a.bar == bar && a.onset < onset); }

void place_fingerings(const Pages& pages, const std::vector<std::vector<At>>& bars, const std::set<Position>& dropped,
                      const std::set<Position>& blocked, PlacedMarks& out) {
  struct Head {
    std::size_t part, bar, note;
    float x, y;
  };
  std::map<std::pair<std::size_t, std::size_t>, std::vector<Head>> heads;
  for (std::size_t k = 0; k < bars.size(); ++k)
    for (std::size_t j = 0; j < bars[k].size(); ++j) {
      if (dropped.count({k, j}) || blocked.count({k, j})) continue;
      const At& a = bars[k][j];
      const MeasureMusic* r = notation::reading_of(a.measure->music);
      if (!r) continue;
      for (std::size_t i = 0; i < r->heads.size() && i < r->notes.size(); ++i)
        heads[{a.page, a.staff}].push_back({k, j, i, r->heads[i].first, r->heads[i].second});
    }
  std::set<std::tuple<std::size_t, std::size_t, std::size_t, notation::FingeringCategory>> refused;
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (const notation::DetectedFingering& f : pages[p].fingerings.fingerings) {
      if (f.staff_index >= pages[p].staves.size()) continue;
      auto it = heads.find({p, std::size_t(f.staff_index)});
      if (it == heads.end() || it->second.empty()) continue;
      const notation::Staff& st = pages[p].staves[f.staff_index];
      float space = (st.bottom - st.top) * 0.25f;
      if (!(space > 0)) continue;
      float cx = (f.rect.left + f.rect.right) * 0.5f, cy = (f.rect.top + f.rect.bottom) * 0.5f;
      std::vector<std::pair<float, const Head*>> d;
      for (const Head& h : it->second) d.push_back({std::hypot((cx - h.x) / 1.35f / space, (cy - h.y) / space), &h});
      std::stable_sort(d.begin(), d.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      if (!(d[0].first <= 2.5f)) continue;
      if (d.size() > 1 && !(d[1].first >= 1.5f * d[0].first)) continue;
      const Head& h = *d[0].second;
      if (refused.count({h.part, h.bar, h.note, f.category})) continue;
      musicxml::FingeringKind kind =
          f.category == notation::FingeringCategory::LeftHand    ? musicxml::FingeringKind::LeftHand
          : f.category == notation::FingeringCategory::RightHand ? musicxml::FingeringKind::RightHand
                                                                 : musicxml::FingeringKind::StringNumber;
      auto& list = out.bars[{h.part, h.bar}].fingerings[h.note];
      if (std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.first == kind; })) {
        std::erase_if(list, [&](const auto& e) { return e.first == kind; });
        refused.insert({h.part, h.bar, h.note, f.category});
        continue;
      }
      list.push_back({kind, f.text});
    }
}

}  // namespace

PlacedMarks place_marks(const Pages& pages, const std::vector<std::vector<At>>& bars, const std::set<Position>& dropped,
                        const std::set<Position>& blocked, const Marks& marks) {
  PlacedMarks out;
  if (marks.fingerings) place_fingerings(pages, bars, dropped, blocked, out);
  if (!marks.anchored) return out;
  Anchored a = anchored(pages);
  Locator locate{{}, bars, dropped, blocked};
  for (std::size_t k = 0; k < bars.size(); ++k)
    for (std::size_t j = 0; j < bars[k].size(); ++j) {
      const At& at = bars[k][j];
      locate.where.try_emplace({at.page, at.staff, std::bit_cast<uint32_t>(at.measure->x0)}, Position{k, j});
    }
  // Slurs: numbers 1 and 2 per part, a stop releasing its number before a start at the same place.
  struct SlurAt {
    Located from, to;
    bool above;
  };
  std::vector<SlurAt> slurs;
  for (const AnchoredSlur& s : a.slurs) {
    auto f = locate(s.from), t = locate(s.to);
    if (f && t && f->part == t->part && before(*f, t->bar, t->onset)) slurs.push_back({*f, *t, s.above});
  }
  std::vector<std::tuple<std::size_t, std::size_t, Frac, bool, std::size_t>> events;
  for (std::size_t i = 0; i < slurs.size(); ++i) {
    events.emplace_back(slurs[i].from.part, slurs[i].from.bar, slurs[i].from.onset, true, i);
    events.emplace_back(slurs[i].to.part, slurs[i].to.bar, slurs[i].to.onset, false, i);
  }
  std::sort(events.begin(), events.end(), [](const auto& x, const auto& y) {
    if (std::get<0>(x) != std::get<0>(y)) return std::get<0>(x) < std::get<0>(y);
    if (std::get<1>(x) != std::get<1>(y)) return std::get<1>(x) < std::get<1>(y);
    if (std::get<2>(x) != std::get<2>(y)) return std::get<2>(x) < std::get<2>(y);
    if (std::get<3>(x) != std::get<3>(y)) return std::get<3>(x) < std::get<3>(y);
    return std::get<4>(x) < std::get<4>(y);
  });
  std::vector<uint8_t> number(slurs.size(), 0);
  std::map<std::size_t, std::set<uint8_t>> in_use;
  for (const auto& [part, bar, onset, start, i] : events) {
    auto& used = in_use[part];
    if (start) {
      uint8_t n = !used.count(1) ? 1 : !used.count(2) ? 2 : 0;
      number[i] = n;
      if (n) used.insert(n);
    } else if (number[i]) {
      used.erase(number[i]);
    }
  }
  for (std::size_t i = 0; i < slurs.size(); ++i)
    if (number[i])
      out.bars[{slurs[i].to.part, slurs[i].to.bar}].slurs[slurs[i].to.note].push_back(
          {false, slurs[i].above, number[i]});
  for (std::size_t i = 0; i < slurs.size(); ++i)
    if (number[i])
      out.bars[{slurs[i].from.part, slurs[i].from.bar}].slurs[slurs[i].from.note].push_back(
          {true, slurs[i].above, number[i]});
  // Lyrics: a verse given twice on one note is dropped; verses in order.
  std::map<std::tuple<std::size_t, std::size_t, std::size_t>, std::vector<musicxml::LyricMark>> lyrics;
  for (const AnchoredLyric& l : a.lyrics)
    if (auto at = locate(l.key)) lyrics[{at->part, at->bar, at->note}].push_back(l.mark);
  for (auto& [where, list] : lyrics) {
    std::map<uint8_t, std::size_t> count;
    for (const auto& m : list) ++count[m.verse];
    std::erase_if(list, [&](const musicxml::LyricMark& m) { return count[m.verse] > 1; });
    std::stable_sort(list.begin(), list.end(), [](const auto& x, const auto& y) { return x.verse < y.verse; });
    if (!list.empty()) out.bars[{std::get<0>(where), std::get<1>(where)}].lyrics[std::get<2>(where)] = list;
  }
  // Articulations: distinct names, in a fixed order after any others.
  static const std::string_view rank[] = {"accent", "marcato", "staccato", "tenuto", "staccatissimo", "fermata"};
  auto rank_of = [](const std::string& n) {
    for (int i = 0; i < 6; ++i)
      if (n == rank[i]) return i;
    return -1;
  };
  for (const AnchoredArtic& ar : a.articulations)
    if (auto at = locate(ar.key)) {
      auto& list = out.bars[{at->part, at->bar}].articulations[at->note];
      for (const std::string& n : ar.names)
        if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
      std::stable_sort(list.begin(), list.end(), [&](const auto& x, const auto& y) { return rank_of(x) < rank_of(y); });
    }
  // Dynamics and chord symbols: a note keeps one only when every record placed on it agrees.
  std::map<std::tuple<std::size_t, std::size_t, std::size_t>, std::vector<std::string>> dyn;
  for (const AnchoredDynamic& d : a.dynamics)
    if (auto at = locate(d.key)) dyn[{at->part, at->bar, at->note}].push_back(d.text);
  for (auto& [w, list] : dyn) {
    list.erase(std::unique(list.begin(), list.end()), list.end());
    if (list.size() == 1) out.bars[{std::get<0>(w), std::get<1>(w)}].dynamics[std::get<2>(w)] = list[0];
  }
  std::map<std::tuple<std::size_t, std::size_t, std::size_t>, std::vector<musicxml::Chord>> chords;
  for (const AnchoredChord& c : a.chords)
    if (auto at = locate(c.key)) chords[{at->part, at->bar, at->note}].push_back(c.chord);
  for (auto& [w, list] : chords) {
    list.erase(std::unique(list.begin(), list.end()), list.end());
    if (list.size() == 1) out.bars[{std::get<0>(w), std::get<1>(w)}].chords[std::get<2>(w)] = list[0];
  }
  // Hairpins: never overlapping within a part.
  struct Pin {
    std::size_t part;
    Located start;
    std::size_t stop_bar;
    Frac stop_onset;
    std::optional<std::size_t> stop_note;
    musicxml::WedgeMark mark;
  };
  std::vector<Pin> pins;
  for (const AnchoredWedge& w : a.hairpins) {
    auto s = locate(w.start);
    auto t = locate(w.stop);
    if (!s || !t) continue;
    Frac onset = w.at_end ? Frac{1048576, 1} : t->onset;
    if (s->part != t->part || !before(*s, t->bar, onset)) continue;
    pins.push_back({s->part, *s, t->bar, onset, w.at_end ? std::nullopt : std::optional<std::size_t>(t->note),
                    musicxml::WedgeMark{w.kind == notation::Wedge::Crescendo ? "crescendo" : "diminuendo", w.above}});
  }
  std::stable_sort(pins.begin(), pins.end(), [](const Pin& x, const Pin& y) {
    if (x.part != y.part) return x.part < y.part;
    if (x.start.bar != y.start.bar) return x.start.bar < y.start.bar;
    return x.start.onset < y.start.onset;
  });
  std::map<std::size_t, std::pair<std::size_t, Frac>> last_stop;
  const Pin* prev = nullptr;
  for (const Pin& p : pins) {
    bool same = prev && prev->part == p.part && prev->start.bar == p.start.bar && prev->start.onset == p.start.onset &&
                prev->start.note == p.start.note && prev->stop_bar == p.stop_bar && prev->stop_onset == p.stop_onset &&
                prev->stop_note == p.stop_note;
    prev = &p;
    if (same) continue;
    if (auto it = last_stop.find(p.part); it != last_stop.end() && before(p.start, it->second.first, it->second.second))
      continue;
    last_stop[p.part] = {p.stop_bar, p.stop_onset};
    out.bars[{p.part, p.start.bar}].wedges[p.start.note].push_back(p.mark);
    musicxml::WedgeMark stop{"stop", p.mark.above};
    if (p.stop_note) {
      auto& list = out.bars[{p.part, p.stop_bar}].wedges[*p.stop_note];
      list.insert(list.begin(), stop);
    } else {
      out.wedge_ends[{p.part, p.stop_bar}].push_back(stop);
    }
  }
  return out;
}

}  // namespace score_reader::assembly
