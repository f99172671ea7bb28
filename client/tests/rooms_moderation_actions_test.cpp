// Reporting and blocking from the application: who may be reported, the block question and the
// report window's answers, and the block list brought together with the server's, where an
// unblock that did not reach the server is sent again instead of being undone.
#include <gtest/gtest.h>

#include <mutex>

#include <nlohmann/json.hpp>

#include "client/src/rooms/moderation_actions.hpp"
#include "client/tests/auth_service_fixture.hpp"
#include "client/tests/theme_harness.hpp"
#include "tests/support/eventually.hpp"

namespace client::rooms::moderation {
namespace {

using auth::testing::ServiceFixture;

// A service that records its calls; unblocks fail while `unblock_fails` holds. The workers hold
// it too, so that one still running when its test ends finds it alive.
struct Recorder : std::enable_shared_from_this<Recorder> {
  std::mutex m;
  std::vector<std::string> calls;
  std::vector<std::string> server_list;
  bool unblock_fails = false;
  base::Result<void> report_answer = base::ok();

  template <class F>
  void set(F&& f) {
    std::lock_guard l(m);
    f();
  }
  void add(std::string c) {
    std::lock_guard l(m);
    calls.push_back(std::move(c));
  }
  std::size_t count(const std::string& c) {
    std::lock_guard l(m);
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), c));
  }
  ModerationService service() {
    ModerationService s;
    s.block = [self = shared_from_this()](const std::string& t, const std::string& n) -> base::Result<void> {
      auto* me = self.get();
      me->add("block " + n + " " + t);
      return base::ok();
    };
    // The answer is decided before the call is recorded, so that a test which sees the call and
    // then changes `unblock_fails` cannot change the answer of a call already made.
    s.unblock = [self = shared_from_this()](const std::string& t, const std::string& n) -> base::Result<void> {
      bool fails = false;
      {
        std::lock_guard l(self->m);
        fails = self->unblock_fails;
      }
      self->add("unblock " + n + " " + t);
      if (fails) return base::err("offline");
      return base::ok();
    };
    s.list = [self = shared_from_this()](const std::string& t) -> base::Result<std::vector<std::string>> {
      self->add("list " + t);
      std::lock_guard l(self->m);
      return self->server_list;
    };
    s.report = [self = shared_from_this()](const std::string& t, const nlohmann::json& body) -> base::Result<void> {
      self->add("report " + t + " " + body.value("target_kind", ""));
      std::lock_guard l(self->m);
      return self->report_answer;
    };
    return s;
  }
};

struct Fixture {
  std::shared_ptr<Recorder> owner = std::make_shared<Recorder>();
  Recorder& rec = *owner;
  std::vector<std::string> blocked;
  // Counts the settings' writes.
  struct Saves final : SettingsSaver {
    mutable int count = 0;
    void save() const override { ++count; }
  };
  std::shared_ptr<const Saves> saver = std::make_shared<const Saves>();
  const int& saves = saver->count;
  Moderation mod{rec.service(), BlockSettings{&blocked, "me", saver}};
  Account in{true, "tok", std::string("Me.Account")};
  Account out{};
  WindowDrawers quiet{[](std::string_view) -> std::uint8_t { return 2; },
                      [](ReportDialog&) -> std::uint8_t { return 2; }};
};

TEST(ModerationActions, NobodyReportsOrBlocksThemselves) {
  Fixture f;
  EXPECT_FALSE(f.mod.offers_moderation(" @ME ", f.out));
  EXPECT_FALSE(f.mod.offers_moderation("me.account", f.in));
  EXPECT_TRUE(f.mod.offers_moderation("me.account", f.out));
  EXPECT_FALSE(f.mod.offers_moderation("  @ ", f.in));
  EXPECT_TRUE(f.mod.offers_moderation("Bo", f.in));
  f.mod.ask_to_block("me", f.in);
  EXPECT_FALSE(f.mod.state.block_prompt);
  f.mod.apply_moderation_click(ModerationClick::Block, ReportTarget::user("@Bo ", "ROOM01"), f.in);
  EXPECT_EQ(f.mod.state.block_prompt, "@Bo ");
}

