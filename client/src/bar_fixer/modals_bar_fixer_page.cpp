// The bar fixer on a page, apart from the dialogs' file: it is the one part of the dialogs that
// needs the page layers' types. The stored fixes painted on every page, the dots of the bars
// carrying them, and while the fixer has a bar its bands, doubt marks, pick and tried edit.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <string>

#include <imgui.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "client/src/audio/score_player.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/bar_fixer/modals_bar_fixer.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/corrections/stored_fixes.hpp"
#include "client/src/modal_router/results.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/theme/tokens.hpp"
#include "score_reader/src/musicxml/session.hpp"

namespace client::bar_fixer {

namespace sb = shared::bar_fixer;
namespace sr = score_reader::notation;
namespace ov = canvas::overlays;

namespace {

bool music_font() {
  const theme::FontSet* fonts = theme::current_fonts();
  return fonts != nullptr && fonts->smufl != nullptr;
}

// The read-only host with the stored fixes as the page painting read them from the document in
// its frame: the fixes in force are gathered from those, never from a list kept across frames.
class PaintedFixes final : public sb::FixerHost {
 public:
  PaintedFixes(sb::FixerHost& view, std::vector<shared::score_patch::ScorePatch> stored)
      : view_(view), stored_(std::move(stored)) {}
  std::optional<sb::ScorePages> score() override { return view_.score(); }
  std::shared_ptr<const std::vector<std::uint8_t>> pdf() override { return view_.pdf(); }
  std::vector<shared::score_patch::ScorePatch> patches() override { return stored_; }
  void write(const std::vector<std::string>&, const std::vector<shared::score_patch::ScorePatch>&) override {}
  bool document_step(bool) override { return false; }
  std::string new_id() override { return view_.new_id(); }
  sb::Word word() override { return view_.word(); }
  void set_word(bool, const std::vector<std::string>&, bool) override {}
  void picked(bool) override {}

