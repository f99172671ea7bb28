#include "shared/src/safety/lock_ext.hpp"

#include "base/src/diag.hpp"

namespace shared::safety::detail {
namespace {
// One flag for the whole process, shared by every lock and value type.
std::atomic<bool> poison_reported{false};
}  // namespace

void note_recovery() {
  if (!poison_reported.exchange(true, std::memory_order_seq_cst)) {
    base::diag_line(kRecoveryLine, base::DiagStream::Err);
  }
}

}  // namespace shared::safety::detail
