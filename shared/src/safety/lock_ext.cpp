/*
 * Holds the non-template part of lock recovery, shared by every value type.
 */
#include "shared/src/safety/lock_ext.hpp"

#include "base/src/diag.hpp"

namespace shared::safety {

std::atomic<bool> POISON_REPORTED{false};

namespace detail {

void note_recovery() {
  // One atomic exchange lets a single thread through, even when several recover at once.
  if (!POISON_REPORTED.exchange(true, std::memory_order_seq_cst)) {
    base::diag_line(kRecoveryLine, base::DiagStream::Err);
  }
}

}  // namespace detail
}  // namespace shared::safety
