/*
 * Checks how score overrides kept per account are synced with a service, from choosing a plan to
 * taking the reply. Every local change gets a growing stamp and a dirty mark, and comparing stamps
 * decides between upload, adopt and nothing. The poll asks next_overrides_request what to send,
 * and the reply goes to take_overrides_reply, which updates both the sync state and the settings.
 * A fetch has to come before an upload, since the plan needs the service's copy. Times are passed
 * in, so the waits are tested without sleeping.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/src/json_value.hpp"
#include "client/src/document_actions/overrides_sync.hpp"

namespace {

using namespace client::document_actions;
using Clock = std::chrono::steady_clock;

const std::string kSet = R"({"glyphs":[{"font":"Opus","target":"notehead"}],"fonts":{},"systems":{}})";

// The sync's two steps over the settings' maps themselves, as the application binds them.
void take_overrides_reply(OverridesSync& o, OverridesSettings& s, const OverridesReply& reply, Clock::time_point now) {
  // The callbacks capture the settings by reference and this struct is a local, so they are meant
  // to run during the call below and must not be kept beyond it.
  OverridesReplyCalls calls;
  calls.apply_remote = [&s](const std::string& account, const RemoteOverridesCopy& remote) {
    return apply_remote_overrides(s, account, remote);
  };
  calls.finish_save = [&s](const std::string& account, const RemoteOverridesCopy& remote) {
    finish_overrides_save(s, account, remote);
  };
  client::document_actions::take_overrides_reply(o, reply, calls, now);
}

SyncRequest next_overrides_request(OverridesSync& o, const OverridesSettings& s, const std::optional<std::string>& token,
                                   const std::string& account, Clock::time_point now) {
  return client::document_actions::next_overrides_request(
      o, [&s](const std::string& a) { return local_overrides_of(s, a); }, token, account, now);
}

TEST(OverridesPlan, Table) {
  struct Case {
    const char* what;
    LocalOverrides local;
    // An empty optional means that nothing was fetched yet, and then nothing may be sent. That
    // differs from a fetched copy with stamp 0, which means the service has never stored a set, so
    // a local one is uploaded even when it is not dirty.
    std::optional<RemoteOverridesCopy> remote;
    SyncPlan want;
  } cases[] = {
      {"nothing fetched", {kSet, 5, true}, std::nullopt, SyncPlan::Nothing},
      {"dirty and newer", {kSet, 10, true}, RemoteOverridesCopy{nullptr, 9}, SyncPlan::Upload},
      {"older than the service", {kSet, 9, false}, RemoteOverridesCopy{nlohmann::json::object(), 10}, SyncPlan::Adopt},
      {"dirty but older", {kSet, 9, true}, RemoteOverridesCopy{nullptr, 10}, SyncPlan::Adopt},
      {"same time", {kSet, 10, false}, RemoteOverridesCopy{nullptr, 10}, SyncPlan::Nothing},
      {"service never stored, local set", {kSet, 0, false}, RemoteOverridesCopy{nullptr, 0}, SyncPlan::Upload},
      {"service never stored, empty local",
       {R"({"glyphs":[],"fonts":{},"systems":null})", 0, false}, RemoteOverridesCopy{nullptr, 0}, SyncPlan::Nothing},
      {"service never stored, dirty", {"", 3, true}, RemoteOverridesCopy{nullptr, 0}, SyncPlan::Upload},
  };
  // The later stamp wins even over unsent changes: dirty at 9 against 10 is adopted, dirty at 10
  // against 9 is uploaded. Equal stamps need no work.
  for (const auto& c : cases) EXPECT_EQ(shared::override_sync::plan_sync(c.local, c.remote), c.want) << c.what;
}

TEST(OverridesBody, AlwaysAnObject) {
  // The bodies written back with their keys in order.
  EXPECT_EQ(base::json::write_value(shared::override_sync::body({kSet, 7, true})),
            R"({"changed_at_ms":7,"overrides":{"fonts":{},"glyphs":[{"font":"Opus","target":"notehead"}],"systems":{}}})");
  // A list parses but is not an object, and the text in the next check does not parse at all. Both
  // are sent as an empty object, with the stamp kept.
  EXPECT_EQ(base::json::write_value(shared::override_sync::body({"[1,2]", 7, true})), R"({"changed_at_ms":7,"overrides":{}})");
  EXPECT_EQ(base::json::write_value(shared::override_sync::body({"not json", 7, true})), R"({"changed_at_ms":7,"overrides":{}})");
  // An empty object from the service becomes empty text, the same form an empty local set has.
  EXPECT_EQ((RemoteOverridesCopy{nlohmann::json::object(), 1}.json()), "");
}

TEST(OverridesKeep, StampsGrowAndAnEmptySetRemovesTheEntry) {
  OverridesSettings s;
  keep_overrides(s, "ana@x.org", kSet, 1000);
  // The clock reads 1000 for both changes, so the second is stamped 1001, one past the last. Equal
  // stamps would make the plan see no change.
  keep_overrides(s, "ana@x.org", kSet, 1000);
  EXPECT_EQ(local_overrides_of(s, "ana@x.org").changed_at_ms, 1001);
  EXPECT_TRUE(local_overrides_of(s, "ana@x.org").dirty);
  // The clock has gone back to 900, but the stamp still grows to 1002. It outlives the removed
  // entry, so the removal can be told apart from an account that never had a set.
  keep_overrides(s, "ana@x.org", "", 900);
  EXPECT_FALSE(s.score_overrides.count("ana@x.org"));
  EXPECT_EQ(local_overrides_of(s, "ana@x.org").changed_at_ms, 1002);
}

TEST(OverridesPoll, FetchThenUploadAndFailuresWaitThirtySeconds) {
  OverridesSettings s;
  OverridesSync o;
  const auto t0 = Clock::now();
  keep_overrides(s, "", kSet, 5);  // signed out: never sent
  EXPECT_EQ(next_overrides_request(o, s, std::string("tok"), "", t0), SyncRequest::None);
  keep_overrides(s, "ana@x.org", kSet, 5);
  ASSERT_EQ(next_overrides_request(o, s, std::string("tok"), "ana@x.org", t0), SyncRequest::Fetch);
  // While its answer is on its way no second request starts; the answer closes the channel.
  auto [tx, rx] = base::slot_channel<OverridesReply>();
  o.pending = std::move(rx);
  // The fetched mark is cleared so that the pending answer is the one thing left that can hold
  // back a request.
  o.fetched_for.reset();
  EXPECT_EQ(next_overrides_request(o, s, std::string("tok"), "ana@x.org", t0), SyncRequest::None);
  // The mark is put back as a real fetch leaves it. A failed reply must still lead to another
  // fetch for the same token once the wait is over.
  o.fetched_for = "tok";
  take_overrides_reply(o, s, overrides_reply::Failed{false}, t0);
  EXPECT_FALSE(o.pending.has_value());
  // The wait counts from the time given with the failure: at 29 seconds nothing is sent, at 30 the
  // fetch is tried again.
  EXPECT_EQ(next_overrides_request(o, s, std::string("tok"), "ana@x.org", t0 + std::chrono::seconds(29)),
            SyncRequest::None);
  ASSERT_EQ(next_overrides_request(o, s, std::string("tok"), "ana@x.org", t0 + std::chrono::seconds(30)),
            SyncRequest::Fetch);
  // Null with stamp 0 says the service holds nothing yet, so the dirty local set is uploaded on
  // the next poll.
  take_overrides_reply(o, s, overrides_reply::Fetched{{nullptr, 0}, "ana@x.org"}, t0);
  ASSERT_EQ(next_overrides_request(o, s, std::string("tok"), "ana@x.org", t0 + std::chrono::seconds(31)),
            SyncRequest::Upload);
  take_overrides_reply(
      o, s, overrides_reply::Saved{{base::json::parse_value_or_throw(kSet), 5}, "ana@x.org"},
      t0);
  // The saved copy carries stamp 5, the same as the local set, so nothing changed while it was
  // being sent and the dirty mark can go.
  EXPECT_FALSE(local_overrides_of(s, "ana@x.org").dirty);
  EXPECT_EQ(next_overrides_request(o, s, std::string("tok"), "ana@x.org", t0 + std::chrono::seconds(32)),
            SyncRequest::None);
  // A newer copy in the answer is taken.
  finish_overrides_save(s, "ana@x.org", RemoteOverridesCopy{base::json::parse_value_or_throw(R"({"fonts":{"Opus":"music"}})"), 99});
  EXPECT_EQ(s.score_overrides.at("ana@x.org"), R"({"fonts":{"Opus":"music"}})");
  EXPECT_EQ(local_overrides_of(s, "ana@x.org").changed_at_ms, 99);
}

}  // namespace
