/*
 * Copies the jumps, repeat signs and endings of a page onto the bars of each part, and marks each
 * part's last bar. A sign counts for a bar when its staff is in the bar's system, so parts printed
 * on other staves of that system get it too. Bars are walked in order, because the text of an open
 * ending is carried from one bar to the next.
 */
#include "score_reader/src/assembly/run.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <variant>

namespace score_reader::assembly::stages {

using notation::Measure;
using notation::MeasureMusic;
using notation::PageNotation;

// Which jumps the form of a page shows over a bar.
void form_signs(Run& run) {
  for (std::size_t k = 0; k < run.parts.size(); ++k) {
    auto& bars = run.parts[k].bars;
    // Text of the ending still running from the bar before, so that an ending over three bars sets
    // ending_start only on the first.
    std::optional<std::string> open_ending;
    for (std::size_t j = 0; j < bars.size(); ++j) {
      musicxml::PartBar& b = bars[j];
      b.final_bar = j + 1 == bars.size();
      const At& a = run.at(k, j);
      const PageNotation& page = run.pages[a.page];
      const Measure& m = *a.measure;
      auto staves = run.staves_of_system(a);
      auto in_system = [&](uint64_t s) { return std::find(staves.begin(), staves.end(), s) != staves.end(); };
      for (const auto& jm : page.form.jumps) {
        if (!in_system(jm.staff)) continue;
        float mid = (jm.x0 + jm.x1) * 0.5f;
        // The right edge is excluded, so a jump centred on a barline shared by two bars goes to
        // the later bar, not to both.
        if (mid < m.x0 || mid >= m.x1) continue;
        using musicxml::Jump;
        using musicxml::JumpUntil;
        auto until = [](notation::Until u) {
          return u == notation::Until::Fine   ? JumpUntil::Fine
                 : u == notation::Until::Coda ? JumpUntil::Coda
                                              : JumpUntil::None;
        };
        std::visit(
            [&](const auto& v) {
              using T = std::decay_t<decltype(v)>;
              if constexpr (std::is_same_v<T, notation::Segno>)
                b.jumps.push_back({Jump::Segno, JumpUntil::None});
              else if constexpr (std::is_same_v<T, notation::Coda>)
                b.jumps.push_back({Jump::Coda, JumpUntil::None});
              else if constexpr (std::is_same_v<T, notation::ToCoda>)
                b.jumps.push_back({Jump::ToCoda, JumpUntil::None});
              else if constexpr (std::is_same_v<T, notation::Fine>)
                b.jumps.push_back({Jump::Fine, JumpUntil::None});
              else if constexpr (std::is_same_v<T, notation::DaCapo>)
                b.jumps.push_back({Jump::DaCapo, until(v.until)});
              else
                b.jumps.push_back({Jump::DalSegno, until(v.until)});
            },
            jm.jump);
      }
      for (const auto& r : page.form.repeats) {
        if (!in_system(r.staff)) continue;
        if (r.start && std::fabs(r.x - m.x0) < 0.01f) b.repeat_start = true;
        if (r.end && std::fabs(r.x - m.x1) < 0.01f) b.repeat_end = true;
      }
      for (const auto& v : page.form.voltas) {
        // The ending must cover more than half the bar's width; one that merely reaches a little
        // into the next bar doesn't count there.
        if (!in_system(v.staff) || !(std::fmin(v.x1, m.x1) - std::fmax(v.x0, m.x0) > 0.5f * (m.x1 - m.x0))) continue;
        std::string text;
        for (uint8_t p : v.passes) {
          b.endings_read.push_back(std::to_string(p));
          text += (text.empty() ? "" : ", ") + std::to_string(p);
        }
        if (open_ending != text) {
          b.ending_start = text;
          open_ending = text;
        }
        if (v.x1 <= m.x1 + 0.01f) {
          // The second value is true only for an ending neither closed nor at a repeat's end, so
          // the repeats above have to be read first.
          b.ending_stop = musicxml::EndingStop{text, !(v.closed || b.repeat_end)};
          open_ending.reset();
        }
        break;
      }
      // A bar under no ending clears the carried text, so a later ending with the same numbers
      // starts anew.
      if (b.endings_read.empty()) open_ending.reset();
    }
  }
}

}  // namespace score_reader::assembly::stages
