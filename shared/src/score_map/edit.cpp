/*
 * Applies one correction to a copy of the score map and returns either that copy or the reason for
 * refusing it. The edit's variant is visited by an overload that looks up its target, checks
 * positions and names, and then writes. A failed check throws, and the throw is caught at the
 * entry point, so a partly edited copy is dropped and the caller's map stays as it was. Moving
 * lines, splitting a band or reassigning one clears the system's review flag, while marking edits
 * and merges leave it.
 */
#include "shared/src/score_map/edit.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/src/utf8.hpp"
#include "shared/src/unicode/properties.hpp"

namespace shared::score_map::edit {

namespace {

// Refusals carried out of the variant's visit.
struct Refused {
  EditError error;
};

// The reference points into the page vector, so it holds only until pages are added or removed.
PageMap& page_of(ScoreMap& m, uint32_t index) {
  if (auto* p = m.page(index)) return *p;
  throw Refused{EditError::PageGone};
}

SystemMap& system_of(ScoreMap& m, uint32_t page, uint32_t system) {
  auto& p = page_of(m, page);
  if (system >= p.systems.size()) throw Refused{EditError::SystemGone};
  return p.systems[system];
}

// A NaN makes every comparison false, so position checks written as ranges refuse it too.
void require(bool ok, EditError e = EditError::BadPosition) {
  if (!ok) throw Refused{e};
}

bool finite(const NormRect& r) {
  return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
}

Instrument* find(ScoreMap& m, uint16_t id) {
  for (auto& i : m.instruments)
    if (i.id == id) return &i;
  return nullptr;
}

struct Apply {
  ScoreMap& m;

  void operator()(const MoveBoundary& e) {
    auto& s = system_of(m, e.page, e.system);
    // Widened before adding one, so that the largest 32-bit position cannot wrap to 0. With 3
    // bands, 0 and 1 are accepted.
    require(std::size_t(e.upper_band) + 1 < s.bands.size(), EditError::BandGone);
    auto& upper = s.bands[e.upper_band];
    auto& lower = s.bands[e.upper_band + 1];
    // Each band keeps at least 0.01 of the page height: for bands 0.20 to 0.30 and 0.30 to 0.40, y
    // may lie from 0.21 to 0.39.
    require(upper.top + 0.01f <= e.y && e.y <= lower.bottom - 0.01f);
    // Both sides take the same value, so the two bands meet without gap or overlap.
    upper.bottom = e.y;
    lower.top = e.y;
    s.needs_review = false;
  }

  void operator()(const MoveEdge& e) {
    auto& s = system_of(m, e.page, e.system);
    require(0 <= e.value && e.value <= 1);
    const float v = e.value;
    switch (e.edge) {
      case Edge::Left:
        // The system stays at least 0.05 of the page wide; with the right edge at 0.90, the left
        // may go up to 0.85.
        require(v <= s.bounds.right - 0.05f);
        s.bounds.left = v;
        if (s.header) s.header->left = v;
        break;
      case Edge::Right:
        require(v >= s.bounds.left + 0.05f);
        s.bounds.right = v;
        if (s.header) s.header->right = v;
        break;
      case Edge::Top:
        require(!s.bands.empty(), EditError::BandGone);
        require(v <= s.bands.front().bottom - 0.01f);
        // The header ends where the system begins, so its bottom moves along, and the new top must
        // stay below the header's own top.
        if (s.header) {
          require(v > s.header->top);
          s.header->bottom = v;
        }
        // The outer band edge and the system bounds are written together to keep them equal.
        s.bands.front().top = v;
        s.bounds.top = v;
        break;
      case Edge::Bottom:
        require(!s.bands.empty(), EditError::BandGone);
        require(v >= s.bands.back().top + 0.01f);
        s.bands.back().bottom = v;
        s.bounds.bottom = v;
        break;
    }
    s.needs_review = false;
  }

  void operator()(const MoveHeaderTop& e) {
    auto& s = system_of(m, e.page, e.system);
    require(0 <= e.top && e.top <= s.bounds.top - 0.005f);
    // The header is rebuilt from the system's bounds, so this also creates one where there was
    // none.
    s.header = NormRect{s.bounds.left, e.top, s.bounds.right, s.bounds.top};
    s.needs_review = false;
  }

  void operator()(const RemoveSystem& e) {
    auto& p = page_of(m, e.page);
    require(e.system < p.systems.size(), EditError::SystemGone);
    // Systems after this one move down a position, so positions held from before the edit no
    // longer fit. The page entry stays even when its last system goes.
    p.systems.erase(p.systems.begin() + e.system);
  }

  void operator()(const SplitBand& e) {
    auto& s = system_of(m, e.page, e.system);
    require(e.band < s.bands.size(), EditError::BandGone);
    // Copied, because the bottom is overwritten next and the new lower band still needs the old
    // one; the insertion may also move the vector's storage.
    const Band b = s.bands[e.band];
    require(b.top + 0.01f <= e.y && e.y <= b.bottom - 0.01f);
    s.bands[e.band].bottom = e.y;
    // Both halves keep the instrument until one of them is assigned to another.
    s.bands.insert(s.bands.begin() + e.band + 1, Band{b.instrument_id, e.y, b.bottom});
    s.needs_review = false;
  }

  void operator()(const AddInstrument& e) {
    auto name = trimmed(e.name);
    require(!name.empty(), EditError::EmptyName);
    const uint16_t id = next_id(m.instruments);
    // No band refers to the new instrument yet, so it is not among the playable ones until a band
    // is assigned to it.
    m.instruments.push_back(Instrument{id, std::move(name), trimmed(e.abbrev), 1});
  }

