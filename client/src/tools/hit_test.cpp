/*
 * Finds the mark under the pointer by trying the kinds of mark in a fixed order and returning the
 * first hit the caller's filter accepts. Each call builds a short-lived search that measures in
 * screen points or page points and reads marks from the document, or through a cache when given
 * one. The cache keeps decoded records between searches, and a document observer tells it which
 * keys to read again. Inside a write transaction the search also passes on the keys changed so
 * far. Kinds with their own tools are found through hooks supplied by the caller, and an unset
 * finder finds nothing.
 */
#include "client/src/tools/hit_test.hpp"

#include <cmath>
#include <map>
#include <set>

#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "client/src/tools/markup_store.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"

namespace client::tools {

namespace {

template <class R>
using Records = std::vector<std::pair<std::string, R>>;

// The cached state of one map. While full is false the whole map is read at the next use; after
// that only the keys in dirty are. The records are decoded for one view turn, so a different turn
// also forces a full read.
struct Slot {
  bool full = false;
  uint8_t turn = 0;
  std::set<std::string, std::less<>> dirty;
  std::shared_ptr<void> records;  // std::map<std::string, R, std::less<>>
};

// Leaves out untouched when the value is not bytes or does not decode.
template <class R>
bool decode_entry(const crdt::Value& v, R& out) {
  if (!v.is_bytes()) return false;
  auto r = view_frame::decode<R>(v.as_bytes());
  if (!r) return false;
  out = std::move(*r);
  return true;
}

float dist(Vec2 a, Vec2 b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

}  // namespace

struct MarkCache::Impl {
  crdt::Doc* doc = nullptr;
  uint64_t subscription = 0;
  uint64_t decoded = 0;
  std::map<std::string, Slot, std::less<>> slots;

  // Runs after a transaction. A map without a slot is skipped, because its first use reads it in
  // full anyway. A summary that names a map without keys does not say what changed, so the whole
  // map is marked for reading.
  void changed(const crdt::ChangeSummary& summary) {
    for (const auto& [name, keys] : summary.maps) {
      auto it = slots.find(name);
      if (it == slots.end()) continue;
      if (keys.empty()) it->second.full = false;
      it->second.dirty.insert(keys.begin(), keys.end());
    }
  }

  // The decoded records of a map in the current turn. `pending` lists what the caller's open
  // write transaction has changed so far.
  template <class R>
  const std::map<std::string, R, std::less<>>& records(const crdt::ReadTxn& txn, std::string_view name,
                                                       const crdt::ChangeSummary* pending) {
    using Table = std::map<std::string, R, std::less<>>;
    Slot& slot = slots[std::string(name)];
    if (!slot.records) slot.records = std::make_shared<Table>();
    // The table's type is erased in the slot and this cast is not checked, so a map name must be
    // asked for with the same record type every time.
    auto& table = *std::static_pointer_cast<Table>(slot.records);
    const uint8_t turn = view_frame::turn().quarter_turns;
    const auto map = doc->get_map(name);
    if (!slot.full || slot.turn != turn) {
      table.clear();
      // The full read below covers whatever was waiting, so the old dirty keys can go.
      slot.dirty.clear();
      if (map) {
        map->for_each(txn, [&](std::string_view key, const crdt::Value& v) {
          R r;
          // Counts entries tried, including those that do not decode.
          ++decoded;
          if (decode_entry(v, r)) table.emplace(std::string(key), std::move(r));
        });
      }
      slot.full = true;
      slot.turn = turn;
      // Without an open write the fresh table is complete. With one, the code goes on so that the
      // keys it has changed are marked for the next call.
      if (!pending) return table;
    }
    // Swapping empties the slot's set before the pending keys are put back into it. Clearing it
    // afterwards would lose them, and values read from an unfinished transaction would stay in the
    // table.
    std::set<std::string, std::less<>> redo;
    redo.swap(slot.dirty);
    if (pending) {
      auto it = pending->maps.find(std::string(name));
      if (it != pending->maps.end()) {
        redo.insert(it->second.begin(), it->second.end());
        // Read again after the commit too: the transaction may change them further.
        slot.dirty.insert(it->second.begin(), it->second.end());
      }
    }
    // A key that is gone, or no longer decodes, leaves the table, so deletions need no separate
    // path.
    for (const auto& key : redo) {
      const crdt::Value* v = map ? map->get(txn, key) : nullptr;
      R r;
      if (v) ++decoded;
      if (v && decode_entry(*v, r))
        table.insert_or_assign(key, std::move(r));
      else
        table.erase(key);
    }
    return table;
  }
};

// The observer captures the Impl pointer, whose address stays fixed on the heap. The document must
// outlive the cache, since the destructor still calls it.
MarkCache::MarkCache(crdt::Doc& doc) : impl_(std::make_unique<Impl>()) {
  impl_->doc = &doc;
  Impl* impl = impl_.get();
  impl_->subscription = doc.observe_after_transaction(
      [impl](const crdt::ChangeSummary& summary, const std::optional<std::string>&) { impl->changed(summary); });
}

// The body runs before impl_ is freed, so the observer is gone before the memory it points to.
MarkCache::~MarkCache() { impl_->doc->unobserve(impl_->subscription); }

uint64_t MarkCache::decoded_entries() const { return impl_->decoded; }

namespace {

// One search: the reads go through the cache when there is one.
class Search {
 public:
  // P_ is the pointer in screen points and Q_ the same place in page points. With a page 1200
  // screen points wide at scale 2, PW_ is 600, and x = 0.25 gives 300 in P_ and 150 in Q_. The
  // scale is a divisor and must not be zero.
  Search(uint16_t page, const crdt::Doc& doc, const crdt::ReadTxn& txn, const MarkFilter& filter, const HitPoint& at,
         const HitFinders& finders, MarkCache* cache, const crdt::ChangeSummary* pending)
      : page_(page), doc_(doc), txn_(txn), filter_(filter), at_(at), f_(finders), cache_(cache), pending_(pending) {
    P_ = {at.x * at.W, at.y * at.H};
    PW_ = at.W / at.scale;
    PH_ = at.H / at.scale;
    Q_ = {at.x * PW_, at.y * PH_};
  }

