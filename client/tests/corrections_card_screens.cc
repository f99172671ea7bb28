// The bar fixer's card on a bar in doubt, a sharp tried on its picked note and one fix stored,
// drawn in a real window under a virtual X screen once in each of the five themes, read back from
// the framebuffer and compared with the pictures kept in fixtures/corrections_card_screens (made
// by this program with CORRECTIONS_CARD_SCREENS_WRITE=1). A picture matches when at most 0.01 %
// of its pixels differ by more than 24 in a channel.
//
// Run without a display it starts itself again under xvfb-run; without xvfb-run it fails.
#include <vector>

#include "client/tests/theme_pictures.hpp"

#include "client/src/corrections/card.hpp"
#include "imgui.h"

namespace sp = shared::score_patch;
using client::theme::AppTheme;

namespace {

constexpr int kWidth = 760, kHeight = 900;
const theme_pictures::Program kProgram{"corrections_card_screens", "CORRECTIONS_CARD_SCREENS_WRITE", kWidth, kHeight};

using theme_pictures::Picture;

client::corrections::CardView card_view() {
  client::corrections::CardView v;
  v.bar_number = 12;
  v.page = 2;
  v.doubt_reason = "does not fill its bar";
  sp::ScorePatch fix;
  fix.patch_id = "patch-1";
  fix.bar_number = 12;
  fix.operation = sp::ReplaceAccidental{};
  fix.glyph_type = sp::Flat{};
  v.fixes = {fix};
  v.compare_label = "Compare with the print";
  v.same_issue_label = "Also fix 3 bars with the same issue";
  v.rect = client::theme::Rect{{40, 60}, {200, 140}};
  v.scan_status = 0;
  v.pick_kind = 1;
  v.picked_head = true;
  v.in_hand = true;
  v.current_sign = 0;
  v.note_name = "F\u266F4";
  v.length_name = "quarter";
  v.length_place = std::pair<std::uint8_t, bool>{2, false};  // a quarter on the dial
  v.pitch_text = "F#4";
  v.position_secs = 1.5f;
  v.length_secs = 3.0f;
  v.context_before = true;
  return v;
}

struct ScreensApp : theme_pictures::ThemesApp {
  client::corrections::CardView view = card_view();
  explicit ScreensApp(std::vector<Picture>* p) : ThemesApp(p) {}

  void draw(AppTheme) override {
    ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
    (void)client::corrections::render_card(view);
  }
};

}  // namespace

int main(int argc, char** argv) {
  return theme_pictures::screens_main<ScreensApp>(argc, argv, kProgram,
                                                  "client/tests/fixtures/corrections_card_screens");
}
