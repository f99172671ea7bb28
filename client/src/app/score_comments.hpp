#pragma once
// The score's comments as its annotation document holds them, for the files that show them
// without parsing the document's whole record of marks (app/score_comments.cpp).
#include <vector>

#include "client/src/model/comment_data.hpp"

namespace client::app {

class PdfViewerApp;

// Every comment of the open score's annotation document, in the document's order; none without
// a document.
std::vector<model::CommentData> score_comments(const PdfViewerApp& app);

}  // namespace client::app