  // The order decides which kind wins where marks overlap: a tape hides everything from the
  // search, and a stroke is found only when nothing else is hit.
  std::optional<SelectedItem> run() {
    if (auto s = tapes()) return s;
    if (auto s = barres()) return s;
    if (auto s = rulers()) return s;
    if (auto s = accept(f_.violin_guide_at)) return s;
    if (auto s = accept(f_.piano_guide_at)) return s;
    if (auto s = accept(f_.hairpin_guide_at)) return s;
    if (auto s = ligados()) return s;
    if (auto s = voices()) return s;
    if (auto s = stamps()) return s;
    for (const auto* finder :
         {&f_.chord_at, &f_.staff_item_at, &f_.violin_harmonic_at, &f_.violin_fingerboard_at, &f_.piano_keyboard_at})
      if (auto s = accept(*finder)) return s;
    if (auto s = diagrams()) return s;
    if (auto s = pins<model::CommentData>("comments_map", SelKind::Comment)) return s;
    if (auto s = pins<model::AudioData>("audios_map", SelKind::Audio)) return s;
    if (auto s = texts()) return s;
    return strokes();
  }

 private:
  // Every decodable record of a map on this page, in the map's order.
  template <class R, class F>
  void each(std::string_view map_name, F&& f) {
    // The callback returns true to stop. The cached table can simply be left, while for_each has
    // no early exit, so the uncached path sets done and ignores the remaining entries.
    if (cache_) {
      for (const auto& [id, r] : cache_->impl().records<R>(txn_, map_name, pending_))
        if (r.page_index == page_ && f(id, r)) return;
      return;
    }
    const auto map = doc_.get_map(map_name);
    if (!map) return;
    bool done = false;
    map->for_each(txn_, [&](std::string_view key, const crdt::Value& v) {
      if (done) return;
      R r;
      if (!decode_entry(v, r) || r.page_index != page_) return;
      done = f(std::string(key), r);
    });
  }

  Vec2 screen(const std::array<float, 2>& p) const { return {p[0] * at_.W, p[1] * at_.H}; }

  // The hook knows nothing of the filter, so the author is looked up here. A candidate without an
  // author, or one the filter refuses, counts as no hit and the search moves on.
  std::optional<SelectedItem> accept(const HitFinders::Finder& finder) {
    if (!finder) return std::nullopt;
    auto candidate = finder(doc_, txn_, page_, at_);
    if (!candidate) return std::nullopt;
    const auto author = markup_author(doc_, txn_, *candidate);
    if (!author || !filter_(candidate->id, *author)) return std::nullopt;
    return candidate;
  }

