#pragma once
// The program's stored fixes of the printed music made as a user makes them, for the benchmarks
// of frames over a page that carries them.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "client/src/app/app.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "platform/src/shell/harness.hpp"
#include "score_reader/src/notation/page.hpp"

namespace bench_support {

// Frames until `done`, at most `limit` of them, letting the workers run between.
template <class Done>
bool frames_until(platform::shell::Harness& h, client::app::PdfViewerApp& a, int limit, Done&& done) {
  for (int i = 0; i < limit && !done(); ++i) {
    h.run_frame(a);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// Frames until the opened score's pages are drawn, then until its reading of the pages in view is
// in; false (and a line on the error output) when the reading never comes.
inline bool read_score_shown(platform::shell::Harness& h, client::app::PdfViewerApp& a) {
  frames_until(h, a, 4000, [&] { return !a.board->pages.channel && !a.board->pages.textures.empty(); });
  client::modals::read_score_in_view(a);
  if (frames_until(h, a, 12000, [&] { return client::modals::score_reading(a) != nullptr; })) return true;
  std::fprintf(stderr, "the score was not read\n");
  return false;
}

inline std::size_t fix_count(client::app::PdfViewerApp& a) { return client::bar_fixer::bar_fix_patches(a)->size(); }

// Sharps, then fingerings, on the page's read heads through the fixer's session, until `count`
// fixes are stored.
inline void make_fixes(client::app::PdfViewerApp& a, const score_reader::notation::PageNotation& page,
                       std::size_t count) {
  namespace nt = score_reader::notation;
  namespace bf = client::bar_fixer;
  // The choices as the card's chips send them: the kind in the lowest byte (accidental 0,
  // fingering 4), its payload in the next.
  const auto sharp = static_cast<std::uint32_t>(shared::score_patch::GlyphType{shared::score_patch::Sharp{}}.index());
  const std::uint32_t choices[] = {0u | (sharp << 8), 4u | (1u << 8), 4u | (2u << 8), 4u | (3u << 8)};
  for (const std::uint32_t choice : choices)
    for (const nt::Measure& m : page.measures) {
      const auto* music = nt::reading_of(m.music);
      if (music == nullptr) continue;
      for (const auto& [x, y] : music->heads) {
        if (fix_count(a) >= count) return;
        if (!bf::bar_fixer_click(a, 0, x, y)) continue;
        bf::bar_fixer_choose(bf::state(a), bf::deps(a), choice);
        (void)bf::bar_fixer_apply(bf::state(a), bf::deps(a));
      }
    }
}

}  // namespace bench_support
