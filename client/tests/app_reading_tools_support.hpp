#pragma once
// What the application tests of the tools that lean on the score's reading share: the states they
// read, a first page read as one staff of two bars, and frames run until a condition holds.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "client/src/app/instrument_step.hpp"
#include "client/src/app/instrument_step_audition.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/instrument_step_state.hpp"
#include "client/src/app/bar_fixer_state.hpp"
#include "client/tests/app_bar_fixer_support.hpp"
#include "score_reader/src/notation/page.hpp"
#include "client/src/app/passage_audition_state.hpp"
#include "client/src/app/tool_styles.hpp"
#include "client/src/audio/app_audio.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "shared/src/chord_symbol/chord.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/tests/app_documents_support.hpp"

namespace client::app::documents_test {

namespace nt = score_reader::notation;

inline PassageAudition& audition(PdfViewerApp& app) { return *app.board->tools->instruments->audition_passage; }

// The first page read as one staff of two 4/4 bars: C4 and E4 halves, then a whole G4.
inline void put_two_bar_reading(PdfViewerApp& app) {
  nt::PageNotation page;
  page.size_pts = {300, 400};
  page.staves.push_back(nt::Staff{0.40f, 0.45f, 0.1f, 0.9f, 0, std::nullopt});
  const auto bar = [](float x0, std::vector<std::tuple<std::uint8_t, score_reader::Frac, float>> notes) {
    nt::MeasureMusic m;
    m.length = score_reader::Frac::make(1, 1);
    for (const auto& [midi, onset, x] : notes) {
      m.notes.push_back({midi, onset, score_reader::Frac::make(1, static_cast<std::uint32_t>(notes.size())), 0});
      m.heads.push_back({x, 0.42f});
    }
    nt::Measure out;
    out.x0 = x0;
    out.x1 = x0 + 0.4f;
    out.music = nt::Ok{std::move(m)};
    return out;
  };
  page.measures = {bar(0.1f, {{60, score_reader::Frac::make(0, 1), 0.2f}, {64, score_reader::Frac::make(1, 2), 0.35f}}),
                   bar(0.5f, {{67, score_reader::Frac::make(0, 1), 0.6f}})};
  put_pages(app, {page});
}

// Frames until `done`, for at most `secs` seconds of the real clock the synthetic output runs on.
template <class Done>
bool frames_until(sh::Harness& h, PdfViewerApp& app, Done done, double secs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(secs);
  while (std::chrono::steady_clock::now() < until) {
    h.run_frame(app);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace client::app::documents_test