  std::optional<SelectedItem> tapes() {
    using shared::masking_tape::MaskingTapeData;
    std::vector<MaskingTapeData> page_tapes;
    each<MaskingTapeData>("masks_map", [&](const std::string& id, const MaskingTapeData& t) {
      page_tapes.push_back(t);
      // The id comes from the map key, since the filter and the returned selection both use it.
      page_tapes.back().id = id;
      return false;
    });
    shared::masking_tape::paint_order(page_tapes);
    // Walks the paint order backwards, so of two overlapping tapes the one painted last is tried
    // first.
    for (auto it = page_tapes.rbegin(); it != page_tapes.rend(); ++it) {
      if (!filter_(it->id, it->author)) continue;
      // The reach is 25 screen points turned into page points, to match the page size passed
      // along: at scale 2 it is 12.5.
      const auto part = shared::masking_tape::hit_part(*it, {at_.x, at_.y}, PW_, PH_, 25.0f / at_.scale);
      if (!part) continue;
      const SelKind k = *part == shared::masking_tape::MaskPart::Start ? SelKind::MaskingTapeStart
                        : *part == shared::masking_tape::MaskPart::End ? SelKind::MaskingTapeEnd
                                                                       : SelKind::MaskingTape;
      return SelectedItem{k, it->id};
    }
    return std::nullopt;
  }

  std::optional<SelectedItem> barres() {
    std::optional<SelectedItem> hit;
    each<model::BarreData>("barres_map", [&](const std::string& id, const model::BarreData& b) {
      if (!filter_(id, b.author)) return false;
      const Vec2 S = screen(b.start), E = screen(b.end);
      // The ends are tested before the line, with a wider reach, because near an end both tests
      // would pass and the line would hide the handle. Distances are in screen points, so the
      // reach does not change with zoom.
      if (dist(P_, S) < 25)
        hit = SelectedItem{SelKind::BarreStart, id};
      else if (dist(P_, E) < 25)
        hit = SelectedItem{SelKind::BarreEnd, id};
      else if (segment_distance(P_, S, E) < 15)
        hit = SelectedItem{SelKind::Barre, id};
      return hit.has_value();
    });
    return hit;
  }

  // The hook tells which part was hit: 0 is the start, 1 the end, and any other value the ruler as
  // a whole.
  std::optional<SelectedItem> rulers() {
    if (!f_.ruler_part) return std::nullopt;
    std::optional<SelectedItem> hit;
    using shared::metric_ruler::MetricRulerData;
    each<MetricRulerData>("metric_rulers_map", [&](const std::string& id, const MetricRulerData& r) {
      if (!filter_(id, r.author)) return false;
      const auto part = f_.ruler_part(r, doc_, txn_, at_);
      if (!part) return false;
      hit = SelectedItem{*part == 0   ? SelKind::MetricRulerStart
                         : *part == 1 ? SelKind::MetricRulerEnd
                                      : SelKind::MetricRuler,
                         id};
      return true;
    });
    return hit;
  }

  // A ligado is a quadratic curve from S to E with control point C. Such a curve passes halfway
  // between the chord's midpoint and C, so C lies twice the bow away for the curve to go through
  // the handle A. With bow 0.05 on a page 800 points high, A is 40 points from the midpoint and C
  // 80.
  std::optional<SelectedItem> ligados() {
    std::optional<SelectedItem> hit;
    each<model::LigadoData>("ligados_map", [&](const std::string& id, const model::LigadoData& l) {
      if (!filter_(id, l.author)) return false;
      const Vec2 S = screen(l.start), E = screen(l.end);
      const Vec2 M = {(S[0] + E[0]) / 2, (S[1] + E[1]) / 2};
      const Vec2 A = {M[0], M[1] + l.bow * at_.H};
      const Vec2 C = {M[0], M[1] + 2 * l.bow * at_.H};
      if (dist(P_, A) < 25)
        hit = SelectedItem{SelKind::LigadoBow, id};
      else if (dist(P_, S) < 25)
        hit = SelectedItem{SelKind::LigadoStart, id};
      else if (dist(P_, E) < 25)
        hit = SelectedItem{SelKind::LigadoEnd, id};
      else {
        // The distance to the curve is taken as the smallest distance to 24 straight pieces;
        // starting prev at S includes the first piece.
        float best = INFINITY;
        Vec2 prev = S;
        for (int i = 1; i <= 24; ++i) {
          const float t = static_cast<float>(i) / 24.0f, u = 1 - t;
          const Vec2 B = {u * u * S[0] + 2 * u * t * C[0] + t * t * E[0],
                          u * u * S[1] + 2 * u * t * C[1] + t * t * E[1]};
          best = std::min(best, segment_distance(P_, prev, B));
          prev = B;
        }
        if (best < 15) hit = SelectedItem{SelKind::Ligado, id};
      }
      return hit.has_value();
    });
    return hit;
  }

