#include "client/src/canvas/paint/marks_cache.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>

#include "client/src/canvas/paint/page_markups.hpp"

namespace client::canvas::paint {

namespace crdt = platform::crdt;

namespace {

constexpr int kRunLayers[kRecordRuns] = {6, 7, 8, 9, 10, 11, 14, 20, 21, 22, 23, 24, 25, 26, 27, 28};
constexpr int kRulersRun = 5;
constexpr std::string_view kRulerCompanions[] = {"metric_ruler_rhythms_map", "metric_ruler_beams_map"};
// A page kept off screen gathers the keys made since; past this many its runs are painted afresh
// when it comes back rather than keeping the list.
constexpr std::size_t kMostAdded = 4096;
// The pages whose runs are kept: the pages on screen and a few just left.
constexpr std::size_t kPagesKept = 8;
// The pages whose runs keep pictures: those on screen, side by side or one above the next.
constexpr std::size_t kPicturedPages = 4;
// A picture reaches this many pixels past each edge of its page: a mark drawn across the edge
// shows as it does drawn live.
constexpr int kPictureMargin = 64;
// A page larger on screen than this many pixels (a page zoomed far in) keeps its runs' geometry
// rather than pictures of 4 bytes a pixel.
constexpr double kMostPicturePixels = 4096.0 * 4096.0;
// The areas a list of areas to draw again keeps apart at most: each costs a composition's passes
// of its own.
constexpr std::size_t kMostAreas = 8;

std::int64_t pixels_in(const PixelArea& a) { return std::int64_t(a[2] - a[0]) * std::int64_t(a[3] - a[1]); }

PixelArea union_of(const PixelArea& a, const PixelArea& b) {
  return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[2], b[2]), std::max(a[3], b[3])};
}

// Two areas drawn again as one: they overlap, or their union adds little beside the smaller (so
// that a large area does not swallow its neighbours one by one across the gaps between them).
bool belong_together(const PixelArea& a, const PixelArea& b) {
  const bool overlap = a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
  if (overlap) return true;
  const std::int64_t added = pixels_in(union_of(a, b)) - pixels_in(a) - pixels_in(b);
  return added * 2 <= std::min(pixels_in(a), pixels_in(b));
}

}  // namespace

void add_area(std::vector<PixelArea>& areas, PixelArea area) {
  if (area[2] <= area[0] || area[3] <= area[1]) return;
  // Merged with every area it comes to overlap as it grows.
  for (std::size_t i = 0; i < areas.size();) {
    if (belong_together(area, areas[i])) {
      area = union_of(area, areas[i]);
      areas.erase(areas.begin() + std::ptrdiff_t(i));
      i = 0;
    } else {
      ++i;
    }
  }
  areas.push_back(area);
  while (areas.size() > kMostAreas) {
    std::size_t best_i = 0, best_j = 1;
    std::int64_t least = INT64_MAX;
    for (std::size_t i = 0; i < areas.size(); ++i)
      for (std::size_t j = i + 1; j < areas.size(); ++j) {
        const std::int64_t grown = pixels_in(union_of(areas[i], areas[j])) - pixels_in(areas[i]) - pixels_in(areas[j]);
        if (grown < least) least = grown, best_i = i, best_j = j;
      }
    const PixelArea merged = union_of(areas[best_i], areas[best_j]);
    areas.erase(areas.begin() + std::ptrdiff_t(best_j));
    areas.erase(areas.begin() + std::ptrdiff_t(best_i));
    add_area(areas, merged);
  }
}

std::uint64_t pixels_of(const std::vector<PixelArea>& areas) {
  std::uint64_t n = 0;
  for (const PixelArea& a : areas) n += std::uint64_t(pixels_in(a));
  return n;
}

std::optional<int> run_of_layer(int layer) {
  for (int r = 0; r < kRecordRuns; ++r)
    if (kRunLayers[r] == layer) return r;
  return std::nullopt;
}

std::optional<int> run_of_map(std::string_view map) {
  for (int r = 0; r < kRecordRuns; ++r)
    if (layer_map(kRunLayers[r]) == map) return r;
  for (std::string_view c : kRulerCompanions)
    if (c == map) return kRulersRun;
  return std::nullopt;
}

void RunGeometry::clear() {
  vertices.clear();
  indices.clear();
  pieces.clear();
  stroke_colors.clear();
}

// What the document's transactions changed, gathered between two looks. The observer holds it
// too, so that it outlives the cache (or the cache the document) safely.
struct MarksCache::Changes {
  bool alive = true;
  bool everything = false;  // a nested type changed: every run is painted afresh
  std::map<std::string, std::set<std::string>, std::less<>> keys;
};

MarksCache::MarksCache() = default;

MarksCache::~MarksCache() {
  if (changes_) changes_->alive = false;
  for (auto& [index, page] : pages_) drop_pictures(page);
}

void MarksCache::use_pictures(std::shared_ptr<MarksPictures> pictures) {
  for (auto& [index, page] : pages_) {
    drop_pictures(page);
    for (CachedRun& run : page.runs) run.valid = false;
  }
  pictures_ = std::move(pictures);
}

std::optional<std::array<int, 2>> MarksCache::picture_size(Vec2 size, float pixels_per_point) const {
  if (!pictures_ || !(pixels_per_point > 0) || !(size.x > 0) || !(size.y > 0)) return std::nullopt;
  // The page's pixels, one more for the part of a pixel its corner may stand at, and the margins.
  const double w = std::ceil((double(size.x) + 1) * pixels_per_point) + 2 * kPictureMargin + 1;
  const double h = std::ceil((double(size.y) + 1) * pixels_per_point) + 2 * kPictureMargin + 1;
  const int largest = pictures_->largest();
  if (w > largest || h > largest || w * h > kMostPicturePixels) return std::nullopt;
  return std::array<int, 2>{int(w), int(h)};
}