 private:
  sb::FixerHost& view_;
  std::vector<shared::score_patch::ScorePatch> stored_;
};

// sRGB to linear light and back, one channel of 0..255.
float to_linear(float c) {
  c /= 255;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
std::uint8_t to_srgb(float l) {
  const float c = l <= 0.0031308f ? 12.92f * l : 1.055f * std::pow(l, 1 / 2.4f) - 0.055f;
  return static_cast<std::uint8_t>(std::clamp(std::lround(c * 255), 0L, 255L));
}

}  // namespace

theme::Color32 context_tint(theme::Color32 muted) {
  const auto ch = [](std::uint8_t c) { return to_srgb(to_linear(c) * 0.18f); };
  return {ch(muted.r), ch(muted.g), ch(muted.b), static_cast<std::uint8_t>(std::lround(muted.a * 0.18f))};
}

theme::Color32 fix_mark_color(theme::Color32 accent) { return theme::at_opacity(accent, 0.55f); }

std::optional<ov::FixesPage> bar_fix_page(BarFixerState& bf, const BarFixerPageInputs& in, std::uint16_t page,
                                          const platform::crdt::Doc& doc) {
  std::vector<shared::score_patch::ScorePatch> stored = corrections::stored_fixes(doc);
  std::erase_if(stored, [page](const shared::score_patch::ScorePatch& p) { return p.page_index != page; });
  if (stored.empty()) return std::nullopt;
  PaintedFixes host(*in.view, std::move(stored));
  const sb::Session& s = bf.session;
  ov::FixesPage out;
  // While the bar is shown as printed its fixes and its dot are left off, so that the printed bar
  // shows through.
  for (auto& p : s.fixes_in_force(host))
    if (!(s.target && s.original && p.bar_number == s.target->number)) out.patches.push_back(std::move(p));
  if (out.patches.empty()) return std::nullopt;
  out.music_font = music_font();
  out.mark_color = fix_mark_color(theme::tokens_for(in.theme).accent);
  const auto& pages = in.reading;
  out.marks = ov::bar_fix_marks(out.patches, [&](const shared::score_patch::ScorePatch& p) -> std::optional<float> {
    if (!pages || !p.measure_index || p.page_index >= pages->size()) return std::nullopt;
    const auto& measures = (*pages)[p.page_index].measures;
    if (*p.measure_index >= measures.size()) return std::nullopt;
    return measures[*p.measure_index].x1;
  });
  return out;
}

// The repair tools' marks on a page: the signs the reader could not name in the Signs mode, the
// picked font's boxes (else the hovered one's) in the Fonts mode, the handles between staves in
// the Lines mode.
std::optional<ov::BarFixerPage> repair_page(BarFixerState& bf, const BarFixerPageInputs& in, std::uint16_t page) {
  const theme::Tokens tokens = theme::tokens_for(in.theme);
  ov::BarFixerPage out;
  out.accent = tokens.accent;
  out.border = tokens.border;
  out.red = tokens.danger;
  out.green = tokens.success;
  if (bf.mode == 1) {
    for (const auto& g : in.reads->unknown_glyphs(page)) out.unknown_signs.push_back(g.box);
    if (bf.sign && bf.sign->first == page) out.sign = bf.sign->second.box;
  } else if (bf.mode == 2) {
    const auto& boxes = in.reads->font_boxes(page);
    // The picked font stays shown while the pointer runs over the card's other rows.
    const std::optional<std::string>& font = bf.picked_font ? bf.picked_font : bf.hovered_font;
    if (font)
      if (auto it = boxes.find(*font); it != boxes.end()) out.font_boxes = it->second;
  } else {
    for (const auto& h : in.reads->system_handles(page))
      out.handles.push_back(ov::BarFixerPage::Handle{h.y, h.left, h.right, h.join});
  }
  return out;
}

// The bar fixer's working view of a page while its session has a bar: the bar's band and the
// bands of the bars played with it, the page's bars in doubt, what is picked and what is tried.
std::optional<ov::BarFixerPage> bar_fixer_page(BarFixerState& bf, const BarFixerPageInputs& in, std::uint16_t page) {
  if (in.tool != tools::ToolType::BarFixer) return std::nullopt;
  const auto& pages = in.reading;
  if (bf.mode != 0) return repair_page(bf, in, page);
  const sb::Session& session = bf.session;
  if (!pages || !session.target || page >= pages->size() || session.read.pages != pages) return std::nullopt;
  const sr::PageNotation& notation = (*pages)[page];
  const theme::Tokens tokens = theme::tokens_for(in.theme);
  ov::BarFixerPage out;
  out.original = session.original;
  out.accent = tokens.accent;
  out.border = tokens.border;
  out.context_tint = context_tint(tokens.text_muted);
  out.music_font = music_font();
  // The band of a bar on this page: its first measure here across, its staves here with 0.6 of a
  // staff's height above and below.
  const auto bar_band = [&](std::size_t number) -> std::optional<std::array<float, 4>> {
    std::optional<std::array<float, 4>> b;
    for (const auto& ref : session.read.bars.locate(number)) {
      if (ref.page != page || ref.measure >= notation.measures.size()) continue;
      const sr::Measure& m = notation.measures[ref.measure];
      if (m.staff >= notation.staves.size()) continue;
      const sr::Staff& st = notation.staves[m.staff];
      const float margin = 0.6f * (st.bottom - st.top);
      if (!b)
        b = std::array<float, 4>{m.x0, st.top - margin, m.x1, st.bottom + margin};
      else
        b = std::array<float, 4>{(*b)[0], std::min((*b)[1], st.top - margin), (*b)[2], std::max((*b)[3], st.bottom + margin)};
    }
    return b;
  };
  const auto [first, last] = session.context_range();
  for (std::size_t n = first; n <= last; ++n) {
    const auto b = bar_band(n);
    if (!b) continue;
    out.bands.push_back({*b, n != session.target->number});
  }
  // The page's bars in doubt among those played: the unreadable ones nobody confirmed (the
  // session's own bar not while it is shown as printed).
  const auto bar_fixer_doubts = [&] {
    std::vector<ov::FixerDoubt> doubts;
    const std::string hash = in.reads->reading_hash();
    const std::string owner = in.reads->owner();
    const std::set<std::string>& confirmed = *in.confirmed;
    for (std::size_t n = first; n <= last; ++n) {
      if (session.original && n == session.target->number) continue;
      for (const auto& ref : session.read.bars.locate(n)) {
        if (ref.page != page || ref.measure >= notation.measures.size()) continue;
        const sr::Measure& m = notation.measures[ref.measure];
        const auto* err = std::get_if<sr::Err>(&m.music);
        if (err == nullptr || m.staff >= notation.staves.size()) continue;
        if (auto key = sb::confirmed_key(*pages, owner, hash, ref.page, ref.measure); key && confirmed.contains(*key))
          continue;
        const sr::Staff& st = notation.staves[m.staff];
        doubts.push_back(ov::FixerDoubt{{m.x0, st.top, m.x1, st.bottom},
                                        n,
                                        std::string(modal_router::reading_failure_name(static_cast<int>(err->reason))),
                                        m.partial.has_value()});
      }
    }
    return doubts;
  };
  out.doubts = bar_fixer_doubts();
  if (session.pick.kind != 2 && session.pick.page == page) out.pick = session.pick.rect;
  // The fix being tried, then the tries kept for the bar's other notes (picked before this one
  // and applied with it), each with its companions: all the bar's work shows until it is applied.
  if (session.in_hand && session.in_hand->page_index == page) out.tried.push_back(*session.in_hand);
  for (const auto& p : session.in_hand_others)
    if (p.page_index == page) out.tried.push_back(p);
  for (const auto& k : session.kept) {
    if (k.patch.page_index == page) out.tried.push_back(k.patch);
    for (const auto& p : k.others)
      if (p.page_index == page) out.tried.push_back(p);
  }
  // The playback's dial, on the page of the note sounding now.
  if (bf.player && bf.playing && !bf.player->is_paused() && !bf.player->is_finished()) {
    const auto frames = bf.playing->dial_frames(bf.tempo, in.note_format);
    const float t = bf.player->elapsed_secs();
    for (std::size_t i = 0; i < frames.size() && i < bf.playing->trail.size(); ++i) {
      const auto& k = frames[i];
      if (t < k.t_secs || t >= k.end_secs) continue;
      if (bf.playing->trail[i].page == page)
        out.dial = ::client::tools::audition::DialRecord{fmt::format("{}", fmt::join(k.names, " ")), k.x, k.y, k.y_top, k.y_bottom, k.band_top, k.band_bottom};
      break;
    }
  }
  out.now_s = ImGui::GetCurrentContext() ? ImGui::GetTime() : 0.0;
  return out;
}

}  // namespace client::bar_fixer
