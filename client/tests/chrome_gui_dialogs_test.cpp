#include <gtest/gtest.h>

#include "platform/src/shell/layers.hpp"
#include <algorithm>

#include "imgui.h"

#include "client/src/theme/style.hpp"
#include "client/src/ui/chrome/gui.hpp"
#include "client/src/chrome_frame/chrome_frame.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/ui/blank_modal.hpp"
#include "client/src/ui/crop_modal.hpp"
#include "client/src/ui/export_dialog.hpp"
#include "client/src/ui/musicxml_export_dialog.hpp"
#include "client/src/theme/controls.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::ui::chrome {
namespace {

using namespace ::client::ui::crop_modal;
using namespace ::client::ui::blank_modal;
using namespace ::client::ui::export_dialog;
using namespace ::client::ui::musicxml_export_dialog;

using theme::testing::Harness;

ImVec2 centre(Rect r) { return {r.center().x, r.center().y}; }

}  // namespace
}  // namespace client::ui::chrome

#include "imgui_internal.h"

namespace client::ui::chrome {
namespace {

TEST(ChromeGui, PageDialogsDrawAndCancelOnEscape) {
  Harness h;
  BlankModalState blank;
  blank.page_count = 3;
  CropModalState crop;
  crop.crop = DocumentCrop{0.1f, 0.1f, 0.9f, 0.9f, 90};
  std::optional<BlankChoice> b;
  std::optional<CropChoice> c;
  auto blank_frame = [&] { b = ui::blank_modal::render(blank, AppTheme::SonataGold); };
  auto crop_frame = [&] { c = ui::crop_modal::render(crop, {std::nullopt, 4}); };
  for (int i = 0; i < 3; ++i) h.frame(blank_frame);
  EXPECT_FALSE(b);  // an idle frame chooses nothing
  ImGuiWindow* w = ImGui::FindWindowByName("blank_modal");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Active || w->WasActive);
  bool blank_cancelled = false;
  h.tap(ImGuiKey_Escape, [&] {
    blank_frame();
    blank_cancelled |= b && std::holds_alternative<ui::blank_modal::Cancel>(*b);
  });
  EXPECT_TRUE(blank_cancelled);
  for (int i = 0; i < 3; ++i) h.frame(crop_frame);
  EXPECT_FALSE(c);
  EXPECT_NE(ImGui::FindWindowByName("crop_modal"), nullptr);
  bool cancelled = false;
  h.tap(ImGuiKey_Escape, [&] {
    crop_frame();
    cancelled |= c && std::holds_alternative<ui::crop_modal::Cancel>(*c);
  });
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(crop.crop, (DocumentCrop{0.1f, 0.1f, 0.9f, 0.9f, 90}));  // nothing changed by cancelling
}

// The crop preview shows the page's own picture, and in a low window (800 by 600 points, the
// window's first size) the preview is made lower so that "Apply to All Pages" stays on screen.
TEST(ChromeGui, TheCropPreviewShowsThePageAndTheDialogFitsALowWindow) {
  Harness h(AppTheme::SonataGold, {800, 600});
  CropModalState crop;
  crop.crop = DocumentCrop{0.1f, 0.1f, 0.9f, 0.9f, 0};
  const CropPageInfo page{theme::Vec2{612, 792}, 3, 77};
  for (int i = 0; i < 3; ++i) h.frame([&] { (void)ui::crop_modal::render(crop, page); });
  const ImGuiWindow* w = ImGui::FindWindowByName("crop_modal");
  ASSERT_NE(w, nullptr);
  EXPECT_GE(w->Pos.y, 0.0f);
  EXPECT_LE(w->Pos.y + w->Size.y, 600.0f);
  bool textured = false;
  for (const ImDrawCmd& cmd : w->DrawList->CmdBuffer) textured |= cmd.TextureId == reinterpret_cast<ImTextureID>(77);
  EXPECT_TRUE(textured) << "the page's picture is drawn in the preview";
}

// The page dialogs' neutral chip skin in each theme: fill, caption and outline.
struct NeutralSkin {
  AppTheme theme;
  theme::Color32 fill, caption, outline;
};
const NeutralSkin kNeutralSkins[] = {
    {AppTheme::DarkRosewood, theme::rgb(0x14, 0x11, 0x10), theme::rgb(0xF2, 0xDD, 0xB8), theme::rgb(0x5A, 0x4A, 0x38)},
    {AppTheme::IvoryWhite, theme::rgb(0xFF, 0xFF, 0xFF), theme::rgb(0x12, 0x12, 0x14), theme::rgb(0xD2, 0xD2, 0xD7)},
    {AppTheme::SonataGold, theme::rgb(0xFA, 0xF5, 0xED), theme::rgb(0x1C, 0x15, 0x0D), theme::rgb(0xD8, 0xC8, 0xB0)},
    {AppTheme::Spruce, theme::rgb(0xEA, 0xDB, 0xC0), theme::rgb(0x1C, 0x15, 0x0D), theme::rgb(0xC8, 0xB6, 0x9A)},
    {AppTheme::Nocturn, theme::rgb(0xF8, 0xFB, 0xFF), theme::rgb(0x0E, 0x1A, 0x2A), theme::rgb(0xCC, 0xDA, 0xEA)},
};

// The title and every chip caption are in the palette's text colour, and the chips wear the
// neutral skin, in each theme: the Cancel chip at the foot of the dialog carries its caption,
// fill and outline; the muted colour is left to the instruction and the readout.
TEST(ChromeGui, TheCropDialogsTitleAndChipsUseTheTextColourAndTheNeutralSkin) {
  for (const NeutralSkin& c : kNeutralSkins) {
    SCOPED_TRACE(static_cast<int>(c.theme));
    Harness h(c.theme, {1500, 950});
    CropModalState crop;
    crop.crop = DocumentCrop{0.1f, 0.1f, 0.9f, 0.9f, 0};
    for (int i = 0; i < 3; ++i) h.frame([&] { (void)ui::crop_modal::render(crop, {std::nullopt, 3}); });
    const ImGuiWindow* w = ImGui::FindWindowByName("crop_modal");
    ASSERT_NE(w, nullptr);
    const ImVec2 top_min = w->Pos, top_max{w->Pos.x + w->Size.x, w->Pos.y + 60};
    EXPECT_GT(theme::testing::vertices_in(c.caption, top_min, top_max), 0) << "the title";
    // The foot: the Cancel chip and the primary button, below the last rule.
    const ImVec2 foot_min{w->Pos.x, w->Pos.y + w->Size.y - 90}, foot_max{w->Pos.x + w->Size.x / 2 + 160, w->Pos.y + w->Size.y};
    EXPECT_GT(theme::testing::vertices_in(c.caption, foot_min, foot_max), 0) << "Cancel's caption";
    EXPECT_GT(theme::testing::vertices_in(c.fill, foot_min, foot_max), 0) << "Cancel's fill";
    EXPECT_GT(theme::testing::vertices_in(c.outline, foot_min, foot_max), 0) << "Cancel's outline";
    EXPECT_EQ(theme::testing::vertices_in(theme::tokens_for(c.theme).text_muted, foot_min, foot_max), 0)
        << "no muted caption at the foot";
  }
}

// The blank-page dialog's content is 460 points wide inside the modal frame's margins, so that
// the six swatches stand on one line; its chips wear the neutral skin in every theme (the
// selected "WHERE" chip keeps the selected look), and its two fields hold their 15-point text
// with 7 and 6 points above and below, the count field in the middle of the chips' row.
TEST(ChromeGui, TheBlankDialogsContentChipsAndFieldsTakeTheirSizesAndTheNeutralSkin) {
  for (const NeutralSkin& c : kNeutralSkins) {
    SCOPED_TRACE(static_cast<int>(c.theme));
    Harness h(c.theme, {1500, 950});
    BlankModalState blank;
    blank.page_count = 3;  // both steppers enabled
    blank.placement = BlankPlacement::After;
    BlankLayout at;
    for (int i = 0; i < 3; ++i) h.frame([&] { (void)ui::blank_modal::render(blank, c.theme, &at); });
    const ImGuiWindow* w = ImGui::FindWindowByName("blank_modal");
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->ContentRegionRect.GetWidth(), 460.0f);
    ASSERT_EQ(at.swatches.size(), 6u);
    for (const Rect& sw : at.swatches) EXPECT_EQ(sw.min.y, at.swatches.front().min.y) << "one line of swatches";
    EXPECT_FLOAT_EQ(at.count_field.height(), 15 + 2 * 7);
    EXPECT_FLOAT_EQ(at.hex_field.height(), 15 + 2 * 6);
    EXPECT_FLOAT_EQ(at.count_field.center().y, at.minus.center().y);
    EXPECT_FLOAT_EQ(at.plus.min.y, at.minus.min.y);
    const theme::Color32 muted = theme::tokens_for(c.theme).text_muted;
    for (const Rect* chip : {&at.minus, &at.plus, &at.prepend, &at.cancel}) {
      const ImVec2 min{chip->min.x - 2, chip->min.y - 2}, max{chip->max.x + 2, chip->max.y + 2};
      EXPECT_GT(theme::testing::vertices_in(c.caption, min, max), 0) << "the caption";
      EXPECT_GT(theme::testing::vertices_in(c.fill, min, max), 0) << "the fill";
      EXPECT_GT(theme::testing::vertices_in(c.outline, min, max), 0) << "the outline";
      EXPECT_EQ(theme::testing::vertices_in(muted, min, max), 0) << "no muted caption";
    }
    const theme::Tokens tk = theme::tokens_for(c.theme);
    EXPECT_GT(
        theme::testing::vertices_in(tk.accent, {at.append.min.x, at.append.min.y}, {at.append.max.x, at.append.max.y}),
        0)
        << "the selected placement keeps the selected look";
  }
}

