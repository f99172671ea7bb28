#pragma once
// The score's comments as its annotation document holds them, for the files that show them
// without parsing the document's whole record of marks.
#include <vector>

#include "client/src/model/comment_data.hpp"

namespace platform::crdt {
class Doc;
}

namespace client::sidecar {

// Every comment of the annotation document, in the document's order; none without a document.
std::vector<model::CommentData> score_comments(const platform::crdt::Doc* doc);

}  // namespace client::sidecar
