// The bar fixer's fixes in a room, between two application objects on the room server: a fix the
// host applies (one write of the fixer, as Apply Fix makes it) reaches the guest's document, the
// guest's page painter draws it on its page and its card lists it under its bar, and the host's
// undo of that write takes it away from the guest too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "client/src/app/app.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "tests/collab_sync/app_room_support.hpp"
#include "tests/support/room_server.hpp"

namespace sp = shared::score_patch;
using tests::support::RoomServer;
using namespace tests::app_room;

namespace {

sp::ScorePatch sharp(const std::string& id, std::uint16_t page, std::uint64_t bar) {
  sp::ScorePatch p;
  p.patch_id = id;
  p.page_index = page;
  p.bar_number = bar;
  p.operation = sp::ReplaceAccidental{};
  p.glyph_type = sp::Sharp{};
  p.staff_space = 0.01f;
  p.glyph_origin = {0.3f, 0.3f};
  p.bounding_box = sp::RectF32{0.29f, 0.28f, 0.02f, 0.04f};
  return p;
}

bool holds(const Participant& p, const std::string& id) {
  const auto fixes = client::bar_fixer::bar_fix_patches(*p.app);
  return std::any_of(fixes->begin(), fixes->end(), [&](const sp::ScorePatch& f) { return f.patch_id == id; });
}

// The ids of the fixes the page painter of this participant draws on a page, reading its
// document as the page painting does.
std::vector<std::string> painted(Participant& p, std::uint16_t page) {
  std::vector<std::string> out;
  if (const auto f = client::modals::bar_fix_page(*p.app, page, *p.app->annotations->doc))
    for (const auto& patch : f->patches) out.push_back(patch.patch_id);
  return out;
}

}  // namespace

TEST(AppRoomFixes, AFixTheHostAppliesIsPaintedForTheGuestAndGoesWithTheHostsUndo) {
  RoomServer server;
  Participant host("ann"), guest("bob");
  ASSERT_TRUE(join_both(server, host, guest, "FIXROOM"));
  EXPECT_TRUE(painted(guest, 1).empty());

  // One write of the fixer: the sharp and its companion, one undo step.
  const client::bar_fixer::Deps fixer = client::bar_fixer::deps(*host.app);
  client::bar_fixer::DeskHost writer(client::bar_fixer::state(*host.app), fixer, true);
  sp::ScorePatch companion = sharp("patch-1+dot", 1, 4);
  companion.operation = sp::InsertNote{};
  companion.glyph_type = sp::AugmentationDot{};
  writer.write({}, {sharp("patch-1", 1, 4), companion});
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return holds(guest, "patch-1") && holds(guest, "patch-1+dot"); }));
  EXPECT_EQ(painted(guest, 1), (std::vector<std::string>{"patch-1", "patch-1+dot"}));
  EXPECT_TRUE(painted(guest, 0).empty()) << "painted on its own page only";

  // The host's undo takes the whole write away on both sides.
  ASSERT_TRUE(writer.document_step(true));
  EXPECT_FALSE(holds(host, "patch-1"));
  ASSERT_TRUE(frames_until({&host, &guest}, [&] { return !holds(guest, "patch-1") && !holds(guest, "patch-1+dot"); }));
  EXPECT_TRUE(painted(guest, 1).empty());
}