// Each swatch's name is centred on a point 7 points above the bottom of its 68 by 50 point cell,
// so that it stands clear below the 34-point colour block: the name's painted letters are
// centred there and none of them reaches into the block.
TEST(ChromeGui, TheBlankDialogsSwatchNamesAreCentredSevenPointsAboveTheCellsBottom) {
  Harness h(AppTheme::SonataGold, {1500, 950});
  BlankModalState blank;
  blank.placement = BlankPlacement::NewScore;
  blank.custom = true;  // no swatch selected: every name is grey, no block outlined in gold
  BlankLayout at;
  for (int i = 0; i < 3; ++i) h.frame([&] { (void)ui::blank_modal::render(blank, AppTheme::SonataGold, &at); });
  ASSERT_EQ(at.swatches.size(), 6u);
  ASSERT_EQ(at.swatch_labels.size(), 6u);
  const ImU32 grey = theme::to_toolkit(theme::rgb(0x96, 0x8E, 0x84));
  for (std::size_t i = 0; i < at.swatches.size(); ++i) {
    SCOPED_TRACE(kBlankSwatchRow[i].label);
    const Rect cell = at.swatches[i];
    EXPECT_FLOAT_EQ(cell.width(), 68);
    EXPECT_FLOAT_EQ(cell.height(), 50);
    EXPECT_FLOAT_EQ(at.swatch_labels[i].center().y, cell.max.y - 7);
    EXPECT_FLOAT_EQ(at.swatch_labels[i].center().x, cell.center().x);
    // The name's letters: vertices of the name's colour inside the cell below its top edge.
    const ImU32 want = grey;
    float top = cell.max.y, bottom = cell.min.y;
    int letters = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
        if (v.col == want && v.pos.x > cell.min.x + 3 && v.pos.x < cell.max.x - 3 && v.pos.y > cell.min.y + 3 &&
            v.pos.y < cell.max.y) {
          top = std::min(top, v.pos.y);
          bottom = std::max(bottom, v.pos.y);
          ++letters;
        }
    ASSERT_GT(letters, 0) << "the name is painted in its cell";
    EXPECT_GE(top, cell.min.y + 34) << "a letter reaches into the colour block";
    EXPECT_NEAR((top + bottom) / 2, cell.max.y - 7, 2.0f) << "the letters are centred 7 points above the bottom";
  }
}

