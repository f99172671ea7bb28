/*
 * Checks the moderation dialogs' colours and reason wording, then draws the report window and
 * block question inside harness frames. One dialog object is carried across two frames, so what
 * drawing does to its note can be read back afterwards.
 */
#include "client/src/ui/moderation/moderation_dialogs.hpp"

#include <gtest/gtest.h>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/tests/theme_harness.hpp"

namespace client::ui::moderation {
namespace {

namespace mod = client::sync::moderation;
using theme::AppTheme;
using theme::rgb;

TEST(ModerationDialogs, ColoursPerTheme) {
  EXPECT_EQ(dialog_colors(AppTheme::SonataGold).ink, rgb(0x1C, 0x15, 0x0D));
  EXPECT_EQ(dialog_colors(AppTheme::Spruce).danger, dialog_colors(AppTheme::SonataGold).danger);
  EXPECT_EQ(dialog_colors(AppTheme::DarkRosewood).block_outline, rgb(0x2E, 0x27, 0x21));
  EXPECT_EQ(dialog_colors(AppTheme::IvoryWhite).block_fill, rgb(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(dialog_colors(AppTheme::Nocturn).accent_pressed, rgb(0x2D, 0x82, 0xE6));
  EXPECT_EQ(reason_label(mod::ReportReason::Impersonation), "Pretending to be someone else");
}

TEST(ModerationDialogs, AnIdleFrameGivesNothingAndTheNoteKeepsFiveHundredCharacters) {
  theme::testing::Harness h;
  mod::ReportDialog d{.target = mod::ReportTarget::user("ann", "R1")};
  std::string long_note;
  for (int i = 0; i < 600; ++i) long_note += "é";
  d.note = long_note;
  // Nine differs from the expected 2, so the checks below pass only if the frame's lambda ran and
  // assigned both results.
  uint8_t report = 9, block = 9;
  h.frame([&] {
    report = report_window(d);
    block = block_question(" @ann");
  });
  EXPECT_EQ(report, 2);
  EXPECT_EQ(block, 2);
  // The note's limit counts characters, not bytes: 600 of them take 1200 bytes in UTF-8, and
  // drawing cuts the caller's own string to 1000.
  EXPECT_EQ(d.note.size(), 1000u) << "500 two-byte characters";
  EXPECT_NE(ImGui::FindWindowByName("moderation_report_window"), nullptr);
  EXPECT_NE(ImGui::FindWindowByName("moderation_block_question"), nullptr);
  d.sent = true;
  h.frame([&] { report = report_window(d); });
  EXPECT_EQ(report, 2);
}

}  // namespace
}  // namespace client::ui::moderation
