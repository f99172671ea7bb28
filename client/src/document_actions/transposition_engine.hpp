#pragma once
// The engine behind the transposition commands: the score's reading made into the score the
// transposition draws, each page's print measured once, and pages redrawn in the new key.
#include <memory>

#include "client/src/document_actions/transposition.hpp"

namespace client::document_actions {

std::shared_ptr<TransposeEngine> make_transpose_engine();

}  // namespace client::document_actions