TEST(ModerationActions, BlockQuestionAddsOneNormalizedEntryAndTellsTheServer) {
  Fixture f;
  WindowDrawers yes{[](std::string_view) -> std::uint8_t { return 0; }, nullptr};
  f.mod.state.blocks_synced_for = "tok";  // no sync in this test
  for (int i = 0; i < 2; ++i) {
    f.mod.ask_to_block(" @Bo ", f.in);
    f.mod.render_moderation_windows(f.in, false, yes);
  }
  EXPECT_EQ(f.blocked, (std::vector<std::string>{"bo"}));
  EXPECT_FALSE(f.mod.state.block_prompt);
  EXPECT_TRUE(test_support::eventually([&] { return f.rec.count("block bo tok") == 2; }));

  // Escape closes the question without an answer; another frame's plain "nothing" keeps it.
  f.mod.ask_to_block("Cy", f.in);
  f.mod.render_moderation_windows(f.in, false, f.quiet);
  EXPECT_TRUE(f.mod.state.block_prompt);
  EXPECT_TRUE(f.mod.state.window_open);
  f.mod.render_moderation_windows(f.in, true, f.quiet);
  EXPECT_FALSE(f.mod.state.block_prompt);
  EXPECT_EQ(f.blocked.size(), 1u);
}

TEST(ModerationActions, SyncPlanTable) {
  struct Case {
    std::vector<std::string> local, server, previous, pending;
    BlockPlan want;
  } cases[] = {
      // Local names the server lacks are sent; the server's are added.
      {{"ann"}, {"Bo"}, {}, {}, {{"ann", "bo"}, {"ann"}, {}, {}}},
      // Unblocked here but not confirmed: not added back, sent again.
      {{}, {"bo"}, {}, {"bo"}, {{}, {}, {"bo"}, {"bo"}}},
      // The server no longer holds a pending unblock: it is settled.
      {{}, {}, {"bo"}, {"bo"}, {{}, {}, {}, {}}},
      // On the server last time and gone now: unblocked elsewhere, dropped here.
      {{"ann", "bo"}, {"ann"}, {"ann", "bo"}, {}, {{"ann"}, {}, {}, {}}},
      // Never seen on the server: a local block still to send.
      {{"bo"}, {}, {"ann"}, {}, {{"bo"}, {"bo"}, {}, {}}},
  };
  for (const auto& c : cases) EXPECT_EQ(block_sync_plan(c.local, c.server, c.previous, c.pending), c.want);
}

TEST(ModerationActions, AnUnblockThatDidNotReachTheServerIsRetriedAtTheNextSync) {
  Fixture f;
  f.blocked = {"bo"};
  f.rec.set([&] {
    f.rec.server_list = {"bo"};
    f.rec.unblock_fails = true;
  });
  f.mod.unblock_user("@Bo", f.in);
  EXPECT_TRUE(f.blocked.empty());
  EXPECT_EQ(f.saves, 1);
  ASSERT_TRUE(test_support::eventually([&] { return f.rec.count("unblock bo tok") == 1; }));
  // The failed answer leaves it pending.
  f.mod.state.blocks_synced_for = "tok";
  ASSERT_TRUE(test_support::eventually([&] {
    f.mod.render_moderation_windows(f.in, false, f.quiet);
    return f.mod.state.pending_unblocks == std::vector<std::string>{"bo"};
  }));
  // Next sign-in: the server still lists bo, and the name stays unblocked; the unblock goes again.
  f.rec.set([&] { f.rec.unblock_fails = false; });
  Account again{true, "tok2", std::nullopt};
  ASSERT_TRUE(test_support::eventually([&] {
    f.mod.render_moderation_windows(again, false, f.quiet);
    return f.rec.count("unblock bo tok2") == 1;
  }));
  EXPECT_TRUE(f.blocked.empty());
  EXPECT_EQ(f.rec.count("list tok2"), 1u);
  ASSERT_TRUE(test_support::eventually([&] {
    f.mod.render_moderation_windows(again, false, f.quiet);
    return f.mod.state.pending_unblocks.empty();
  }));
}

