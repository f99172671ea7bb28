// The score library window's search results and bookmarks: the scores a search finds under
// their heading, then the bookmarks and setlists it finds; and the Bookmarks category, the
// bookmarked scores by title with a row for each bookmark.
#include "client/src/library_window/library_window_hub_draw.hpp"
#include "client/src/library_window/library_window_widgets.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "client/src/archives/forscore_text.hpp"
#include "client/src/bidi/bidi.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/item.hpp"

namespace client::library_window {

namespace {

namespace lib = shared::library;
namespace da = document_actions;
namespace act = document_actions::action;
using library::LibraryCategory;

}  // namespace

// A small label in an accent-washed capsule: what kind of thing a search hit is.
theme::Rect Hub::entity_badge(std::string_view label) {
  const theme::Tokens t = theme::tokens();
  // The height of 18 is the figure callers give to centred() before drawing a badge, so the two
  // must change together. The corner radius of 9 is half of it, which rounds the ends fully, and
  // the extra 14 points of width leave 7 on either side of the text.
  const theme::Response r = theme::allocate_item(0, {theme::measure_text(label, 10.5f).x + 14, 18}, false);
  theme::paint_here({theme::RectShape{r.rect, 9, with_alpha(t.accent, 28), {1, with_alpha(t.accent, 140)}}});
  theme::draw_text_anchored(ImGui::GetWindowDrawList(), r.rect.center(), {0.5f, 0.5f}, label, 10.5f, t.accent);
  l.texts.emplace_back(label);
  return r.rect;
}

void Hub::search_results() {
  const theme::Tokens t = theme::tokens();
  // Shared by both halves below, so the note at the end shows only when neither scores nor other
  // hits turned up.
  bool found = false;
  if (ui.search_scope == lib::SearchScope::All || ui.search_scope == lib::SearchScope::Scores) {
    const auto scores = ui.view_cache.listed(m, ui);  // a copy: a click may change the filter
    if (!scores.empty()) {
      found = true;
      entity_badge("Score");
      ImGui::SameLine(0, 8);
      const std::string matching = fmt::format("{} matching", scores.size());
      theme::label({matching, 11, t.text_muted});
      l.texts.push_back(matching);
      // ImGui adds its item spacing before and after this spacer. With a spacing of 4 the gap is 4
      // + 4 + 4 = 12, which is 8 points on top of the ordinary spacing.
      ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y});
      score_rows(scores);
      ImGui::Dummy({0, 12 - ImGui::GetStyle().ItemSpacing.y});
    } else {
      // score_rows is not called on this path, so the ids of listed scores are emptied here
      // instead of keeping what they held.
      l.listed.clear();
    }
  }
  if (ui.search_scope != lib::SearchScope::Scores) {
    const auto hits = ui.view_cache.hits(m, ui);
    // One counter numbers bookmarks and setlists alike. The buttons of these rows repeat the same
    // label, and the pushed number is what keeps their ids apart.
    int row = 0;
    for (const auto& hit : hits) {
      if (const auto* b = std::get_if<lib::BookmarkHit>(&hit)) {
        found = true;
        ImGui::PushID(row++);
        // A score the library does not hold gives a null record and so an empty title. The pointer
        // handed to bookmark_row is still not null, so the row keeps its search form.
        const lib::ScoreRecord* s = m.score(b->score_id);
        const std::string in = s ? s->title : std::string();
        bookmark_row(b->start_page, b->score_id, b->bookmark_id, &in, b->title);
        ImGui::PopID();
      } else if (const auto* list = std::get_if<lib::SetlistHit>(&hit)) {
        found = true;
        ImGui::PushID(row++);
        setlist_hit(*list);
        ImGui::PopID();
      }
    }
  }
  if (!found) empty_note("Nothing matches. Try fewer words, or search All instead of one kind.");
}

