#include "client/src/corrections/stored_fixes.hpp"

#include <algorithm>
#include <atomic>

#include "base/src/codec_templates.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::corrections {

using shared::score_patch::ScorePatch;

void store_fix(platform::crdt::Doc& doc, const ScorePatch& patch) {
  auto map = doc.get_or_insert_map(kPatchesMap);
  auto txn = doc.transact_mut();
  if (!txn) return;
  map.insert(*txn, patch.patch_id, platform::crdt::Value::bytes(base::encode_record(patch)));
}

void drop_fix(platform::crdt::Doc& doc, std::string_view id) {
  auto map = doc.get_map(kPatchesMap);
  if (!map) return;
  auto txn = doc.transact_mut();
  if (txn) map->remove(*txn, id);
}

std::vector<ScorePatch> stored_fixes(const platform::crdt::Doc& doc) {
  std::vector<ScorePatch> out;
  const auto map = doc.get_map(kPatchesMap);
  if (!map) return out;
  auto txn = doc.transact();
  if (!txn) return out;
  map->for_each(*txn, [&](std::string_view, const platform::crdt::Value& v) {
    if (!v.is_bytes()) return;
    base::DecodeFailure why{};
    if (auto p = base::decode_lenient<ScorePatch>(v.as_bytes(), &why)) out.push_back(std::move(*p));
  });
  std::sort(out.begin(), out.end(), [](const ScorePatch& a, const ScorePatch& b) { return a.patch_id < b.patch_id; });
  return out;
}

struct StoredFixes::Watch {
  // The document watched, known by its store so that another document made at the same address
  // is not taken for it.
  std::weak_ptr<platform::crdt::detail::Store> store;
  // Raised by the document's observer. The observer holds its own share: a document that outlives
  // this cache (or is replaced while alive) calls into a flag no one reads, never into freed memory.
  std::shared_ptr<std::atomic<bool>> stale;
  std::shared_ptr<const std::vector<ScorePatch>> fixes;
  std::uint64_t decodings = 0;
};

StoredFixes::StoredFixes() : watch_(std::make_unique<Watch>()) {}
StoredFixes::~StoredFixes() = default;

std::shared_ptr<const std::vector<ScorePatch>> StoredFixes::of(platform::crdt::Doc* doc) {
  Watch& w = *watch_;
  if (doc == nullptr) {
    static const auto none = std::make_shared<const std::vector<ScorePatch>>();
    return none;
  }
  const std::shared_ptr<platform::crdt::detail::Store>& store = doc->store();
  const bool same = !w.store.expired() && !w.store.owner_before(store) && !store.owner_before(w.store);
  if (!same) {
    w.store = store;
    w.stale = std::make_shared<std::atomic<bool>>(true);
    doc->observe_after_transaction(
        [flag = w.stale](const platform::crdt::ChangeSummary& summary, const std::optional<std::string>&) {
          if (summary.changed(kPatchesMap)) flag->store(true);
        });
  }
  if (w.stale->exchange(false) || !w.fixes) {
    w.fixes = std::make_shared<const std::vector<ScorePatch>>(stored_fixes(*doc));
    ++w.decodings;
  }
  return w.fixes;
}

std::uint64_t StoredFixes::decodings() const { return watch_->decodings; }

}  // namespace client::corrections
