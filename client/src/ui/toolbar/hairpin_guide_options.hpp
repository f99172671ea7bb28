// The hairpin guide's options row: the armed kind, dash, colour, weight and aperture, and the
// hairpin it restyles.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "client/src/history/history.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/ui/toolbar/basic_rows.hpp"
#include "client/src/ui/toolbar/mark_guard.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"

namespace client::ui::toolbar {

struct HairpinArmed {
  shared::hairpin_guide::HairpinKind kind = shared::hairpin_guide::HairpinKind::Crescendo;
  bool dashed = false;
  Rgba color{58, 58, 60, 255};
  float width = 1.5f;
  float aperture = 12.0f;
};
struct HairpinRowResult {
  std::optional<shared::hairpin_guide::HairpinKind> kind_picked;
  bool changed = false;
};
// Edits dashed, colour, width and aperture in place; `shown_kind` is the given hairpin's kind,
// else the armed one.
HairpinRowResult show_hairpin_row(ui::toolbar::Row& row, HairpinArmed& armed,
                                  shared::hairpin_guide::HairpinKind shown_kind);

struct HairpinTarget {
  std::optional<shared::hairpin_guide::HairpinGuideData> selected;      // read back from the document
  std::optional<shared::hairpin_guide::HairpinGuideData> last_placed;  // the hairpin placed last
};
// Applies the row's result; forgets the last placed hairpin on a kind pick. Returns whether the
// document changed.
bool apply_hairpin_result(HairpinArmed& armed, const HairpinRowResult& r, HairpinTarget& target,
                          std::optional<tools::SelectedItem>& last_placed, history::HistoryManager& history,
                          const MarkGuard& guard,
                          const std::function<void(const shared::hairpin_guide::HairpinGuideData&)>& write);

}  // namespace client::ui::toolbar