  std::optional<SelectedItem> voices() {
    std::optional<SelectedItem> hit;
    each<model::VoiceHighlightData>("voice_highlights_map",
                                    [&](const std::string& id, const model::VoiceHighlightData& v) {
                                      if (!filter_(id, v.author)) return false;
                                      std::vector<Vec2> pts;
                                      pts.reserve(v.points.size());
                                      for (const auto& p : v.points) pts.push_back(screen(p));
                                      if (!voice_hit(pts, P_, v.size * at_.scale, 4.0f)) return false;
                                      hit = SelectedItem{SelKind::VoiceHighlight, id};
                                      return true;
                                    });
    return hit;
  }

  // Without the hook a glyph fills a square as wide as its size, centred on its position.
  Vec2 half_ratio(std::string_view key) const {
    return f_.stamp_half_ratio ? f_.stamp_half_ratio(key) : Vec2{0.5f, 0.5f};
  }

  // Adds every accepted stamp whose box holds the pointer, and returns false so that the walk goes
  // on; stamps() picks among them. At size 20, scale 2 and ratio 0.5 the box reaches 20 screen
  // points to each side.
  template <class R, class Name>
  void glyph_stamps(std::string_view map_name, std::string_view family, SelKind kind, Name&& symbol_name,
                    std::vector<StampCandidate>& out) {
    each<R>(map_name, [&](const std::string& id, const R& r) {
      const Vec2 pos = screen(r.pos);
      const float size = r.size * at_.scale;
      const std::string key = std::string(family) + ":" + std::string(symbol_name(r));
      const Vec2 ratio = half_ratio(key);
      if (std::fabs(P_[0] - pos[0]) <= size * ratio[0] && std::fabs(P_[1] - pos[1]) <= size * ratio[1] &&
          filter_(id, r.author))
        out.push_back({SelectedItem{kind, id}, r.author, pos});
      return false;
    });
  }

  std::optional<SelectedItem> stamps() {
    std::vector<StampCandidate> c;
    auto enum_name = [](auto value) {
      const auto names = tessaline_enum_names(decltype(value){});
      const auto i = static_cast<std::size_t>(value);
      // A stored value beyond the known names becomes a question mark instead of reading past the
      // list.
      return i < names.size() ? names[i] : std::string_view("?");
    };
    glyph_stamps<model::ZorvStampData>(
        "zorv_stamps_map", "zorv", SelKind::ZorvStamp, [&](const auto& r) { return enum_name(r.finger); }, c);
    glyph_stamps<model::LhStampData>(
        "lh_stamps_map", "lh", SelKind::LhStamp, [&](const auto& r) { return enum_name(r.finger); }, c);
    glyph_stamps<model::StringStampData>(
        "string_stamps_map", "string", SelKind::StringStamp, [&](const auto& r) { return enum_name(r.number); }, c);
    glyph_stamps<model::AccidentalStampData>(
        "accidental_stamps_map", "accidental", SelKind::AccidentalStamp,
        [&](const auto& r) { return enum_name(r.accidental); }, c);
    glyph_stamps<shared::notation_stamp::NotationStampData>(
        "notation_stamps_map", "notation", SelKind::NotationStamp, [&](const auto& r) { return enum_name(r.symbol); },
        c);
    for (const auto* finder : {&f_.violin_stamps_at, &f_.piano_stamps_at, &f_.piano_marks_at}) {
      if (!*finder) continue;
      for (auto& s : (*finder)(doc_, txn_, page_, at_))
        if (filter_(s.item.id, s.author)) c.push_back(std::move(s));
    }
    // Past this point c has at least one entry, so index 0 is a valid start for best.
    if (c.empty()) return std::nullopt;
    std::size_t best = 0;
    float best_d = INFINITY;
    // The stamp with the nearest centre wins across all the stamp families. Squared distances
    // order the same way as real ones, and the strict comparison keeps the earlier candidate on a
    // tie.
    for (std::size_t i = 0; i < c.size(); ++i) {
      const float dx = c[i].pos[0] - P_[0], dy = c[i].pos[1] - P_[1];
      const float d = dx * dx + dy * dy;
      if (d < best_d) {
        best_d = d;
        best = i;
      }
    }
    return std::move(c[best].item);
  }