TEST(ModerationActions, ReportWindowSendsOnceAndDropsLateAnswers) {
  Fixture f;
  f.mod.state.blocks_synced_for = "tok";
  WindowDrawers send{nullptr, [](ReportDialog&) -> std::uint8_t { return 0; }};
  f.mod.open_report(ReportTarget::comment("bo", "c1", "rude", "ROOM01"));
  f.mod.render_moderation_windows(f.in, false, send);  // no reason chosen: nothing
  EXPECT_FALSE(f.mod.state.report->sending);
  f.mod.state.report->reason = sync::moderation::ReportReason::Spam;
  f.mod.render_moderation_windows(f.out, false, send);
  EXPECT_EQ(f.mod.state.report->error, signed_out_report_error());
  EXPECT_FALSE(f.mod.state.report->sending);
  f.rec.set([&] { f.rec.report_answer = base::err("Too many reports."); });
  f.mod.render_moderation_windows(f.in, false, send);
  EXPECT_TRUE(f.mod.state.report->sending);
  EXPECT_FALSE(f.mod.state.report->error);
  ASSERT_TRUE(test_support::eventually([&] {
    f.mod.render_moderation_windows(f.in, false, f.quiet);
    return !f.mod.state.report->sending;
  }));
  EXPECT_EQ(f.mod.state.report->error, "Too many reports.");
  EXPECT_EQ(f.rec.count("report tok comment"), 1u);

  f.rec.set([&] { f.rec.report_answer = base::ok(); });
  f.mod.render_moderation_windows(f.in, false, send);
  f.mod.open_report(ReportTarget::room("Room owner", "ROOM01"));  // a new window forgets the answer
  EXPECT_FALSE(f.mod.state.report->reason);
  EXPECT_FALSE(f.mod.state.report_result);
  f.mod.render_moderation_windows(f.in, true, f.quiet);
  EXPECT_FALSE(f.mod.state.report);
}

TEST(ModerationActions, TheAccountServiceSpeaksTheModerationEndpoints) {
  ServiceFixture f;
  f.service.answer_json("GET", "/api/moderation/blocks", 200, R"({"blocked":[{"username":"ann"}]})");
  f.service.answer_json("POST", "/api/moderation/blocks", 200, "{}");
  f.service.answer_json("DELETE", "/api/moderation/blocks/bo x", 200, "{}");
  auto s = ModerationService::account_service(api::curl_transport());
  auto list = s.list("tok");
  ASSERT_TRUE(list) << list.error();
  EXPECT_EQ(*list, std::vector<std::string>{"ann"});
  EXPECT_TRUE(s.block("tok", "cy"));
  EXPECT_TRUE(s.unblock("tok", "bo x"));
  auto posts = f.service.requests_to("POST", "/api/moderation/blocks");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].body, R"({"username":"cy"})");
  EXPECT_EQ(posts[0].header("Authorization"), "Bearer tok");
  auto deletes = f.service.requests_to("DELETE", "/api/moderation/blocks/bo x");
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_EQ(deletes[0].target, "/api/moderation/blocks/bo%20x");
}

ImVec2 centre(const theme::Rect& r) { return {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}; }

TEST(ModerationActions, ThePreferencesBlockListUnblocksFromItsRow) {
  Fixture f;
  theme::testing::Harness h;
  BlockedListLayout layout;
  auto body = [&] { f.mod.blocked_people_section(f.in, &layout); };
  h.frame(body);
  EXPECT_TRUE(layout.empty_line);
  EXPECT_TRUE(layout.unblock.empty());

  f.blocked = {"ann", "bo"};
  h.frame(body);
  EXPECT_FALSE(layout.empty_line);
  ASSERT_EQ(layout.unblock.size(), 2u);
  h.click(centre(layout.unblock[1]), body);
  EXPECT_EQ(f.blocked, std::vector<std::string>{"ann"});
  EXPECT_EQ(f.saves, 1);
  EXPECT_TRUE(test_support::eventually([&] { return f.rec.count("unblock bo tok") == 1; }));
  // The row is gone from the next frame on; the last one leaves the empty line.
  h.frame(body);
  ASSERT_EQ(layout.unblock.size(), 1u);
  h.click(centre(layout.unblock[0]), body);
  EXPECT_TRUE(f.blocked.empty());
  h.frame(body);
  EXPECT_TRUE(layout.empty_line);
}

TEST(ModerationActions, UnblockingFromTheListWhileSignedOutStaysLocal) {
  Fixture f;
  f.blocked = {"cy"};
  theme::testing::Harness h;
  BlockedListLayout layout;
  auto body = [&] { f.mod.blocked_people_list(f.out, &layout); };
  h.frame(body);
  ASSERT_EQ(layout.unblock.size(), 1u);
  h.click(centre(layout.unblock[0]), body);
  EXPECT_TRUE(f.blocked.empty());
  EXPECT_EQ(f.rec.count("unblock cy "), 0u);
  EXPECT_EQ(f.mod.state.pending_unblocks, std::vector<std::string>{"cy"});
}

}  // namespace
}  // namespace client::rooms::moderation
