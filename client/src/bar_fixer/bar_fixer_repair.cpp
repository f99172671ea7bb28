// The bar fixer's repair tools in the application: the kept overrides of the signed-in account
// read from the settings, changed and stored again (then synced like any change of them); the
// views of a page the tools show, each kept until the document or the overrides change; the
// page's clicks in the Signs, Fonts and Lines modes; and the score read again whenever the kept
// overrides' text differs from the one its reading was made with.
#include <chrono>

#include <fmt/format.h>

#include "client/src/bar_fixer/bar_fixer.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/document_actions/overrides_sync.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_calls.hpp"

namespace client::bar_fixer {

namespace go = shared::glyph_overrides;

namespace {

bool empty(const go::KeptOverrides& k) {
  return k.glyphs.empty() && k.fonts.empty() && k.systems.empty() && k.unread_glyphs.empty() &&
         k.unread_fonts.empty() && k.unread_systems.empty();
}

// The views' memory, emptied when the document or the kept overrides changed since it was made.
BarFixerState::Views& views(BarFixerState& bf, const Deps& d) {
  BarFixerState::Views& v = bf.views;
  const std::uint64_t of = d->document_generation();
  std::string kept = kept_overrides_json(d);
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

// The PDF's bytes, held for the call.
std::shared_ptr<const std::vector<std::uint8_t>> bytes(const Deps& d) { return d->pdf(); }

void keep(const Deps& d, const go::KeptOverrides& kept) {
  d->keep_overrides(kept);
  d->read_score();  // the reading is keyed by the overrides: it starts again
}

// The settings' two maps of the overrides, changed by `change` and written back; saved when the
// change says it changed something that is kept.
template <class F>
auto with_overrides(const Deps& d, F&& change) {
  history::HistoryManager& h = *d->history();
  history::HistoryConfig& c = h.config;
  document_actions::OverridesSettings s{c.score_overrides, c.score_overrides_sync, 0};
  struct Store {
    history::HistoryManager& h;
    document_actions::OverridesSettings& s;
    ~Store() {
      h.config.score_overrides = std::move(s.score_overrides);
      h.config.score_overrides_sync = std::move(s.score_overrides_sync);
      if (s.saves) h.save();
    }
  } store{h, s};
  return change(s);
}

}  // namespace

std::string kept_overrides_json(const Deps& d) {
  const history::HistoryManager* h = d->history();
  if (!h) return std::string();
  const auto& all = history::score_overrides(*h);
  auto it = all.find(d->account());
  return it == all.end() ? std::string() : it->second;
}

go::KeptOverrides kept_overrides(const Deps& d) { return go::KeptOverrides::from_json(kept_overrides_json(d)); }

void keep_overrides(const Deps& d, const go::KeptOverrides& set) {
  if (!d->history()) return;
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  with_overrides(d, [&](document_actions::OverridesSettings& s) {
    document_actions::keep_overrides(s, d->account(), empty(set) ? std::string() : set.to_json(), now);
  });
}

void set_overrides_json(const Deps& d, const std::string& account, const std::string& text) {
  if (!d->history()) return;
  with_overrides(d, [&](document_actions::OverridesSettings& s) { document_actions::set_overrides_json(s, account, text); });
}

shared::override_sync::LocalOverrides local_overrides_of(const Deps& d, const std::string& account) {
  const history::HistoryManager* h = d->history();
  if (!h) return {};
  return document_actions::local_overrides_of({h->config.score_overrides, h->config.score_overrides_sync, 0}, account);
}

// The service's copy taken: its text stored under the account, then the account's mark at the
// copy's change time and clean.
void adopt_overrides(const Deps& d, const std::string& account, const shared::override_sync::RemoteOverrides& remote) {
  if (!d->history()) return;
  d->set_overrides_json(account, remote.json());
  with_overrides(d, [&](document_actions::OverridesSettings& s) { document_actions::mark_adopted(s, account, remote); });
}

// The plan worked out from the account's set and mark; a copy to take is taken through the
// application's own operation, the other plans only set the mark.
shared::override_sync::SyncPlan apply_remote_overrides(const Deps& d, const std::string& account,
                                                       const shared::override_sync::RemoteOverrides& remote) {
  if (!d->history()) return shared::override_sync::plan_sync(shared::override_sync::LocalOverrides{}, remote);
  const shared::override_sync::SyncPlan plan = shared::override_sync::plan_sync(local_overrides_of(d, account), remote);
  if (plan == shared::override_sync::SyncPlan::Adopt) {
    d->adopt_overrides(account, remote);
    return plan;
  }
  return with_overrides(d, [&](document_actions::OverridesSettings& s) {
    return document_actions::apply_remote_overrides(s, account, remote);
  });
}

// An upload's answer: a newer copy is taken through the application's own operation.
void finish_overrides_save(const Deps& d, const std::string& account,
                           const shared::override_sync::RemoteOverrides& remote) {
  if (!d->history()) return;
  if (remote.changed_at_ms > local_overrides_of(d, account).changed_at_ms) {
    d->adopt_overrides(account, remote);
    return;
  }
  with_overrides(d, [&](document_actions::OverridesSettings& s) {
    document_actions::finish_overrides_save(s, account, remote);
  });
}

std::string score_key(BarFixerState& bf, const Deps& d) {
  BarFixerState::Views& v = views(bf, d);
  if (v.key.empty())
    if (const auto b = bytes(d)) v.key = go::score_key(*b);
  return v.key;
}

void name_glyph(BarFixerState& bf, const Deps& d, std::string_view font, std::uint64_t print, score_reader::pdf::Target target,
                bool this_score_only) {
  go::KeptOverrides kept = d->kept_overrides();
  kept.name_glyph(font, print, target, this_score_only ? std::optional<std::string>(score_key(bf, d)) : std::nullopt);
  keep(d, kept);
}

void edit_systems(BarFixerState& bf, const Deps& d, std::size_t page, score_reader::primitives::SystemEdit edit) {
  const std::string key = score_key(bf, d);
  if (key.empty()) return;
  go::KeptOverrides kept = d->kept_overrides();
  kept.edit_systems(key, page, edit);
  keep(d, kept);
}

bool undo_system_edit(BarFixerState& bf, const Deps& d, std::size_t page) {
  const std::string key = score_key(bf, d);
  go::KeptOverrides kept = d->kept_overrides();
  if (key.empty() || !kept.undo_system(key, page)) return false;
  keep(d, kept);
  return true;
}

std::string mark_font(BarFixerState& bf, const Deps& d, const std::string& font, std::optional<go::FontKind> kind, std::size_t page) {
  go::KeptOverrides kept = d->kept_overrides();
  if (kind)
    kept.mark_font(font, *kind);
  else
    kept.unmark_font(font);
  keep(d, kept);
  const auto& rows = score_fonts_on(bf, d, page);
  const go::ScoreFont* row = nullptr;
  for (const auto& r : rows)
    if (r.name == std::string(score_reader::pdf::without_leading_tag(font))) row = &r;
  if (row && row->note) return *row->note;
  if (kind) return fmt::format("{} is {}: the score is read again.", font, *kind == go::FontKind::Music ? "music" : "text");
  return fmt::format("{} is back to {}. The score is read again.", font,
                     row ? go::auto_label(row->automatic) : std::string("Auto"));
}

const std::vector<go::UnknownGlyph>& unknown_glyphs_on(BarFixerState& bf, const Deps& d, std::size_t page) {
  BarFixerState::Views& v = views(bf, d);
  if (!v.unknown || v.unknown->first != page) {
    const auto b = bytes(d);
    v.unknown.emplace(page, b ? go::unknown_glyphs(*b, page, d->kept_overrides()) : std::vector<go::UnknownGlyph>{});
  }
  return v.unknown->second;
}

const std::map<std::string, std::vector<go::Box>>& font_boxes_on(BarFixerState& bf, const Deps& d, std::size_t page) {
  BarFixerState::Views& v = views(bf, d);
  if (!v.boxes || v.boxes->first != page) {
    const auto b = bytes(d);
    v.boxes.emplace(page, b ? go::font_boxes(*b, page, d->kept_overrides())
                            : std::map<std::string, std::vector<go::Box>>{});
  }
  return v.boxes->second;
}

const std::vector<go::ScoreFont>& score_fonts_on(BarFixerState& bf, const Deps& d, std::size_t page) {
  BarFixerState::Views& v = views(bf, d);
  if (!v.fonts || v.fonts->first != page) {
    const auto b = bytes(d);
    v.fonts.emplace(page, b ? go::score_fonts(*b, page, d->kept_overrides()) : std::vector<go::ScoreFont>{});
  }
  return v.fonts->second;
}

std::vector<go::SystemHandle> system_handles_on(const Deps& d, std::size_t page) {
  const auto pages = d->reading();
  return pages ? go::system_handles(*pages, page) : std::vector<go::SystemHandle>{};
}

void bar_fixer_set_mode(BarFixerState& bf, std::uint8_t mode) {
  bf.mode = mode;
  bf.sign.reset();
  bf.picked_font.reset();
}

void bar_fixer_name_asked(BarFixerState& bf, const Deps& d, score_reader::pdf::Target target) {
  if (!bf.sign) return;
  const go::UnknownGlyph sign = std::move(bf.sign->second);
  bf.sign.reset();
  d->name_glyph(sign, target, !bf.only_this_score);
  d->toast(fmt::format("{} named {}: the score is read again.", sign.font, go::target_label(target)));
}

std::optional<go::UnknownGlyph> unknown_glyph_at(BarFixerState& bf, const Deps& d, std::size_t page, float x, float y) {
  return go::glyph_at(unknown_glyphs_on(bf, d, page), x, y);
}

bool repair_click(BarFixerState& bf, const Deps& d, std::size_t page, float x, float y) {
  switch (bf.mode) {
    case 1: {
      auto g = d->unknown_glyph_at(page, x, y);
      if (g)
        bf.sign.emplace(page, std::move(*g));
      else
        bf.sign.reset();
      return bf.sign.has_value();
    }
    case 2: {
      bf.picked_font = go::font_in(d->font_boxes_on(page), x, y);
      bf.bring_font_into_view = bf.picked_font.has_value();
      return bf.picked_font.has_value();
    }
    case 3: {
      const auto h = go::handle_at(d->system_handles_on(page), x, y);
      if (!h) return false;
      d->edit_systems(page, h->edit());
      return true;
    }
    default: return false;
  }
}

}  // namespace client::bar_fixer
