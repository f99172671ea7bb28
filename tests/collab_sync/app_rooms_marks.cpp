// The marks a whole-room test finds kept beside a score, read from the sidecar's state.
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "tests/collab_sync/app_rooms_support.hpp"

namespace tests::app_rooms {

base::Result<KeptMarks> kept_marks(const std::filesystem::path& pdf) {
  auto marks = client::sidecar::load_sidecar(client::sidecar::sidecar_path(pdf));
  if (!marks) return base::err(marks.error());
  KeptMarks kept;
  for (const auto& [id, comment] : marks->comments) kept.comments.insert(id);
  kept.private_comments = std::move(marks->private_comments);
  return kept;
}

}  // namespace tests::app_rooms