Vec2 picture_corner(Vec2 phase, float pixels_per_point) {
  return {-(float(kPictureMargin) + phase.x) / pixels_per_point, -(float(kPictureMargin) + phase.y) / pixels_per_point};
}

void MarksCache::drop_picture(CachedRun& run) {
  if (run.picture.texture && pictures_) pictures_->release(run.picture.texture);
  run.picture = {};
  run.pictured = false;
}

void MarksCache::drop_pictures(CachedPage& page) {
  for (CachedRun& run : page.runs) drop_picture(run);
  drop_folded(page);
}

void MarksCache::drop_folded(CachedPage& page) {
  if (page.folded_texture && pictures_) pictures_->release(page.folded_texture);
  page.folded_texture = 0;
  page.folded = 0;
  page.folded_generation = 0;
}

void MarksCache::clear() {
  for (auto& [index, page] : pages_) drop_pictures(page);
  pages_.clear();
  if (changes_) {
    changes_->keys.clear();
    changes_->everything = false;
  }
}

void MarksCache::follow(const crdt::Doc& doc, const crdt::ReadTxn& txn) {
  const std::shared_ptr<void> store = doc.store();
  if (!changes_ || doc_.expired() || doc_.lock() != store) {
    if (changes_) changes_->alive = false;
    for (auto& [index, page] : pages_) drop_pictures(page);
    pages_.clear();
    keys_seen_.clear();
    doc_ = store;
    changes_ = std::make_shared<Changes>();
    // Subscribing changes nothing of the document's content.
    const_cast<crdt::Doc&>(doc).observe_after_transaction(
        [changes = changes_](const crdt::ChangeSummary& summary, const std::optional<std::string>&) {
          if (!changes->alive) return;
          if (summary.nested) changes->everything = true;
          for (const auto& [map, keys] : summary.maps) {
            if (!run_of_map(map)) continue;
            changes->keys[map].insert(keys.begin(), keys.end());
          }
        });
    for (int r = 0; r < kRecordRuns; ++r) {
      const std::string_view name = layer_map(kRunLayers[r]);
      const auto map = doc.get_map(name);
      keys_seen_[std::string(name)] = map ? map->keys_made(txn) : 0;
    }
    return;
  }
  Changes& changes = *changes_;
  if (changes.everything) clear();
  auto each_run = [&](int r, auto&& fn) {
    for (auto& [index, page] : pages_) fn(page.runs[std::size_t(r)]);
  };
  for (int r = 0; r < kRecordRuns; ++r) {
    const std::string_view name = layer_map(kRunLayers[r]);
    const auto map = doc.get_map(name);
    auto seen = keys_seen_.find(name);
    if (seen == keys_seen_.end()) seen = keys_seen_.emplace(std::string(name), 0).first;
    // Keys made since the last look: painted after the run's others, as the map orders them.
    std::set<std::string, std::less<>> made;
    if (map && map->keys_made(txn) > seen->second) {
      map->for_each_since(txn, seen->second, [&](std::string_view key, const crdt::Value&) {
        made.emplace(key);
        each_run(r, [&](CachedRun& run) {
          if (run.valid) run.added.emplace_back(key);
        });
      });
      seen->second = map->keys_made(txn);
    }
    // A key that was there before and changed: its record was edited, moved or removed.
    bool edited = false;
    if (const auto changed = changes.keys.find(name); changed != changes.keys.end()) {
      for (const std::string& key : changed->second)
        if (made.find(key) == made.end()) {
          edited = true;
          break;
        }
      changes.keys.erase(changed);
    }
    if (r == kRulersRun) {
      for (std::string_view c : kRulerCompanions)
        if (const auto it = changes.keys.find(c); it != changes.keys.end()) {
          edited = true;
          changes.keys.erase(it);
        }
    }
    each_run(r, [&](CachedRun& run) {
      if (edited || run.added.size() > kMostAdded) {
        run.valid = false;
        run.added.clear();
      }
    });
  }
  changes.keys.clear();
}

CachedPage& MarksCache::page(std::uint16_t index, const CachedPageKey& key) {
  auto [it, made] = pages_.try_emplace(index);
  CachedPage& page = it->second;
  if (made || !(page.key == key)) {
    page.key = key;
    for (CachedRun& run : page.runs) {
      run.valid = false;
      run.added.clear();
    }
  }
  page.last_used = ++uses_;
  while (pages_.size() > kPagesKept) {
    auto oldest = std::min_element(pages_.begin(), pages_.end(),
                                   [](const auto& a, const auto& b) { return a.second.last_used < b.second.last_used; });
    if (oldest == it) break;
    drop_pictures(oldest->second);
    pages_.erase(oldest);
  }
  // Only the pages drawn last keep pictures (a page's picture holds 4 bytes a pixel of it): a
  // page scrolled away is painted afresh from its records when it comes back.
  if (pictures_ && pages_.size() > kPicturedPages) {
    std::vector<CachedPage*> recent;
    for (auto& [index, kept] : pages_) recent.push_back(&kept);
    std::sort(recent.begin(), recent.end(), [](const CachedPage* a, const CachedPage* b) { return a->last_used > b->last_used; });
    for (std::size_t k = kPicturedPages; k < recent.size(); ++k) {
      drop_folded(*recent[k]);
      for (CachedRun& run : recent[k]->runs) {
        if (!run.pictured && !run.picture.texture) continue;
        drop_picture(run);
        run.valid = false;
        run.added.clear();
      }
    }
  }
  return page;
}

}  // namespace client::canvas::paint