  void operator()(const RenameInstrument& e) {
    auto name = trimmed(e.name);
    require(!name.empty(), EditError::EmptyName);
    auto* i = find(m, e.id);
    require(i != nullptr, EditError::InstrumentGone);
    i->name = std::move(name);
    i->abbrev = trimmed(e.abbrev);
  }

  void operator()(const MergeInstruments& e) {
    // Merging an instrument with itself would erase it and leave its bands pointing at nothing.
    require(e.into != e.from, EditError::SameInstrument);
    const auto* from = find(m, e.from);
    require(from != nullptr, EditError::InstrumentGone);
    auto* into = find(m, e.into);
    require(into != nullptr, EditError::InstrumentGone);
    // Summed as int and capped, so 200 and 100 staves give 255 rather than wrapping. This must
    // come before the erase, which shifts the list and leaves both pointers stale.
    into->staves = uint8_t(std::min(int(into->staves) + int(from->staves), 255));
    std::erase_if(m.instruments, [&](const Instrument& i) { return i.id == e.from; });
    for (auto& p : m.pages)
      for (auto& s : p.systems) {
        for (auto& b : s.bands)
          if (b.instrument_id == e.from) b.instrument_id = e.into;
        // Neighbouring bands of one instrument become a single band: with owners 1, 2, 3, merging
        // 3 into 2 leaves 1, 2, the second reaching down to the old third's bottom. Neighbours
        // that already shared an owner, as after a split, are joined as well.
        std::vector<Band> joined;
        for (const auto& b : s.bands) {
          if (!joined.empty() && joined.back().instrument_id == b.instrument_id)
            joined.back().bottom = b.bottom;
          else
            joined.push_back(b);
        }
        s.bands = std::move(joined);
      }
  }

  void operator()(const AssignBand& e) {
    require(find(m, e.instrument) != nullptr, EditError::InstrumentGone);
    auto& s = system_of(m, e.page, e.system);
    require(e.band < s.bands.size(), EditError::BandGone);
    s.bands[e.band].instrument_id = e.instrument;
    s.needs_review = false;
  }

  void operator()(const AddMarking& e) {
    auto& s = system_of(m, e.page, e.system);
    // A non-finite number would be stored as null and the whole map refused when read back.
    require(finite(e.rect));
    // The header only grows upwards: a top of 0.10 becomes 0.08 for a marking at 0.08 and stays
    // for one at 0.12. Without a header, growth starts from the system's top.
    const float old_top = s.header ? s.header->top : s.bounds.top;
    const float top = e.rect.top < old_top ? e.rect.top : old_top;
    s.header = NormRect{s.bounds.left, top, s.bounds.right, s.bounds.top};
    s.markings.push_back(Marking{e.kind, e.rect, e.text});
  }

  void operator()(const RemoveMarking& e) {
    auto& s = system_of(m, e.page, e.system);
    require(e.marking < s.markings.size(), EditError::MarkingGone);
    s.markings.erase(s.markings.begin() + e.marking);
  }

  void operator()(const EditMarking& e) {
    auto& s = system_of(m, e.page, e.system);
    require(e.marking < s.markings.size(), EditError::MarkingGone);
    s.markings[e.marking].kind = e.kind;
    s.markings[e.marking].text = trimmed(e.text);
  }
};

}  // namespace

std::string_view message(EditError e) {
  switch (e) {
    case EditError::PageGone:
    case EditError::SystemGone:
    case EditError::BandGone: return "That system is gone.";
    case EditError::InstrumentGone: return "That instrument is gone.";
    case EditError::MarkingGone: return "That marking is gone.";
    case EditError::BadPosition: return "That would cross another line or squeeze a band too thin.";
    case EditError::SameInstrument: return "Pick a different instrument to merge with.";
    case EditError::EmptyName: return "An instrument needs a name.";
  }
  return "That edit could not be made.";
}

std::variant<ScoreMap, EditError> apply(const ScoreMap& map, const ScoreMapEdit& edit) {
  ScoreMap copy = map;
  try {
    std::visit(Apply{copy}, edit);
  } catch (const Refused& r) {
    return r.error;
  }
  return copy;
}

std::string trimmed(std::string_view text) {
  const std::u32string cps = unicode::code_points(text);
  std::size_t b = 0, e = cps.size();
  while (b < e && unicode::is_white_space(cps[b])) ++b;
  while (e > b && unicode::is_white_space(cps[e - 1])) --e;
  // Text with nothing to trim is returned byte for byte, without being encoded again.
  if (b == 0 && e == cps.size()) return std::string(text);
  std::string out;
  for (std::size_t i = b; i < e; ++i) base::append_utf8(out, cps[i]);
  return out;
}

uint16_t next_id(const std::vector<Instrument>& instruments) {
  if (instruments.empty()) return 0;
  uint16_t largest = 0;
  for (const auto& i : instruments) largest = std::max(largest, i.id);
  // Past this point adding one would wrap to 0, an id that may be in use, so the gaps are searched
  // instead.
  if (largest < 65535) return uint16_t(largest + 1);
  std::vector<bool> taken(65536, false);
  for (const auto& i : instruments) taken[i.id] = true;
  // The counter is wider than an id, since a 16-bit one could never reach 65536 and end the loop.
  for (uint32_t id = 0; id < 65536; ++id)
    if (!taken[id]) return uint16_t(id);
  return 65535;  // every id is taken: a map cannot hold more instruments than ids
}

}  // namespace shared::score_map::edit
