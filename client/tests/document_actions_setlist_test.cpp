/*
 * Checks that the setlist controls are worked out from the session's mode and the runtime's
 * playback, and that presses move that playback and open files through a hook. Both tests start
 * from three entries, each with a title, a path and the page to open at. Presses are given in the
 * order previous, next, end.
 */
#include <gtest/gtest.h>

#include "client/src/document_actions/session.hpp"
#include "client/src/document_actions/setlist_controls.hpp"

namespace {

using namespace client::document_actions;

TEST(SetlistControls, ThePillFollowsThePlayback) {
  LibraryRuntime r;
  DocumentSession s;
  s.mode = Mode::LocalDocument;
  EXPECT_FALSE(setlist_controls(r, s));
  r.playback = lib::SetlistPlayback{
      "Recital", {{"Prelude", "/a.pdf", 0}, {"Fugue", "/b.pdf", 4}, {"Gigue", "/c.pdf", 0}}, 0};
  auto c = setlist_controls(r, s);
  ASSERT_TRUE(c);
  // The playback index counts from zero and the shown position from one, so index 0 of three reads
  // as 1 of 3.
  EXPECT_EQ(c->position, "Recital \u00b7 1 of 3");
  EXPECT_FALSE(c->previous);
  EXPECT_EQ(c->next, "Fugue");
  EXPECT_EQ(c->back_tooltip, "Back to: ");
  s.mode = Mode::Room;
  EXPECT_FALSE(setlist_controls(r, s));
  s.mode = Mode::Dashboard;
  EXPECT_FALSE(setlist_controls(r, s));
}

TEST(SetlistControls, ButtonsMoveOpenAndEnd) {
  LibraryRuntime r;
  r.playback = lib::SetlistPlayback{
      "Recital", {{"Prelude", "/a.pdf", 0}, {"Fugue", "/b.pdf", 4}, {"Gigue", "/c.pdf", 0}}, 0};
  std::vector<std::string> opened;
  LibraryHooks hooks;
  hooks.open_file = [&](const fs::path& p) { opened.push_back(p.string()); };
  apply_setlist_presses(r, hooks, {false, true, false});
  EXPECT_EQ(r.pending_page, 4u);
  apply_setlist_presses(r, hooks, {false, true, false});
  // Gigue starts at page 0, so moving to it clears the 4 left by Fugue and no old page carries
  // over.
  EXPECT_FALSE(r.pending_page);
  DocumentSession s;
  s.mode = Mode::LocalDocument;
  auto c = setlist_controls(r, s);
  EXPECT_FALSE(c->next);
  EXPECT_EQ(c->previous, "Fugue");
  apply_setlist_presses(r, hooks, {false, true, false});  // at the end: nothing
  apply_setlist_presses(r, hooks, {true, false, false});
  EXPECT_EQ(opened, (std::vector<std::string>{"/b.pdf", "/c.pdf", "/b.pdf"}));
  apply_setlist_presses(r, hooks, {false, false, true});
  EXPECT_FALSE(r.playback);
}

}  // namespace