// One row, 27 points high: badge, name, total time if known, and a button at the right end that
// leads to the setlist in its category.
void Hub::setlist_hit(const lib::SetlistHit& hit) {
  const theme::Tokens t = theme::tokens();
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  const float top = ImGui::GetCursorScreenPos().y;
  // An item of no width but the full row height comes first, so the line is 27 points high even
  // where its pieces are lower.
  ImGui::Dummy({0, 27});
  ImGui::SameLine(0, 0);
  // Measures from the row's top and not from the current cursor, so the shifts of successive
  // pieces do not add up. An 18-point badge starts (27 - 18) / 2 = 4.5 points below the top.
  auto centred = [&](float height) {
    ImGui::SetCursorScreenPos({ImGui::GetCursorScreenPos().x, top + (27 - height) / 2});
  };
  centred(18);
  entity_badge(fmt::format("Setlist \u00b7 {} {}", hit.item_count, hit.item_count == 1 ? "piece" : "pieces"));
  ImGui::SameLine(0, 8);
  centred(theme::measure_text(hit.name, 13).y);
  theme::label({bidi::bidi_reshape(hit.name), 13, t.text, theme::serif_font(13).family});
  l.texts.push_back(hit.name);
  if (hit.total_seconds != 0) {
    ImGui::SameLine(0, 8);
    const std::string time = archives::format_duration(hit.total_seconds);
    centred(theme::measure_text(time, 11).y);
    theme::label({time, 11, t.text_muted});
    l.texts.push_back(time);
  }
  ImGui::SameLine(0, 8);
  const float width = theme::measure_text("Open Setlist", 12).x + 24;
  // Right-aligned, but never further left than the pieces already drawn. With the right edge at
  // 600 and a button 100 wide it starts at 500; a name that ends later pushes it along instead of
  // being covered.
  ImGui::SetCursorScreenPos({std::max(right - width, ImGui::GetCursorScreenPos().x), top});
  const theme::Response open = theme::secondary_compact("Open Setlist");
  l.open_setlists.emplace_back(hit.setlist_id, open.rect);
  if (open.clicked) {
    ui.filter.search_text.clear();
    ui.set_category(m, LibraryCategory::Setlists);
    // Written after set_category, so whatever that call does to the selection, this setlist is the
    // one left chosen.
    ui.selected_setlist = hit.setlist_id;
  }
}

// A null score_title selects the form without badge and score name. start_page counts from zero:
// page 0 reads "p. 1" in the labels, while the action carries the 0 unchanged.
void Hub::bookmark_row(std::uint64_t start_page, const std::string& score_id, const std::string& bookmark_id,
                       const std::string* score_title, const std::string& title) {
  const theme::Tokens t = theme::tokens();
  const float top = ImGui::GetCursorScreenPos().y;
  auto centred = [&](float height) {
    ImGui::SetCursorScreenPos({ImGui::GetCursorScreenPos().x, top + (27 - height) / 2});
  };
  theme::Response jump = theme::primary_small("Jump to \u2197");
  jump.fancy_tooltip(fmt::format("Open at page {}", start_page + 1));
  if (jump.clicked) da::set_action(action, act::OpenAtPage{score_id, start_page});
  l.bookmarks.emplace_back(bookmark_id, jump.rect);
  if (score_title) {
    ImGui::SameLine(0, 8);
    centred(18);
    entity_badge(fmt::format("Bookmark \u00b7 p. {}", start_page + 1));
  }
  ImGui::SameLine(0, 8);
  centred(theme::measure_text(title, 13).y);
  theme::label({bidi::bidi_reshape(title), 13, t.text, theme::serif_font(13).family});
  l.texts.push_back(title);
  ImGui::SameLine(0, 8);
  if (score_title) {
    const std::string in = fmt::format("in {}", *score_title);
    centred(theme::measure_text(in, 11).y);
    theme::label({bidi::bidi_reshape(in), 11, t.text_muted});
    l.texts.push_back(in);
  } else {
    const std::string page = fmt::format("p. {}", start_page + 1);
    centred(20);
    theme::count_badge_tinted(page, t.text_muted);
    l.texts.push_back(page);
  }
  // The last piece may be lower than the row, so the next row is held to start at least 27 points
  // below this one's top.
  ImGui::SetCursorScreenPos({ImGui::GetCursorScreenPos().x, std::max(ImGui::GetCursorScreenPos().y, top + 27)});
}

void Hub::bookmarks() {
  const theme::Tokens t = theme::tokens();
  const auto scores = library::bookmarked_scores(m);
  if (scores.empty()) {
    empty_note("No bookmarks yet. Open a score's Info to name its movements and pieces.");
    return;
  }
  for (const lib::ScoreRecord* s : scores) {
    ImGui::PushID(s->id.c_str());
    theme::label({bidi::bidi_reshape(s->title), 14, t.text, theme::serif_font(14).family});
    l.texts.push_back(s->title);
    for (std::size_t i = 0; i < s->bookmarks.size(); ++i) {
      // The index is pushed inside the score's id, so the first bookmarks of two scores still have
      // different ids.
      ImGui::PushID(static_cast<int>(i));
      bookmark_row(s->bookmarks[i].start_page, s->id, s->bookmarks[i].id, nullptr, s->bookmarks[i].title);
      ImGui::PopID();
    }
    ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y});
    ImGui::PopID();
  }
}

}  // namespace client::library_window