// An edge follows the pointer only while the pointer's position is known: a drag whose pointer
// leaves the window (the toolkit then has no position) leaves the edge where it was.
TEST(ChromeGui, ACropEdgeStaysPutWhileThePointerIsAway) {
  Harness h(AppTheme::SonataGold, {1500, 950});
  CropModalState crop;
  crop.crop = DocumentCrop{0.2f, 0.1f, 0.9f, 0.9f, 0};
  const CropPageInfo page{theme::Vec2{612, 792}, 1, 0};
  const auto frame = [&] { (void)ui::crop_modal::render(crop, page); };
  for (int i = 0; i < 3; ++i) h.frame(frame);
  // The left edge's strip is found by walking from the dialog's left side along a line across
  // the crop's middle until the pointer shows the horizontal resize cursor.
  const ImGuiWindow* w = ImGui::FindWindowByName("crop_modal");
  ASSERT_NE(w, nullptr);
  std::optional<ImVec2> grip;
  for (float y = w->Pos.y; y < w->Pos.y + w->Size.y && !grip; y += 40)
    for (float x = w->Pos.x; x < w->Pos.x + w->Size.x / 2 && !grip; x += 2) {
      h.move({x, y});
      h.frame(frame);
      if (ImGui::GetMouseCursor() == ImGuiMouseCursor_ResizeEW) grip = ImVec2{x + 8, y};
    }
  ASSERT_TRUE(grip) << "the left edge's strip shows the horizontal resize cursor";
  h.move(*grip);
  h.press(true);
  h.frame(frame);
  h.move({grip->x + 30, grip->y});
  h.frame(frame);
  const float dragged = crop.crop.left;
  EXPECT_GT(dragged, 0.2f) << "the edge follows a known pointer";
  h.move({-FLT_MAX, -FLT_MAX});
  h.frame(frame);
  h.frame(frame);
  EXPECT_FLOAT_EQ(crop.crop.left, dragged);
  h.press(false);
  h.frame(frame);
}

// The dialog's content is 480 points wide inside the modal frame's margins, and the preview (white
// while the page has no picture) sits in the middle of that content, upright or turned.
TEST(ChromeGui, TheCropDialogsContentIs480WideWithThePreviewInItsMiddle) {
  struct Case {
    uint16_t turn;
    float width;  // the preview's width: 380 high for an upright letter page, 420 wide turned
  };
  for (const Case& c : {Case{0, 612.0f * 380 / 792}, Case{90, 420}}) {
    SCOPED_TRACE(c.turn);
    Harness h(AppTheme::SonataGold, {1500, 950});
    CropModalState crop;
    crop.crop = DocumentCrop{0, 0, 1, 1, c.turn};
    for (int i = 0; i < 3; ++i) h.frame([&] { (void)ui::crop_modal::render(crop, {theme::Vec2{612, 792}, 2}); });
    const ImGuiWindow* w = ImGui::FindWindowByName("crop_modal");
    ASSERT_NE(w, nullptr);
    const theme::WindowFrame frame = theme::modal_frame_for(AppTheme::SonataGold);
    EXPECT_FLOAT_EQ(w->Size.x - frame.margin_left - frame.margin_right, 480);
    float left = FLT_MAX, right = -FLT_MAX;
    // (above the foot, whose primary button has a white caption)
    for (const ImDrawVert& v : w->DrawList->VtxBuffer)
      if (v.col == IM_COL32_WHITE && v.pos.y < w->Pos.y + w->Size.y - 120) left = std::min(left, v.pos.x), right = std::max(right, v.pos.x);
    ASSERT_LT(left, right) << "the white preview is drawn";
    EXPECT_NEAR(right - left, c.width, 0.5f);
    EXPECT_NEAR((left + right) / 2, w->Pos.x + frame.margin_left + 240, 0.5f) << "centred in the content";
  }
}

}  // namespace
}  // namespace client::ui::chrome