  std::optional<SelectedItem> diagrams() {
    std::optional<SelectedItem> hit;
    each<model::FretboardDiagramData>("fretboard_diagrams_map",
                                      [&](const std::string& id, const model::FretboardDiagramData& d) {
                                        if (!filter_(id, d.author)) return false;
                                        // The hook says whether this tuning shows a badge, which
                                        // the diagram's hit test takes into account; without the
                                        // hook there is none.
                                        const bool badge = f_.tuning_badge && f_.tuning_badge(d.tuning);
                                        // Position and pointer are both in page points here, so
                                        // the stored size is used without the scale.
                                        const Vec2 pos = {d.pos[0] * PW_, d.pos[1] * PH_};
                                        if (!diagram_hit(d.num_frets, d.starting_fret, badge, Q_, pos, d.size))
                                          return false;
                                        hit = SelectedItem{SelKind::FretboardDiagram, id};
                                        return true;
                                      });
    return hit;
  }

  // A pin is hit within 25 screen points of its position at any zoom. The first match in map order
  // wins, not the nearest.
  template <class R>
  std::optional<SelectedItem> pins(std::string_view map_name, SelKind kind) {
    std::optional<SelectedItem> hit;
    each<R>(map_name, [&](const std::string& id, const R& r) {
      if (!filter_(id, r.author) || dist(P_, screen(r.pos)) >= 25) return false;
      hit = SelectedItem{kind, id};
      return true;
    });
    return hit;
  }

  // Tested in page points, like the diagrams, so the text size needs no scaling.
  std::optional<SelectedItem> texts() {
    std::optional<SelectedItem> hit;
    each<model::TextData>("texts_map", [&](const std::string& id, const model::TextData& t) {
      if (!filter_(id, t.author)) return false;
      if (!text_hit(t.text, Q_, {t.pos[0] * PW_, t.pos[1] * PH_}, t.size)) return false;
      hit = SelectedItem{SelKind::Text, id};
      return true;
    });
    return hit;
  }

  std::optional<SelectedItem> strokes() {
    std::optional<SelectedItem> hit;
    each<model::StrokeData>("strokes_map", [&](const std::string& id, const model::StrokeData& s) {
      if (!filter_(id, s.author) || s.points.empty()) return false;
      // Half the drawn width plus 3 points of slack, and at least 4, so thin strokes can still be
      // picked. Thickness 4 at scale 1.5 gives 6; thickness 1 at scale 1 gives 3.5, raised to 4.
      const float r = std::max(s.thickness * at_.scale * 0.5f + 3.0f, 4.0f);
      bool on = false;
      // A single point has no segment to measure, so it is tested as a dot.
      if (s.points.size() == 1) {
        on = dist(P_, screen(s.points[0])) < r;
      } else {
        for (std::size_t i = 0; i + 1 < s.points.size() && !on; ++i)
          on = segment_distance(P_, screen(s.points[i]), screen(s.points[i + 1])) < r;
      }
      if (on) hit = SelectedItem{SelKind::Stroke, id};
      return on;
    });
    return hit;
  }

  uint16_t page_;
  const crdt::Doc& doc_;
  const crdt::ReadTxn& txn_;
  const MarkFilter& filter_;
  HitPoint at_;
  const HitFinders& f_;
  MarkCache* cache_;
  const crdt::ChangeSummary* pending_;
  Vec2 P_{}, Q_{};
  float PW_ = 1, PH_ = 1;
};

}  // namespace

std::optional<SelectedItem> hit_test_where(uint16_t page, const crdt::Doc& doc, const crdt::TransactionMut& txn,
                                           const MarkFilter& filter, const HitPoint& at, const HitFinders& finders,
                                           MarkCache* cache) {
  // The list is kept in a local because the search holds only a pointer to it. It is a snapshot,
  // so each search in the same transaction takes a new one.
  const crdt::ChangeSummary pending = txn.changes();
  return Search(page, doc, txn, filter, at, finders, cache, &pending).run();
}

std::optional<SelectedItem> hit_test_where(uint16_t page, const crdt::Doc& doc, const crdt::ReadTxn& txn,
                                           const MarkFilter& filter, const HitPoint& at, const HitFinders& finders,
                                           MarkCache* cache) {
  // A null list means no open write, so the cache relies on what its observer has reported.
  return Search(page, doc, txn, filter, at, finders, cache, nullptr).run();
}

}  // namespace client::tools
