#pragma once
// The score map's check of the open PDF on a worker, started by score_map_frame (score_map.cpp)
// and compiled with the other worker jobs in score_map_jobs.cpp.
#include <memory>

#include "client/src/document_actions/score_map.hpp"

namespace client::document_actions::score_map_jobs {

// Starts the check of whether the PDF can be split, on the state's workers; its answer comes
// through m.probe. The worker holds `pdf` until it answers.
void start_probe(ScoreMapState& m, std::shared_ptr<const ScoreMapEngine> engine, base::SharedBytes pdf);

}  // namespace client::document_actions::score_map_jobs
