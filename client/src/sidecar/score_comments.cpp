/*
 * Builds a state from the document with from_doc on each call and copies out the comments table's
 * values without their keys.
 */
#include "client/src/sidecar/score_comments.hpp"

#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

namespace client::sidecar {

std::vector<model::CommentData> score_comments(const platform::crdt::Doc* doc) {
  std::vector<model::CommentData> comments;
  if (doc)
    for (const auto& [id, c] : from_doc(*doc).comments) comments.push_back(c);
  return comments;
}

}  // namespace client::sidecar
