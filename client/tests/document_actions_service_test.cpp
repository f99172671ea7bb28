#include <gtest/gtest.h>

#include <thread>

#include "base/src/json_value.hpp"
#include "client/src/api/http.hpp"
#include "client/src/document_actions/dialogs.hpp"
#include "client/src/document_actions/favorites_sync.hpp"
#include "tests/support/fake_account_service.hpp"

namespace {

using namespace client::document_actions;

FavoritesReply wait(base::Receiver<FavoritesReply> rx) {
  for (;;) {
    auto got = rx.try_recv();
    if (got.has_value()) return std::move(got).value();
    if (got.is_disconnected()) return FavoritesReply{};
    std::this_thread::yield();
  }
}

// One profile's frame loop until nothing is in flight.
void settle(FavoritesSync& f, tests::support::FakeAccountService& service, const std::string& token) {
  const auto now = std::chrono::steady_clock::now();
  base::Workers workers;
  for (auto kind = next_request(f, token, now); kind != FavoritesRequest::None; kind = next_request(f, token, now))
    take_reply(f, wait(start_favorites_request(workers, client::api::curl_transport(), service.base_url(), token,
                                               "Ana@Example.org", kind, f.local)),
               now);
}

TEST(FavoritesService, UploadedOnOneProfileAndAdoptedOnTheOther) {
  tests::support::FakeAccountService service;
  service.answer_json("GET", "/api/user/favorite-tools", 200, R"({"tools":[],"changed_at_ms":0})");
  service.answer_json("PUT", "/api/user/favorite-tools", 200, R"({"tools":["staff","pen"],"changed_at_ms":1700000000123})");

  FavoritesSync first;
  favorites_changed(first, {"staff", "pen"}, 1700000000123);
  settle(first, service, "tok-1");
  ASSERT_EQ(service.requests_to("GET", "/api/user/favorite-tools").size(), 1u);
  auto puts = service.requests_to("PUT", "/api/user/favorite-tools");
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].header("Authorization").value_or(""), "Bearer tok-1");
  // The body as a value, written back with its keys in order.
  EXPECT_EQ(base::json::rewrite_last_key_wins(puts[0].body),
            std::optional<std::string>(R"({"changed_at_ms":1700000000123,"tools":["staff","pen"]})"));
  EXPECT_FALSE(first.local.dirty);
  EXPECT_EQ(first.local.account, "ana@example.org");

  // The service now holds that list; a second profile signing in takes it.
  service.replace("GET", "/api/user/favorite-tools", tests::support::json_answer(200, puts[0].body));
  FavoritesSync second;
  EXPECT_EQ(effective_ids(second.local.ids, second.local.changed_at_ms), default_favorites());
  settle(second, service, "tok-2");
  EXPECT_EQ(second.local.ids, (std::vector<std::string>{"staff", "pen"}));
  EXPECT_EQ(service.requests_to("PUT", "/api/user/favorite-tools").size(), 1u);
}

TEST(FavoritesService, AFailedFetchUploadsNothing) {
  tests::support::FakeAccountService service;
  service.answer_json("GET", "/api/user/favorite-tools", 503, R"({"error":"down"})");
  FavoritesSync f;
  favorites_changed(f, {"pen"}, 5);
  settle(f, service, "tok");
  EXPECT_TRUE(service.requests_to("PUT", "/api/user/favorite-tools").empty());
  EXPECT_TRUE(f.local.dirty);
  EXPECT_EQ(service.requests_to("GET", "/api/user/favorite-tools").size(), 1u) << "fetched once in the session";
}

// A failed upload is tried again no sooner than 30 s later, also when a new session begins in
// between: the new session fetches at once, and the change it still owes waits for the 30 s.
TEST(FavoritesService, AFailedUploadWaitsItsThirtySecondsAcrossSessions) {
  FavoritesSync f;
  const auto t0 = std::chrono::steady_clock::now();
  favorites_changed(f, {"pen"}, 5000);
  ASSERT_EQ(next_request(f, std::string("tok-1"), t0), FavoritesRequest::Fetch);
  take_reply(f, FavoritesReply{FavoritesReply::Kind::Fetched, {{}, 1000}, "ana@example.org", false}, t0);
  ASSERT_EQ(next_request(f, std::string("tok-1"), t0), FavoritesRequest::Upload);
  take_reply(f, FavoritesReply{FavoritesReply::Kind::Failed, {}, "ana@example.org", true}, t0);
  EXPECT_EQ(next_request(f, std::string("tok-1"), t0 + std::chrono::seconds(29)), FavoritesRequest::None);
  // Signed in again: the new session's fetch goes at once, its upload only after the 30 s.
  ASSERT_EQ(next_request(f, std::string("tok-2"), t0 + std::chrono::seconds(1)), FavoritesRequest::Fetch);
  take_reply(f, FavoritesReply{FavoritesReply::Kind::Fetched, {{}, 1000}, "ana@example.org", false},
             t0 + std::chrono::seconds(2));
  EXPECT_EQ(next_request(f, std::string("tok-2"), t0 + std::chrono::seconds(3)), FavoritesRequest::None);
  EXPECT_EQ(next_request(f, std::string("tok-2"), t0 + std::chrono::seconds(30)), FavoritesRequest::Upload);
}

struct RecordingLauncher : client::chrome::Launcher {
  std::vector<std::vector<std::string>> ran;
  std::optional<std::string> answer;
  bool start(const std::vector<std::string>&) override { return true; }
  std::optional<std::string> run(const std::vector<std::string>& argv) override {
    ran.push_back(argv);
    return answer;
  }
};

TEST(ZenityDialogs, ArgumentsAndAnswers) {
  RecordingLauncher l;
  ZenityDialogs d(l);
  l.answer = "/music/x.pdf\n";
  EXPECT_EQ(d.open_file("Select PDF sheet music for a;rm -rf.zorv", "PDF Document", {"pdf", "PDF"}),
            std::optional<fs::path>("/music/x.pdf"));
  EXPECT_EQ(l.ran.back(), (std::vector<std::string>{"zenity", "--file-selection",
                                                    "--title=Select PDF sheet music for a;rm -rf.zorv",
                                                    "--file-filter=PDF Document | *.pdf *.PDF"}));
  l.answer.reset();
  EXPECT_FALSE(d.save_file("", "Brimwold Annotations", {"zorv"}, "Song.zorv"));
  EXPECT_EQ(l.ran.back(), (std::vector<std::string>{"zenity", "--file-selection", "--save", "--confirm-overwrite",
                                                    "--filename=Song.zorv",
                                                    "--file-filter=Brimwold Annotations | *.zorv"}));
  l.answer = "/music/\n";
  EXPECT_EQ(d.pick_folder("Link a folder"), std::optional<fs::path>("/music/"));
  // Several files at once, one a line, so that a "|" in a name stays in it.
  l.answer = "/music/a b.pdf\n/music/c|d.zip\n";
  EXPECT_EQ(d.open_files("", "Scores", {"pdf", "zip"}),
            (std::vector<fs::path>{"/music/a b.pdf", "/music/c|d.zip"}));
  EXPECT_EQ(l.ran.back(), (std::vector<std::string>{"zenity", "--file-selection", "--multiple", "--separator=\n",
                                                    "--file-filter=Scores | *.pdf *.zip"}));
  l.answer.reset();
  EXPECT_TRUE(d.open_files("", "Scores", {"pdf"}).empty()) << "cancelled";
  EXPECT_TRUE(chosen_paths(std::string("\r\n\n")).empty());
}

}  // namespace