namespace client::ui::chrome {
namespace {

TEST(ChromeGui, ExportDialogsIdleFramesChangeNothingEscapeCancels) {
  Harness h;
  auto pdf = *open_pdf_export(1, 2);
  std::optional<PdfExportChoice> pc;
  for (int i = 0; i < 3; ++i) h.frame([&] { pc = ui::export_dialog::render(pdf); });
  EXPECT_FALSE(pc);
  ImGuiWindow* dialog = ImGui::FindWindowByName("export_dialog");
  ASSERT_NE(dialog, nullptr);
  // Its content is 400 points wide inside the modal frame's margins.
  const theme::WindowFrame frame = theme::modal_frame_for(AppTheme::SonataGold);
  EXPECT_FLOAT_EQ(dialog->Size.x - frame.margin_left - frame.margin_right, 400);
  bool pdf_cancel = false;
  h.tap(ImGuiKey_Escape, [&] {
    pc = ui::export_dialog::render(pdf);
    pdf_cancel |= pc == PdfExportChoice::Cancel;
  });
  EXPECT_TRUE(pdf_cancel);

  MusicXmlExportDialogState st;
  st.view.offers_split = true;
  st.view.movement_names = {"I", "II"};
  st.view.left_out = {{12, 2, "two beats short"}};
  int refreshes = 0;
  auto refresh = [&](const DialogRequest&) {
    ++refreshes;
    return st.view;
  };
  std::optional<MusicXmlExportChoice> mc;
  for (int i = 0; i < 3; ++i) h.frame([&] { mc = ui::musicxml_export_dialog::render(st, refresh); });
  EXPECT_FALSE(mc);
  EXPECT_EQ(refreshes, 0);  // nothing changed, nothing recomputed
  EXPECT_EQ(st.request.format, ExportFormat::Mxl);
  bool xml_cancel = false;
  h.tap(ImGuiKey_Escape, [&] {
    mc = ui::musicxml_export_dialog::render(st, refresh);
    xml_cancel |= mc && std::holds_alternative<ui::musicxml_export_dialog::Cancel>(*mc);
  });
  EXPECT_TRUE(xml_cancel);
}

// The three chip rows of the score export dialog, clicked: a chip of another value stores it and
// the view is computed again from the request; a click on the chip already chosen changes
// nothing and computes nothing.
TEST(ChromeGui, TheScoreExportDialogsChipsStoreAnotherValueAndRefreshOnlyThen) {
  Harness h({}, {1280, 1000});
  MusicXmlExportDialogState st;
  int refreshes = 0;
  auto refresh = [&](const DialogRequest&) {
    ++refreshes;
    return st.view;
  };
  MusicXmlLayout layout;
  auto draw = [&] { (void)ui::musicxml_export_dialog::render(st, refresh, &layout); };
  for (int i = 0; i < 3; ++i) h.frame(draw);
  // Format, source and short-bar mode: 3, 2 and 3 chips, in the rows' order.
  ASSERT_EQ(layout.chips.size(), 8u);
  struct Case {
    std::size_t chip;
    ExportFormat format;
    std::uint8_t source, mode;
    int refreshes;
  };
  const Case cases[] = {
      {2, ExportFormat::Midi, 0, 0, 1},      // "Standard MIDI (.mid)"
      {2, ExportFormat::Midi, 0, 0, 1},      // the same chip again
      {1, ExportFormat::MusicXml, 0, 0, 2},  // "MusicXML (.musicxml)"
      {4, ExportFormat::MusicXml, 1, 0, 3},  // "Raw Engine"
      {3, ExportFormat::MusicXml, 0, 0, 4},  // "With Manual Edits"
      {7, ExportFormat::MusicXml, 0, 2, 5},  // "I Feel Lucky"
      {6, ExportFormat::MusicXml, 0, 1, 6},  // "Flag and Annotate"
      {5, ExportFormat::MusicXml, 0, 0, 7},  // "Strict Reject"
      {5, ExportFormat::MusicXml, 0, 0, 7},  // already chosen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    ASSERT_EQ(layout.chips.size(), 8u);
    const theme::Vec2 at = layout.chips[c.chip].center();
    h.click(ImVec2(at.x, at.y), draw);
    EXPECT_EQ(st.request.format, c.format);
    EXPECT_EQ(st.request.source, c.source);
    EXPECT_EQ(st.request.mode, c.mode);
    EXPECT_EQ(refreshes, c.refreshes);
  }
}

// A long reason in the list of bars left out wraps inside the dialog instead of running past
// its edge.
TEST(ChromeGui, ALeftOutBarsReasonWrapsInsideTheDialog) {
  Harness h;
  MusicXmlExportDialogState st;
  st.view.left_out = {{12, 2,
                       "its notes do not fill the bar's time: two beats are missing before the repeat sign, and the "
                       "second ending could not be matched with the first",
                       "Bar 12, page 2"}};
  auto refresh = [&](const DialogRequest&) { return st.view; };
  // The list opens as the user's click on its heading would open it.
  const auto open_list = [] {
    for (ImGuiWindow* w : GImGui->Windows) w->StateStorage.SetInt(ImHashStr("###musicxml_left_out", 0, w->ID), 1);
  };
  for (int i = 0; i < 4; ++i) {
    h.frame([&] { (void)ui::musicxml_export_dialog::render(st, refresh); });
    open_list();
  }
  ImGuiWindow* list = nullptr;
  for (ImGuiWindow* w : GImGui->Windows)
    if (std::string_view(w->Name).find("/musicxml_left_out_") != std::string_view::npos) list = w;
  ASSERT_NE(list, nullptr) << "the list of bars left out is open";
  EXPECT_LE(list->ContentSize.x, list->Size.x) << "the row is no wider than the list";
}

// The horizontal extent of the vertices drawn in one colour inside a box; {0, 0} when none is.
std::pair<float, float> span_of(theme::Color32 c, ImVec2 min, ImVec2 max) {
  const ImU32 want = theme::to_toolkit(c);
  float lo = 1e9f, hi = -1e9f;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
      if (v.col == want && v.pos.x >= min.x && v.pos.y >= min.y && v.pos.x < max.x && v.pos.y < max.y) {
        lo = std::min(lo, v.pos.x);
        hi = std::max(hi, v.pos.x);
      }
  return lo > hi ? std::pair{0.0f, 0.0f} : std::pair{lo, hi};
}

// The export dialog's looks by theme: the precision rail filled in the accent up to the handle,
// the percentage in the accent edge in DarkRosewood and the accent elsewhere, and a scanned
// score's notice inside a red-edged panel as wide as the content.
TEST(ChromeGui, TheScoreExportDialogsSliderPercentageAndNoticeTakeTheirColours) {
  for (theme::AppTheme t : {theme::AppTheme::DarkRosewood, theme::AppTheme::SonataGold}) {
    SCOPED_TRACE(std::string(theme::app_theme_name(t)));
    const theme::Tokens tk = theme::tokens_for(t);
    Harness h(t, {1280, 1600});
    MusicXmlExportDialogState st;
    st.view.precision_applies = true;
    st.request.precision_percent = 100;
    auto refresh = [&](const DialogRequest&) { return st.view; };
    MusicXmlLayout layout;
    auto draw = [&] {
      for (int i = 0; i < 4; ++i) h.frame([&] { (void)ui::musicxml_export_dialog::render(st, refresh, &layout); });
      return ImGui::FindWindowByName("musicxml_export_dialog");
    };
    ImGuiWindow* dialog = draw();
    ASSERT_NE(dialog, nullptr);
    const ImVec2 lo = dialog->Pos, hi{dialog->Pos.x + dialog->Size.x, dialog->Pos.y + dialog->Size.y};
    auto filled = [&] {
      const auto [from, to] = span_of(tk.accent, {layout.precision.min.x, layout.precision.min.y},
                                      {layout.precision.max.x + 1, layout.precision.max.y + 1});
      return to - from;
    };
    EXPECT_LE(layout.precision.width(), 376);
    EXPECT_GT(layout.precision.width(), 300);
    EXPECT_GT(filled(), 300) << "at 100% the rail is filled nearly to its right end";
    st.request.precision_percent = 80;
    draw();
    EXPECT_LT(filled(), 10) << "at 80% hardly at all";
    const theme::Color32 percent = t == theme::AppTheme::DarkRosewood ? tk.accent_bright : tk.accent;
    const int with_label = theme::testing::vertices_in(percent, lo, hi);
    st.view.precision_applies = false;  // "I Feel Lucky": the percentage goes
    draw();
    EXPECT_GT(with_label - theme::testing::vertices_in(percent, lo, hi), 8) << "the percentage's letters";
    // The disabled slider's filled part fades as the toolkit fades the rest of it.
    st.request.precision_percent = 100;
    draw();
    const float k = ImGui::GetStyle().DisabledAlpha;
    const theme::Color32 faded{theme::round_channel(tk.accent.r * k), theme::round_channel(tk.accent.g * k),
                               theme::round_channel(tk.accent.b * k), theme::round_channel(tk.accent.a * k)};
    const auto [faded_from, faded_to] = span_of(faded, {layout.precision.min.x, layout.precision.min.y},
                                                {layout.precision.max.x + 1, layout.precision.max.y + 1});
    EXPECT_GT(faded_to - faded_from, 300) << "the disabled rail filled in the faded accent";

    st.view = {};
    st.view.scanned = true;
    dialog = draw();
    const ImVec2 lo2 = dialog->Pos, hi2{dialog->Pos.x + dialog->Size.x, dialog->Pos.y + dialog->Size.y};
    const auto [edge_from, edge_to] = span_of(tk.danger, lo2, hi2);
    EXPECT_GT(edge_to - edge_from, 380) << "the notice's red edge spans the content";
    EXPECT_GT(theme::testing::vertices_in(tk.field, lo2, hi2), 0) << "on the rail's fill";
  }
}

// The score export dialog's content is 440 points wide inside the modal frame's margins, and the
// precision slider 376 of them, in every theme's frame.
TEST(ChromeGui, TheScoreExportDialogsContentIs440PointsWideAndItsSlider376) {
  for (theme::AppTheme t : {theme::AppTheme::DarkRosewood, theme::AppTheme::SonataGold}) {
    SCOPED_TRACE(std::string(theme::app_theme_name(t)));
    Harness h(t, {1280, 1600});
    MusicXmlExportDialogState st;
    st.view.precision_applies = true;
    st.view.summary = "At 95% precision: 57 of 57 bars exported (100.0%)";
    auto refresh = [&](const DialogRequest&) { return st.view; };
    MusicXmlLayout layout;
    for (int i = 0; i < 4; ++i) h.frame([&] { (void)ui::musicxml_export_dialog::render(st, refresh, &layout); });
    ImGuiWindow* dialog = ImGui::FindWindowByName("musicxml_export_dialog");
    ASSERT_NE(dialog, nullptr);
    const theme::WindowFrame frame = theme::modal_frame_for(t);
    EXPECT_NEAR(dialog->Size.x - frame.margin_left - frame.margin_right, 440, 0.5) << "the content's width";
    EXPECT_NEAR(layout.precision.width(), 376, 0.5);
    // The buttons end at the content's right edge.
    EXPECT_NEAR(layout.export_button.max.x, dialog->Pos.x + frame.margin_left + 440, 0.5);
  }
}

// The heading of the list of bars left out reads in every theme: the dialog's secondary text on a
// field's fill, at rest and under the pointer, and the dialog draws it so.
TEST(ChromeGui, TheHeadingOfTheBarsLeftOutReadsInEveryTheme) {
  for (theme::AppTheme t : {theme::AppTheme::DarkRosewood, theme::AppTheme::IvoryWhite, theme::AppTheme::SonataGold,
                            theme::AppTheme::Spruce, theme::AppTheme::Nocturn}) {
    SCOPED_TRACE(std::string(theme::app_theme_name(t)));
    const ListHeadingColours c = list_heading_colours(theme::tokens_for(t));
    EXPECT_EQ(c.text, theme::tokens_for(t).text) << "the heading's letters in the secondary text colour";
    EXPECT_GE(theme::contrast_ratio(c.text, c.fill), 4.5);
    EXPECT_GE(theme::contrast_ratio(c.text, c.hovered), 4.5);

    Harness h(t, {1280, 1600});  // tall enough that the dialog's body shows the heading unscrolled
    MusicXmlExportDialogState st;
    st.view.left_out = {{12, 2, "two beats short", "Bar 12, page 2"}};
    auto refresh = [&](const DialogRequest&) { return st.view; };
    auto drawn_in = [&](theme::Color32 colour) {
      for (int i = 0; i < 4; ++i) h.frame([&] { (void)ui::musicxml_export_dialog::render(st, refresh); });
      ImGuiWindow* body = nullptr;
      for (ImGuiWindow* w : GImGui->Windows)
        if (std::string_view(w->Name).find("/musicxml_body_") != std::string_view::npos) body = w;
      if (!body) return -1;
      return theme::testing::vertices_in(colour, body->Pos,
                                         ImVec2(body->Pos.x + body->Size.x, body->Pos.y + body->Size.y));
    };
    const int fill = drawn_in(c.fill), text = drawn_in(c.text);
    st.view.left_out.clear();
    EXPECT_GT(fill - drawn_in(c.fill), 0) << "the heading's fill";
    EXPECT_GT(text - drawn_in(c.text), 40) << "the heading's letters";
  }
}

}  // namespace
}  // namespace client::ui::chrome

