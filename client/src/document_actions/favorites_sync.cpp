/*
 * Keeps change times growing when the clock goes back: previous 500, now 400 gives 501.
 */
#include "client/src/document_actions/favorites_sync.hpp"

#include <algorithm>

namespace client::document_actions {

std::int64_t next_change_time(std::int64_t previous, std::int64_t now_ms) {
  return std::max<std::int64_t>(std::max<std::int64_t>(now_ms, 0), previous + 1);
}

}  // namespace client::document_actions
