/*
 * Rebuilds the sidecar record from the open annotation document on each call and copies its
 * comments out in the record's order, so callers should keep the result.
 */
#include "client/src/app/score_comments.hpp"

#include "client/src/app/app.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/app/annotation_document.hpp"

namespace client::app {

std::vector<model::CommentData> score_comments(const PdfViewerApp& app) {
  std::vector<model::CommentData> comments;
  if (app.annotations->doc)
    for (const auto& [id, c] : sidecar::from_doc(*app.annotations->doc).comments) comments.push_back(c);
  return comments;
}

}  // namespace client::app
