// The bar fixer's repair tools in the application: the kept overrides of the signed-in account
// read from the settings, changed and stored again (then synced like any change of them); the
// views of a page the tools show, each kept until the document or the overrides change; the
// page's clicks in the Signs, Fonts and Lines modes; and the score read again whenever the kept
// overrides' text differs from the one its reading was made with.
#include <chrono>

#include <fmt/format.h>

#include "client/src/app/app.hpp"
#include "client/src/app/bar_fixer.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/document_generation.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/document_actions/overrides_sync.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"

namespace client::bar_fixer {

using app::PdfViewerApp;

namespace go = shared::glyph_overrides;

namespace {

// True when none of the six kinds of override is held; keep() then stores an empty text instead of
// JSON. A further kind added to KeptOverrides must be tested here too, or overrides of that kind
// alone would be stored as nothing.
bool empty(const go::KeptOverrides& k) {
  return k.glyphs.empty() && k.fonts.empty() && k.systems.empty() && k.unread_glyphs.empty() &&
         k.unread_fonts.empty() && k.unread_systems.empty();
}

// The views' memory, emptied when the document or the kept overrides changed since it was made.
BarFixerState::Views& views(PdfViewerApp& app) {
  BarFixerState::Views& v = state(app).views;
  const std::uint64_t of = app::documents::generation(app);
  std::string kept = kept_overrides_json(app);
  // A changed override text alone drops the page views but not the score's key, which is made from
  // the document's bytes: after a font is marked, of is equal, kept differs, and the key is
  // carried over the reset. With another document the key goes too.
  if (v.of != of || v.kept != kept) {
    const bool same_document = v.of == of;
    std::string key = same_document ? std::move(v.key) : std::string();
    v = BarFixerState::Views{};
    v.of = of;
    v.kept = std::move(kept);
    v.key = std::move(key);
  }
  return v;
}

const std::vector<std::uint8_t>* bytes(const PdfViewerApp& app) {
  return app.document && app.document->pdf_bytes ? &*app.document->pdf_bytes : nullptr;
}

void keep(PdfViewerApp& app, const go::KeptOverrides& kept) {
  history::HistoryConfig& c = app.history->config;
  document_actions::OverridesSettings s{c.score_overrides, c.score_overrides_sync, 0};
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  document_actions::keep_overrides(s, confirming_account(app), empty(kept) ? std::string() : kept.to_json(), now);
  // The new text has to be back in the config before the reading restarts, since the kept
  // overrides are read from there.
  c.score_overrides = std::move(s.score_overrides);
  c.score_overrides_sync = std::move(s.score_overrides_sync);
  app.history->save();
  modals::read_score_in_view(app);  // the reading is keyed by the overrides: it starts again
}

}  // namespace

std::string kept_overrides_json(const PdfViewerApp& app) {
  const auto& all = history::score_overrides(*app.history);
  auto it = all.find(confirming_account(app));
  return it == all.end() ? std::string() : it->second;
}

go::KeptOverrides kept_overrides(const PdfViewerApp& app) { return go::KeptOverrides::from_json(kept_overrides_json(app)); }

std::string score_key(PdfViewerApp& app) {
  BarFixerState::Views& v = views(app);
  // An empty key means both not yet made and no document bytes, so it is tried again at the next
  // call; edit_systems and undo_system_edit test for it before they touch the overrides.
  if (v.key.empty())
    if (const auto* b = bytes(app)) v.key = go::score_key(*b);
  return v.key;
}

void name_glyph(PdfViewerApp& app, std::string_view font, std::uint64_t print, score_reader::pdf::Target target,
                bool this_score_only) {
  go::KeptOverrides kept = kept_overrides(app);
  go::name_glyph(kept, font, print, target, this_score_only ? std::optional<std::string>(score_key(app)) : std::nullopt);
  keep(app, kept);
}

void edit_systems(PdfViewerApp& app, std::size_t page, score_reader::primitives::SystemEdit edit) {
  const std::string key = score_key(app);
  if (key.empty()) return;
  go::KeptOverrides kept = kept_overrides(app);
  go::edit_systems(kept, key, page, edit);
  keep(app, kept);
}

bool undo_system_edit(PdfViewerApp& app, std::size_t page) {
  const std::string key = score_key(app);
  go::KeptOverrides kept = kept_overrides(app);
  // Nothing is saved and the score is not read again unless an edit was really taken back.
  if (key.empty() || !go::undo_system(kept, key, page)) return false;
  keep(app, kept);
  return true;
}

std::string mark_font(PdfViewerApp& app, const std::string& font, std::optional<go::FontKind> kind, std::size_t page) {
  go::KeptOverrides kept = kept_overrides(app);
  if (kind)
    go::mark_font(kept, font, *kind);
  else
    go::unmark_font(kept, font);
  keep(app, kept);
  // keep() has stored the new text, so if the mark changed it, this call finds the views stale and
  // builds the rows anew. row points into that list, which stays put until views() empties it or
  // another page is asked for.
  const auto& rows = score_fonts_on(app, page);
  const go::ScoreFont* row = nullptr;
  for (const auto& r : rows)
    if (r.name == std::string(score_reader::pdf::without_leading_tag(font))) row = &r;
  // A note on the row takes the place of the usual message, whether the font was marked or set
  // back.
  if (row && row->note) return *row->note;
  if (kind) return fmt::format("{} is {}: the score is read again.", font, *kind == go::FontKind::Music ? "music" : "text");
  return fmt::format("{} is back to {}. The score is read again.", font,
                     row ? go::auto_label(row->automatic) : std::string("Auto"));
}

const std::vector<go::UnknownGlyph>& unknown_glyphs_on(PdfViewerApp& app, std::size_t page) {
  BarFixerState::Views& v = views(app);
  // One page is remembered at a time: asking for page 4 after page 3 replaces the list, and
  // references to the earlier one end there. An empty list is remembered as well, so a page
  // without unknown glyphs isn't searched again on the next call.
  if (!v.unknown || v.unknown->first != page) {
    const auto* b = bytes(app);
    v.unknown.emplace(page, b ? go::unknown_glyphs(*b, page, kept_overrides(app)) : std::vector<go::UnknownGlyph>{});
  }
  return v.unknown->second;
}

const std::map<std::string, std::vector<go::Box>>& font_boxes_on(PdfViewerApp& app, std::size_t page) {
  BarFixerState::Views& v = views(app);
  if (!v.boxes || v.boxes->first != page) {
    const auto* b = bytes(app);
    v.boxes.emplace(page, b ? go::font_boxes(*b, page, kept_overrides(app))
                            : std::map<std::string, std::vector<go::Box>>{});
  }
  return v.boxes->second;
}

const std::vector<go::ScoreFont>& score_fonts_on(PdfViewerApp& app, std::size_t page) {
  BarFixerState::Views& v = views(app);
  if (!v.fonts || v.fonts->first != page) {
    const auto* b = bytes(app);
    v.fonts.emplace(page, b ? go::score_fonts(*b, page, kept_overrides(app)) : std::vector<go::ScoreFont>{});
  }
  return v.fonts->second;
}

// Taken from the score's reading instead of the views' memory, so no handles are offered until
// there is a reading.
std::vector<go::SystemHandle> system_handles_on(const PdfViewerApp& app, std::size_t page) {
  const auto pages = modals::score_reading(app);
  return pages ? go::system_handles(*pages, page) : std::vector<go::SystemHandle>{};
}

void set_mode(BarFixerState& bf, std::uint8_t mode) {
  bf.mode = mode;
  // A sign or font picked in one mode is dropped, so it can't be named or marked from another.
  bf.sign.reset();
  bf.picked_font.reset();
}

void name_asked(PdfViewerApp& app, score_reader::pdf::Target target) {
  BarFixerState& bf = state(app);
  if (!bf.sign) return;
  // Moved out before the reset because the naming and the toast still need it; clearing it first
  // also means a second ask finds nothing to name.
  const go::UnknownGlyph sign = std::move(bf.sign->second);
  bf.sign.reset();
  name_glyph(app, sign.font, sign.print, target, bf.only_this_score);
  show_toast(*app.board, fmt::format("{} named {}: the score is read again.", sign.font, go::target_label(target)));
}

bool repair_click(PdfViewerApp& app, std::size_t page, float x, float y) {
  BarFixerState& bf = state(app);
  switch (bf.mode) {
    case 1: {
      // A miss clears the sign picked before and answers false, so the click isn't taken as a hit.
      auto g = go::glyph_at(unknown_glyphs_on(app, page), x, y);
      if (g)
        bf.sign.emplace(page, std::move(*g));
      else
        bf.sign.reset();
      return bf.sign.has_value();
    }
    case 2: {
      bf.picked_font = go::font_in(font_boxes_on(app, page), x, y);
      bf.bring_font_into_view = bf.picked_font.has_value();
      return bf.picked_font.has_value();
    }
    case 3: {
      // A handle acts at once, with no pick held in the state: its edit is stored and the score
      // read again within this click.
      const auto h = go::handle_at(system_handles_on(app, page), x, y);
      if (!h) return false;
      edit_systems(app, page, h->edit());
      return true;
    }
    default: return false;
  }
}

}  // namespace client::bar_fixer
