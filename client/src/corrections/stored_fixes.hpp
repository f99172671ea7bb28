#pragma once
// The user's fixes of the printed music in the annotation document: the root map
// "score_patches_map", each fix a byte buffer (its binary record) under its id. Values of another
// kind, or that do not decode, are skipped on reading and left where they are.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "shared/src/score_patch/score_patch.hpp"

namespace platform::crdt {
class Doc;
}

namespace client::corrections {

inline constexpr const char* kPatchesMap = "score_patches_map";

// Stores a fix under its id (replacing what was there), in one transaction; the map is made when
// missing.
void store_fix(platform::crdt::Doc& doc, const shared::score_patch::ScorePatch& patch);
// Removes the fix under an id, in one transaction; nothing happens when it is absent.
void drop_fix(platform::crdt::Doc& doc, std::string_view id);
// Every fix that decodes (bytes after a record are ignored), by id in byte order.
std::vector<shared::score_patch::ScorePatch> stored_fixes(const platform::crdt::Doc& doc);

// The stored fixes of the open document, decoded once per change of "score_patches_map": every
// committed write that touches the map (an edit here, an undo step, a peer's update) makes them
// stale, and the next reader decodes them again. The fixer's session, the card and the
// transposition window read the same decoded list within a frame and across frames until the map
// changes; the page painting does not: it decodes the fixes with `stored_fixes` in the frame that
// paints them.
class StoredFixes {
 public:
  StoredFixes();
  ~StoredFixes();
  StoredFixes(const StoredFixes&) = delete;
  StoredFixes& operator=(const StoredFixes&) = delete;
  // The fixes of `doc` (none without one); another document than the last is watched afresh.
  std::shared_ptr<const std::vector<shared::score_patch::ScorePatch>> of(platform::crdt::Doc* doc);
  // How many times the fixes were decoded: it moves on whenever they may have changed (as the
  // last `of` saw them).
  std::uint64_t decodings() const;

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

}  // namespace client::corrections