namespace client::ui::chrome {
namespace {

// The notation toolbar of a fresh bar at (100, 60) with the Pen in hand, its report applied every
// frame as the board applies it.
struct ToolbarAt {
  ImGuiContext* gui = ImGui::GetCurrentContext();
  NotationToolbarItems items;
  NotationToolbarState state;
  CurrentTool tool = std::string("Pen");
  std::optional<std::array<float, 2>> stored;
  void draw() {
    begin_frame(gui);
    const NotationRowReport r =
        show_notation_toolbar(gui, items, state, {100, 60}, ImGui::GetTime(), AppTheme::SonataGold);
    apply_report(state, items, tool, r, {100, 60}, false, stored);
  }
};

TEST(ChromeGui, NotationToolbarArmsRemovesAndCloses) {
  Harness h;
  ToolbarAt bar;
  auto& gui = bar.gui;
  auto& items = bar.items;
  const auto& state = bar.state;
  const auto& tool = bar.tool;
  bool dialog_open = false;
  auto body = [&] {
    bar.draw();
    // A dialog's backdrop over the whole window, drawn after the toolbar as the dialogs are.
    if (dialog_open) {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
      ImGui::Begin("backdrop", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      ImGui::End();
    }
  };
  for (int i = 0; i < 3; ++i) h.frame(body);
  ASSERT_TRUE(rect_of(gui, "notation_toolbar"));
  const auto sharp = rect_of(gui, "notation_toolbar:item:Sharp");
  ASSERT_TRUE(sharp);
  ASSERT_TRUE(rect_of(gui, "notation_toolbar:add"));
  h.click(centre(*sharp), body);
  EXPECT_EQ(tool, "NotationStamp");
  EXPECT_EQ(state.armed, NotationSymbol::Sharp);
  h.click(centre(*sharp), body);
  EXPECT_EQ(tool, "Pen");  // the armed mark again gives the tool back

  // Under a dialog's backdrop the badge is neither drawn nor clicked.
  dialog_open = true;
  for (int i = 0; i < 20; ++i) h.frame(body);
  EXPECT_FALSE(rect_of(gui, "notation_toolbar:remove:Sharp"));
  h.click({sharp->max.x - 3.5f, sharp->min.y + 3.5f}, body);  // where the badge sits
  EXPECT_TRUE(items.contains(NotationSymbol::Sharp));
  dialog_open = false;
  for (int i = 0; i < 3; ++i) h.frame(body);

  h.move(centre(*sharp));
  h.frame(body);
  const auto badge = rect_of(gui, "notation_toolbar:remove:Sharp");
  ASSERT_TRUE(badge);
  h.click(centre(*badge), body);
  EXPECT_FALSE(items.contains(NotationSymbol::Sharp));
  EXPECT_EQ(items.encode(), "Staccato,Natural,Flat");
  EXPECT_EQ(tool, "Pen");  // armed by the click and given back as the mark went

  h.frame(body);
  h.click(centre(*rect_of(gui, "notation_toolbar:close")), body);
  EXPECT_FALSE(state.shown);
}

// The picker's count and its group titles are in the toolkit's small text style (12 points):
// their ink is as wide as the same words painted alone at that size.
TEST(ChromeGui, ThePickersCountAndGroupTitlesAreInTheSmallTextStyle) {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  NotationToolbarItems items;  // the four marks of a fresh bar
  ImGui::GetIO().DisplaySize = {1400, 1400};
  auto body = [&] {
    begin_frame(gui);
    (void)show_notation_picker(gui, items, {100, 60}, 440, AppTheme::SonataGold);
  };
  for (int i = 0; i < 3; ++i) h.frame(body);
  const ImU32 muted = theme::to_toolkit(theme::tokens_for(AppTheme::SonataGold).text_muted);
  std::vector<ImVec2> ink;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
      if (v.col == muted) ink.push_back(v.pos);
  ASSERT_FALSE(ink.empty());
  // The rows of muted ink, top down: the count's, then the first group's title ("Articulations").
  std::sort(ink.begin(), ink.end(), [](ImVec2 a, ImVec2 b) { return a.y < b.y; });
  // A line of text holds its glyphs' quads within one line height of its highest ink.
  std::vector<std::pair<float, float>> rows;  // (left, right) of each line of ink
  float line_top = ink.front().y;
  float left = 1e9f, right = -1e9f;
  for (const ImVec2 p : ink) {
    if (p.y > line_top + 15) {
      rows.emplace_back(left, right);
      line_top = p.y;
      left = 1e9f, right = -1e9f;
    }
    left = std::min(left, p.x), right = std::max(right, p.x);
  }
  rows.emplace_back(left, right);
  ASSERT_GE(rows.size(), 2u);
  auto alone_width = [](const std::string& text, float size) {
    ImDrawList alone(ImGui::GetDrawListSharedData());
    alone._ResetForNewFrame();
    alone.PushClipRectFullScreen();
    theme::paint(&alone, theme::TextShape{{0, 0}, {0, 0}, text, size, theme::Family::Proportional, theme::kBlack});
    float lo = 1e9f, hi = -1e9f;
    for (const ImDrawVert& v : alone.VtxBuffer) lo = std::min(lo, v.pos.x), hi = std::max(hi, v.pos.x);
    return hi - lo;
  };
  struct Case {
    std::size_t row;
    std::string text;
  } cases[] = {{0, "4 of 9"}, {1, "Articulations"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const float got = rows[c.row].second - rows[c.row].first;
    EXPECT_NEAR(got, alone_width(c.text, 12), 0.75f);
    EXPECT_GT(std::abs(got - alone_width(c.text, 11)), 1.5f);
  }
}

// A mark's remove badge: the pointer over the badge shows it even where it stands out of the mark
// (beyond the 3 points that show it from the mark); it answers a click, not a press that turns into
// a drag; its hover card waits for the pointer to rest and stands under the badge.
TEST(ChromeGui, TheRemoveBadgeShowsUnderThePointerAnswersAClickAndItsCardWaitsBelowIt) {
  Harness h;
  ToolbarAt bar;
  auto& gui = bar.gui;
  auto& items = bar.items;
  const auto& tool = bar.tool;
  auto body = [&] {
    bar.draw();
  };
  for (int i = 0; i < 3; ++i) h.frame(body);
  const auto sharp = rect_of(gui, "notation_toolbar:item:Sharp");
  ASSERT_TRUE(sharp);

  // A press on the badge dragged away is a drag of the mark, not a removal.
  h.move(centre(*sharp));
  for (int i = 0; i < 10; ++i) h.frame(body);
  const ImVec2 on_badge{sharp->max.x - 3.5f, sharp->min.y + 3.5f};
  h.move(on_badge);
  h.frame(body);
  h.press(true);
  h.frame(body);
  for (int i = 1; i <= 6; ++i) {
    h.move({on_badge.x, on_badge.y + 10.0f * float(i)});
    h.frame(body);
  }
  h.press(false);
  h.frame(body);
  EXPECT_TRUE(items.contains(NotationSymbol::Sharp)) << "a press that became a drag removes nothing";
  EXPECT_EQ(tool, "Pen");

  // Over the badge where it stands out of the mark, more than 3 points from it.
  for (int i = 0; i < 3; ++i) h.frame(body);
  const auto moved = rect_of(gui, "notation_toolbar:item:Sharp");
  ASSERT_TRUE(moved);
  h.move({moved->max.x + 4, moved->min.y - 4});
  for (int i = 0; i < 12; ++i) h.frame(body);
  const auto badge = rect_of(gui, "notation_toolbar:remove:Sharp");
  ASSERT_TRUE(badge) << "the pointer over the badge shows it";

  // Its card: none at once, then under the badge once the pointer rests.
  h.move(centre(*badge));
  h.frame(body);
  auto card_below_badge = [&] {
    for (ImGuiWindow* w : GImGui->Windows)
      if (w->Active && (w->Flags & ImGuiWindowFlags_Tooltip) && std::abs(w->Pos.y - (badge->max.y + 4)) < 0.5f &&
          std::abs(w->Pos.x - (badge->min.x - 2)) < 0.5f)
        return true;
    return false;
  };
  auto any_card_at_pointer = [&] {
    for (ImGuiWindow* w : GImGui->Windows)
      if (w->Active && (w->Flags & ImGuiWindowFlags_Tooltip) && std::abs(w->Pos.y - (badge->center().y + 16)) < 0.5f)
        return true;
    return false;
  };
  EXPECT_FALSE(card_below_badge());
  EXPECT_FALSE(any_card_at_pointer()) << "no card before the pointer rests";
  for (int i = 0; i < 40; ++i) h.frame(body);
  EXPECT_TRUE(card_below_badge());

  h.click(centre(*badge), body);
  EXPECT_FALSE(items.contains(NotationSymbol::Sharp));
  EXPECT_EQ(tool, "Pen");
}

}  // namespace
}  // namespace client::ui::chrome

namespace client::ui::chrome {
namespace {

// The toast fades as one sheet: at a tenth of a second, half opacity, its green dot shows at half
// its alpha like the card, not at a quarter. And it stands where it is placed: one that reaches
// past the screen's right edge is not moved back inside.
TEST(ChromeGui, ParticipantToastFadesItsDotWithTheCardAndIsNotKeptOnScreen) {
  Harness h(AppTheme::IvoryWhite);
  ImGuiContext* gui = ImGui::GetCurrentContext();
  std::optional<ParticipantToast> toast = ParticipantToast{"Ana joined the stand", std::nullopt, 0.0};
  // The toast's age on the toolkit's input clock, which the toast reads as it is drawn.
  double age = 0.1;
  Vec2 anchor{1268, 732};
  auto body = [&] {
    begin_frame(gui);
    if (toast) toast->shown_at = ImGui::GetTime() - age;
    const Rect pill{{anchor.x - 200, anchor.y + 8}, {anchor.x, anchor.y + 56}};
    const ParticipantFrame f =
        participant_toast_frame(toast, true, false, ImGui::GetTime(), pill, Rect{{0, 20}, {1280, 800}});
    if (toast && f.draw) toast::show(gui, *toast, f.anchor.x, f.anchor.y);
  };
  for (int i = 0; i < 3; ++i) h.frame(body);
  platform::shell::apply_fades(*ImGui::GetDrawData());
  const ImGuiWindow* island = ImGui::FindWindowByName("participant_toast");
  ASSERT_NE(island, nullptr);
  // The green at alpha lo..hi, its channels straight or premultiplied by that alpha.
  const auto at_alpha = [&](int lo, int hi) {
    return std::count_if(island->DrawList->VtxBuffer.begin(), island->DrawList->VtxBuffer.end(),
                         [&](const ImDrawVert& v) {
                           const int a = int(v.col >> IM_COL32_A_SHIFT & 0xFF);
                           if (a < lo || a > hi) return false;
                           const int rgb[3] = {0x3D, 0x78, 0x28};
                           const int got[3] = {int(v.col >> IM_COL32_R_SHIFT & 0xFF), int(v.col >> IM_COL32_G_SHIFT & 0xFF),
                                               int(v.col >> IM_COL32_B_SHIFT & 0xFF)};
                           bool straight = true, premultiplied = true;
                           for (int i = 0; i < 3; ++i) {
                             straight = straight && std::abs(got[i] - rgb[i]) <= 1;
                             premultiplied = premultiplied && std::abs(got[i] - rgb[i] * a / 255) <= 2;
                           }
                           return straight || premultiplied;
                         });
  };
  EXPECT_GT(at_alpha(126, 129), 0);
  EXPECT_EQ(at_alpha(60, 68), 0);

  age = 1.0;
  anchor = {1400, 500};
  for (int i = 0; i < 3; ++i) h.frame(body);
  const auto card = rect_of(gui, "participant_toast");
  ASSERT_TRUE(card);
  EXPECT_NEAR(card->max.x, 1400, 0.5);
  EXPECT_NEAR(card->max.y, 500, 0.5);
}

TEST(ChromeGui, ParticipantToastSitsAboveTheRoomPillAndRises) {
  Harness h(AppTheme::IvoryWhite);
  ImGuiContext* gui = ImGui::GetCurrentContext();
  std::optional<ParticipantToast> toast = ParticipantToast{"Ana joined the stand", std::string("3 on the stand"), 0.0};
  const Rect pill{{1000, 740}, {1268, 788}};
  double age = 0.1;
  auto body = [&] {
    begin_frame(gui);
    if (toast) toast->shown_at = ImGui::GetTime() - age;
    note_rect(gui, "room_pill", pill);
    const ParticipantFrame f = participant_toast_frame(toast, true, false, ImGui::GetTime(), rect_of(gui, "room_pill"),
                                                       Rect{{0, 20}, {1280, 800}});
    if (toast && f.draw) toast::show(gui, *toast, f.anchor.x, f.anchor.y);
  };
  for (int i = 0; i < 3; ++i) h.frame(body);
  auto card = rect_of(gui, "participant_toast");
  ASSERT_TRUE(card);
  EXPECT_NEAR(card->max.x, 1268, 0.5);
  EXPECT_NEAR(card->max.y, 732 + 3, 0.5);  // 3 points low at a tenth of a second
  age = 1.0;
  for (int i = 0; i < 2; ++i) h.frame(body);
  card = rect_of(gui, "participant_toast");
  ASSERT_TRUE(card);
  EXPECT_NEAR(card->max.y, 732, 0.5);
  // Its two lines stand 1 point apart inside the 4-point margins.
  const float lines = theme::measure_text("Ana joined the stand", 13, theme::serif_font(13).family).y + 1 +
                      theme::measure_text("3 on the stand", 11).y;
  EXPECT_NEAR(card->max.y - card->min.y, 4 + lines + 4, 0.5);
  {
    // The green dot is painted with the card, on its layer, not over every window.
    const ImU32 green = theme::to_toolkit(theme::rgb(0x3D, 0x78, 0x28));
    auto greens = [&](const ImDrawList* list) {
      return list ? std::count_if(list->VtxBuffer.begin(), list->VtxBuffer.end(),
                                  [&](const ImDrawVert& v) { return v.col == green; })
                  : 0;
    };
    const ImGuiWindow* island = ImGui::FindWindowByName("participant_toast");
    ASSERT_NE(island, nullptr);
    EXPECT_GT(greens(island->DrawList), 0);
    EXPECT_EQ(greens(ImGui::GetForegroundDrawList(GImGui->Viewports[0])), 0);
  }
  // It takes no input: the pointer over it belongs to what lies under it, and it covers no board.
  h.move({card->center().x, card->center().y});
  for (int i = 0; i < 2; ++i) h.frame(body);
  ASSERT_NE(GImGui->HoveredWindow, nullptr);
  EXPECT_STREQ(GImGui->HoveredWindow->Name, "harness");
  const Islands* shown = theme::temp_peek<Islands>(gui, kIslandsId);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(std::none_of(shown->begin(), shown->end(), [&](const Rect& r) { return r == *card; }));
  age = 3.7;
  h.frame(body);
  EXPECT_FALSE(rect_of(gui, "participant_toast"));
  EXPECT_FALSE(toast);
}

}  // namespace
}  // namespace client::ui::chrome

namespace client::ui::chrome {
namespace {

TEST(ChromeGui, AcousticPillAndCountIn) {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  PillState state = PillState::Listening;
  int clicks = 0;
  CountInReport last;
  auto body = [&] {
    begin_frame(gui);
    clicks += show_acoustic_pill(gui, state, {1268, 32}, false, AppTheme::SonataGold);
    const CountInReport r =
        chrome_frame::show_count_in(gui, {1268, 100}, false, true, 4, 9u, 80, AppTheme::SonataGold);
    if (r.kind != CountInReport::Kind::None) last = r;
  };
  for (int i = 0; i < 3; ++i) h.frame(body);
  const auto pill = rect_of(gui, "acoustic_turn_pill");
  ASSERT_TRUE(pill);
  EXPECT_NEAR(pill->max.x, 1268, 0.5);
  EXPECT_NEAR(pill->min.y, 32, 0.5);
  h.click(centre(*pill), body);
  EXPECT_EQ(clicks, 1);
  state = PillState::NotSupported;  // the click does nothing then
  for (int i = 0; i < 2; ++i) h.frame(body);
  h.click(centre(*rect_of(gui, "acoustic_turn_pill")), body);
  EXPECT_EQ(clicks, 1);
  const auto count_in = rect_of(gui, "count_in");
  ASSERT_TRUE(count_in);
  EXPECT_NEAR(count_in->max.x, 1268, 0.5);
  // The first control of the row starts the count-in.
  h.click({count_in->min.x + 20, count_in->center().y}, body);
  EXPECT_EQ(last.kind, CountInReport::Kind::Start);
}

}  // namespace
}  // namespace client::ui::chrome

namespace client::ui::chrome {
namespace {

TEST(ChromeGui, TimelineBannerAndRoomKey) {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  // Two marks, the first shown.
  shared::rehearsal_timeline::TimelineEntry first, second;
  first.kind = second.kind = "Pen stroke";
  first.at_ms = 1000;
  second.at_ms = 2000;
  const RehearsalTimelineIndex index = RehearsalTimelineIndex::make({first, second});
  bool returned = false, room_clicked = false;
  auto body = [&] {
    begin_frame(gui);
    returned |= render_timeline_banner(gui, index, 1000, Rect{{0, 20}, {1280, 800}}, AppTheme::Nocturn);
    room_clicked |=
        show_room_key(gui, "  ", false, Pivot::LeftTop, {12, 500}, 36, std::nullopt, AppTheme::Nocturn).clicked;
  };
  for (int i = 0; i < 3; ++i) h.frame(body);
  const auto banner = rect_of(gui, "timeline_banner");
  ASSERT_TRUE(banner);
  EXPECT_NEAR(banner->center().x, 640, 0.5);
  EXPECT_NEAR(banner->min.y, 32, 0.5);
  // The row ends as it begins: after the button the row's 8 points, then its 2-point gap.
  const auto button = rect_of(gui, "timeline_return");
  ASSERT_TRUE(button);
  // (the window's width is whole points)
  EXPECT_NEAR(banner->max.x - kIslandPadding - button->max.x, 8 + 2, 1.0);
  // The 27-point button stands on the middle of the row's 30-point icon cell, as the card does.
  EXPECT_NEAR(button->height(), 27, 0.01);
  EXPECT_NEAR(banner->height(), 30 + 2 * kIslandPadding, 0.01);
  EXPECT_NEAR(button->center().y, banner->center().y, 0.01);
  // The banner's coloured edge is on the banner's own layer, not above every window.
  const ImU32 edge = theme::to_toolkit(timeline_colors(AppTheme::Nocturn).banner);
  auto edge_vertices = [&](const ImDrawList* dl) {
    return std::count_if(dl->VtxBuffer.begin(), dl->VtxBuffer.end(), [&](const ImDrawVert& v) { return v.col == edge; });
  };
  const ImGuiWindow* banner_window = ImGui::FindWindowByName("timeline_banner");
  ASSERT_TRUE(banner_window);
  EXPECT_GT(edge_vertices(banner_window->DrawList), 20);
  EXPECT_EQ(edge_vertices(ImGui::GetForegroundDrawList()), 0);
  h.click(centre(*rect_of(gui, "timeline_return")), body);
  EXPECT_TRUE(returned);
  h.click(centre(*rect_of(gui, "room_info")), body);
  EXPECT_TRUE(room_clicked);
  // The name without the white space around it, any white space; "Room" when nothing is left.
  const std::pair<std::string_view, std::string_view> labels[] = {
      {"", "Room"},
      {"  ", "Room"},
      {"\xC2\xA0\xE3\x80\x80", "Room"},                   // a no-break and an ideographic space alone
      {" Quartet\t", "Quartet"},
      {"\xC2\xA0Quartet\xE3\x80\x80", "Quartet"},          // pasted with a no-break and an ideographic space
      {"String  Quartet\xE2\x80\x83", "String  Quartet"},   // inner space kept, an em space at the end goes
  };
  for (const auto& [name, label] : labels) EXPECT_EQ(room_key_label(name), label) << name;
}

// The status pill is frameless: the area recorded for it is its button to the very edge, with no
// island margin around it that would take a press without pausing.
TEST(ChromeGui, TheAcousticPillIsItsOwnButton) {
  Harness h;
  ImGuiContext* gui = ImGui::GetCurrentContext();
  int clicks = 0;
  auto body = [&] {
    begin_frame(gui);
    clicks += show_acoustic_pill(gui, PillState::Listening, {1268, 32}, false, AppTheme::SonataGold);
  };
  for (int i = 0; i < 3; ++i) h.frame(body);
  const auto pill = rect_of(gui, "acoustic_turn_pill");
  ASSERT_TRUE(pill);
  EXPECT_NEAR(pill->max.x, 1268, 0.5);
  EXPECT_NEAR(pill->min.y, 32, 0.5);
  h.click({pill->center().x, pill->min.y + 1.5f}, body);
  EXPECT_EQ(clicks, 1) << "a press 1.5 points inside its top edge is on the button";
}

// On the board the pill is an island, kept on the screen; in full-screen reading it is a plain area
// at the corner it is given, which is no island and is not moved. Either way a click pauses.
TEST(ChromeGui, TheFullScreenAcousticPillIsAPlainArea) {
  struct Case {
    bool fullscreen;
    bool island;
  } cases[] = {{false, true}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fullscreen);
    Harness h;
    ImGuiContext* gui = ImGui::GetCurrentContext();
    int clicks = 0;
    auto body = [&] {
      begin_frame(gui);
      clicks += show_acoustic_pill(gui, PillState::Listening, {1264, 16}, c.fullscreen, AppTheme::SonataGold);
    };
    for (int i = 0; i < 3; ++i) h.frame(body);
    const auto pill = rect_of(gui, "acoustic_turn_pill");
    ASSERT_TRUE(pill);
    EXPECT_NEAR(pill->max.x, 1264, 0.5);
    EXPECT_NEAR(pill->min.y, 16, 0.5);
    const Islands* shown = theme::temp_peek<Islands>(gui, kIslandsId);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(std::count(shown->begin(), shown->end(), *pill), c.island ? 1 : 0);
    EXPECT_EQ(ImGui::FindWindowByName("acoustic_turn_pill") != nullptr, c.island);
    h.click(centre(*pill), body);
    EXPECT_EQ(clicks, 1);
  }
}

}  // namespace
}  // namespace client::ui::chrome
