#pragma once
// Layouts of records read from the document, kept per record id and recomputed only when the
// record (or what it is laid out against, such as the page size) has changed since the last
// computation: a frame that paints unchanged records lays none of them out again.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>

namespace shared::layout_cache {

template <class Record, class Input, class Layout>
class LayoutCache {
 public:
  // The layout of `record` (stored under `id`) laid out against `input`; `compute(record, input)`
  // runs only when the record or the input differs from the ones the kept layout was made from.
  template <class Compute>
  const Layout& get(const std::string& id, const Record& record, const Input& input, Compute&& compute) {
    auto it = entries_.find(id);
    if (it != entries_.end() && it->second.record == record && it->second.input == input) return it->second.layout;
    ++computed_;
    Entry e{record, input, compute(record, input)};
    if (it == entries_.end()) return entries_.emplace(id, std::move(e)).first->second.layout;
    it->second = std::move(e);
    return it->second.layout;
  }
  // Drops the layouts of records that no longer exist.
  template <class Keep>
  void retain(Keep&& keep) {
    for (auto it = entries_.begin(); it != entries_.end();) it = keep(it->first) ? std::next(it) : entries_.erase(it);
  }
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  // How many layouts were computed so far (for tests and counters).
  std::size_t computed() const { return computed_; }

 private:
  struct Entry {
    Record record;
    Input input;
    Layout layout;
  };
  std::unordered_map<std::string, Entry> entries_;
  std::size_t computed_ = 0;
};

}  // namespace shared::layout_cache
