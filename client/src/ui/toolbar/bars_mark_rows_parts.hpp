#pragma once
// What the options bar's mark rows share (bars_mark_rows.cpp, chords_options.cpp,
// bars_violin_rows.cpp and bars_piano_rows.cpp): the mark in hand, its stored record, and the
// record rewritten through the mark guard; only those files include it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/src/ui/toolbar/bars_views.hpp"
#include "client/src/ui/toolbar/bars_mark_rows.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/history/history.hpp"
#include "client/src/ui/toolbar/options_bar.hpp"
#include "client/src/ui/toolbar/mark_guard.hpp"
#include "client/src/tools/record_io.hpp"

namespace client::ui::toolbar {
struct StampValues;
}

namespace client::ui::toolbar {

// The record of `kind` stored under `id` in the annotation document; none without a document or
// such a record.
template <class Kind>
std::optional<typename Kind::Record> stored_record(const Deps& d, const Kind& kind, const std::string& id) {
  if (!(*d.doc)) return std::nullopt;
  return tools::stored_record(*(*d.doc), kind, id);
}

class MarkRowEdits {
 public:
  MarkRowEdits(const Deps& d, const ui::toolbar::MarkGuard& guard)
      : d_(d), tools_(board_tools(d)), guard_(guard) {}

 protected:
  const ui::toolbar::MarkGuard& guard() const { return guard_; }

  void save() { d_->history()->save(); }
  InstrumentTools& instruments() { return *tools_.instruments; }

  // The id of the mark in hand of a kind: the selection the row is shown for, else the tool's
  // last placed mark when it is of that kind.
  std::optional<std::string> in_hand(const std::optional<std::string>& selected, tools::SelKind kind,
                                     const std::optional<std::string>& own_last = std::nullopt) {
    if (selected) return selected;
    if (own_last) return own_last;
    const auto& last = instruments().last_placed;
    if (last && last->kind() == kind) return last->id();
    return std::nullopt;
  }

  template <class Kind>
  std::optional<typename Kind::Record> stored(const Kind& kind, const std::optional<std::string>& id) {
    if (!id) return std::nullopt;
    return stored_record(d_, kind, *id);
  }

  // Writes the changed record in place of the stored one through the guard; true when written.
  template <class Kind, class Change, class Write>
  bool rewrite(const Kind& kind, const std::optional<std::string>& id, Change&& change, Write&& write) {
    using R = typename Kind::Record;
    const std::optional<R> before = stored(kind, id);
    if (!before) return false;
    R after = *before;
    change(after);
    return ui::toolbar::rewrite_mark<R>(guard(), *before, after, std::function<void(const R&)>(write));
  }
  template <class Kind, class Change>
  bool rewrite_plain(const Kind& kind, const std::optional<std::string>& id, Change&& change) {
    auto& doc = *(*d_.doc);
    return rewrite(kind, id, change, [&](const typename Kind::Record& r) {
      if (auto txn = doc.transact_mut()) {
        tools::write_record(*txn, *tools_.written, kind, r.id, r);
        txn->commit();
      }
    });
  }

  // The stamps' one armed colour and size, and the stamp in hand restyled.
  bool stamp_style(const ui::toolbar::StampValues& picked, const std::optional<tools::SelectedItem>& hand);
  bool restyle_stamp(const tools::SelectedItem& item, tools::Rgba color, float size);
  // The application's members of these names, which call the functions of bars_mark_rows.hpp:
  // the tool's stamp colour and size given to the piano stamp, the piano mark or the violin stamp
  // in hand.
  void apply_piano_stamp_style(ui::toolbar::BarContext& ctx) { d_->apply_piano_stamp_style(ctx); }
  void apply_piano_mark_style(ui::toolbar::BarContext& ctx) { d_->apply_piano_mark_style(ctx); }
  void apply_violin_stamp_style(ui::toolbar::BarContext& ctx) { d_->apply_violin_stamp_style(ctx); }
  std::optional<tools::SelectedItem> item(tools::SelKind kind, const std::optional<std::string>& id) {
    if (!id) return std::nullopt;
    return tools::selection_of(kind, *id);
  }

  const Deps& d_;
  BoardTools& tools_;
  const ui::toolbar::MarkGuard& guard_;
};


}  // namespace client::ui::toolbar
