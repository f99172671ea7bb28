#pragma once
// The View menu as a list, in the order the menu bar draws it: its own rows, the rows of the
// pieces the application adds at their places, and a row "<...>" for each submenu drawn there
// ("<score map>", "<score view>", "<recency>", "<fingerings>", "<voice layers>").
#include <string>
#include <vector>

#include "client/src/ui/chrome/view_menu.hpp"

namespace client::ui::chrome::view_menu_testing {

inline std::vector<ViewRow> view_menu(const ViewContext& c) {
  class Listed final : public ViewMenuWalk {
   public:
    explicit Listed(const ViewContext& c) : c_(c) {}
    void rows(const std::vector<ViewRow>& rows) override { add(rows); }
    void piece(ViewPiece p) override {
      switch (p) {
        case ViewPiece::PageView: add(page_view_rows(c_)); break;
        case ViewPiece::ScoreMap: mark("<score map>"); break;
        case ViewPiece::HighlightBar: add(highlight_bar_rows(c_)); break;
        case ViewPiece::ScoreFilters:
          mark("<score view>");
          mark("<recency>");
          add(timeline_rows(c_));
          break;
        case ViewPiece::Fingerings: mark("<fingerings>"); break;
        case ViewPiece::Transposition: add(transposition_rows(c_)); break;
        case ViewPiece::VoiceLayers: mark("<voice layers>"); break;
      }
    }
    std::vector<ViewRow> out;

   private:
    void add(const std::vector<ViewRow>& rows) { out.insert(out.end(), rows.begin(), rows.end()); }
    void mark(std::string label) {
      ViewRow r;
      r.row.label = std::move(label);
      out.push_back(r);
    }
    const ViewContext& c_;
  } listed(c);
  walk_view_menu(c, listed);
  return listed.out;
}

}  // namespace client::ui::chrome::view_menu_testing
