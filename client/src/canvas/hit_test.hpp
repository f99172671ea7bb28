#pragma once
// Which mark of the room document lies under the pointer on a page. Every kind is searched in a
// fixed order (tapes on top, strokes last), the caller's filter decides who may touch what, and
// the answer is a selection naming the kind, the record and the grabbed handle.
#include <cstdint>
#include <memory>
#include <optional>

#include "client/src/tools/hit_hooks.hpp"
#include "client/src/tools/selected_item.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::canvas::hit_test {

namespace crdt = platform::crdt;
using tools::HitFinders;
using tools::HitPoint;
using tools::MarkFilter;
using tools::SelectedItem;

// Decoded records of the document's maps, kept from call to call. Each committed transaction
// marks the entries it touched, so an entry is decoded again only after it changed (or the view
// turn changed); a hit test inside a write transaction also re-reads what that transaction has
// changed so far. Goes before its document does, or is told that its document is gone; one
// thread.
class MarkCache {
 public:
  explicit MarkCache(crdt::Doc& doc);
  ~MarkCache();
  MarkCache(const MarkCache&) = delete;
  MarkCache& operator=(const MarkCache&) = delete;

  // How many map entries have been decoded so far (to see the cache at work).
  uint64_t decoded_entries() const;
  // The document is gone already (freed with what watched it): the cache no longer unsubscribes
  // from it when it goes, and must not be used again.
  void document_gone();

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// The first mark under the pointer that the filter accepts, or nothing. Only reads the document.
// Without a cache every record is decoded afresh.
std::optional<SelectedItem> hit_test_where(uint16_t page, const crdt::Doc& doc, const crdt::TransactionMut& txn,
                                           const MarkFilter& filter, const HitPoint& at, const HitFinders& finders = {},
                                           MarkCache* cache = nullptr);
std::optional<SelectedItem> hit_test_where(uint16_t page, const crdt::Doc& doc, const crdt::ReadTxn& txn,
                                           const MarkFilter& filter, const HitPoint& at, const HitFinders& finders = {},
                                           MarkCache* cache = nullptr);

// The search handed to the tools below the canvas: `hit_test_where` with these finders and this
// cache (either may be absent: the basic kinds only, every record decoded afresh). Both must
// outlive it.
class Searcher final : public tools::HitSearch {
 public:
  explicit Searcher(const HitFinders* finders = nullptr, MarkCache* cache = nullptr)
      : finders_(finders), cache_(cache) {}
  std::optional<SelectedItem> where(uint16_t page, const crdt::Doc& doc, const crdt::ReadTxn& txn,
                                    const MarkFilter& filter, const HitPoint& at) const override;
  std::optional<SelectedItem> where(uint16_t page, const crdt::Doc& doc, const crdt::TransactionMut& txn,
                                    const MarkFilter& filter, const HitPoint& at) const override;

 private:
  const HitFinders* finders_;
  MarkCache* cache_;
};

}  // namespace client::canvas::hit_test
