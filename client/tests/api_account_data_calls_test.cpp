// The account-change, moderation and data calls on the wire (with the minting of audio links),
// with the way each reads its answers and refusals.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "client/src/api/deletion.hpp"
#include "client/src/api/moderation.hpp"
#include "client/src/api/rooms.hpp"
#include "client/src/api/service_data.hpp"
#include "client/src/audio_qr/audio_qr.hpp"
#include "client/tests/api_calls_json_support.hpp"
#include "client/tests/api_service_fixture.hpp"
#include "client/tests/sent_json.hpp"

namespace client::api {
namespace {

using ServiceFixture = testing::DirectService;
using client::testing::json_compact;
using testing::delete_account_body_text;
using testing::deletion_method_from_text;
using testing::deletion_refusal_for;
using testing::deletion_summary_from_text;
using testing::moderation_outcome_of;
using testing::username_refusal_for;
using testing::only;
using testing::unreachable_client;
using tests::support::json_answer;
using tests::support::text_answer;

TEST(AccountChanges, UsernameWireAndRefusals) {
  ServiceFixture f;
  // The answer has an empty body, so success rests on the status alone.
  f.service.answer_json("POST", "/api/user/username", 200, "");
  // The name returned is the cleaned one: trimmed, without the @ and in lower case. The request
  // checked below still carries the name as it was typed.
  EXPECT_EQ(set_username(f.client(), "tok", " @Ann_Lee ").value_or(""), "ann_lee");
  EXPECT_EQ(json_compact(only(f.service, "POST", "/api/user/username").body), R"({"username":" @Ann_Lee "})");
  struct Case {
    int status;
    const char* answer;  // JSON
    const char* want;
  } cases[] = {
      {409, R"({"error":"invalid_username"})", "That name is already taken."},
      {500, R"({"error":"taken"})", "That name is already taken."},
      {401, R"({"error":"invalid_username"})", "Use 3–32 lowercase letters, numbers or underscores."},
      {401, "null", "Sign in again to choose your name."},
      {400, "null", "Use 3–32 lowercase letters, numbers or underscores."},
      {500, "null", "Could not save your name. Please try again."},
  };
  // The rows fix which sign wins. Status 409 means taken even when the body says invalid_username,
  // and "taken" in the body wins over status 500. An invalid_username in the body also wins over
  // 401, and with no error in the body the status alone decides.
  for (const auto& k : cases) EXPECT_EQ(username_refusal_for(k.status, k.answer), k.want);
}

TEST(AccountChanges, DeletionWireAndAnswers) {
  ServiceFixture f;
  f.service.answer_json("POST", "/api/account/delete/request", 200, R"({"method":"code"})");
  // A body that is not JSON must not turn a verified code into a failure, because the status is
  // what counts.
  f.service.answer_json("POST", "/api/account/delete/verify", 200, "not json");
  f.service.answer_json(
      "DELETE", "/api/account", 200,
      R"({"summary":[{"count":2},{"label":"Rooms","count":-3},{"label":"Scores","count":2.5,"outcome":"kept"}]})");
  auto c = f.client();
  auto method = request_deletion_code(c, "tok");
  ASSERT_TRUE(method);
  // The answer names no address, and the method is still accepted with an empty one.
  EXPECT_EQ(*method, DeletionMethod(DeletionByCode{""}));
  EXPECT_TRUE(verify_deletion_code(c, "tok", "123456"));
  auto rows = delete_account(c, "tok", ConfirmWithCode{"123456"});
  ASSERT_TRUE(rows);
  // The row without a label is left out. A missing outcome reads as "deleted", the negative count
  // is kept as sent, and 2.5 is not a whole number, so it becomes 0.
  EXPECT_EQ(*rows, (std::vector<DeletionSummaryRow>{{"Rooms", "deleted", -3}, {"Scores", "kept", 0}}));
  EXPECT_EQ(only(f.service, "POST", "/api/account/delete/request").body, "{}");
  EXPECT_EQ(only(f.service, "POST", "/api/account/delete/verify").body, R"({"code":"123456"})");
  // The code travels twice: once to be verified and once more with the deletion itself.
  EXPECT_EQ(only(f.service, "DELETE", "/api/account").body, R"({"code":"123456"})");
  // The address is sent as typed, with its capital letter.
  EXPECT_EQ(delete_account_body_text(ConfirmWithEmail{"Ann@x"}), R"({"confirm_email":"Ann@x"})");
  // When the sole row has no label, the summary is still not empty: it names the account itself.
  EXPECT_EQ(deletion_summary_from_text(R"({"summary":[{"count":1}]})"),
            (std::vector<DeletionSummaryRow>{{"Account and profile", "deleted", 1}}));
  // An unknown method is refused rather than treated as one of the known ones.
  EXPECT_FALSE(deletion_method_from_text(R"({"method":"sms"})"));
}

TEST(AccountChanges, DeletionRefusals) {
  struct Case {
    int status;
    const char* answer;  // JSON
    const char* want;
  } cases[] = {
      {429, R"({"error":"cooldown","message":"Wait 30 s."})", "Wait 30 s."},
      {429, R"({"error":"cooldown"})", "Please wait a moment before asking for another code."},
      {400, R"({"error":"invalid_code"})", "That code is not right. Check the email and try again."},
      {400, R"({"error":"code_expired"})", "That code has expired. Ask for a new one."},
      {502, R"({"error":"email_failed"})", "We could not send the email. Please try again in a moment."},
      {429, R"({"error":"rate_limited"})", "Too many attempts. Try again shortly."},
      {400, R"({"error":"code_required"})", "Enter the code we emailed you."},
      {400, R"({"error":"too_many_attempts"})", "Too many wrong codes. Ask for a new one."},
      {400, R"({"error":"mystery"})", "That address does not match this account."},
      {401, "null", "Sign in again before deleting your account."},
      {404, "null", "This server is out of date and cannot manage accounts yet. Nothing was changed."},
      {500, R"({"error":"mystery"})", "Could not delete your account."},
  };
  // The error code in the body is looked at before the status: 429 gives different texts for
  // cooldown and rate_limited. A cooldown shows the server's own message if there is one. An
  // unknown code falls back on the status, so "mystery" reads as a wrong address at 400 and as a
  // general failure at 500.
  for (const auto& k : cases) EXPECT_EQ(deletion_refusal_for(k.status, k.answer), k.want);
}

TEST(Moderation, CallsAndOutcomes) {
  ServiceFixture f;
  // The base ends in extra slashes on purpose: the requests must still arrive at the plain paths
  // registered below.
  const std::string base = f.service.base_url() + "//";
  f.service.answer_json("POST", "/api/moderation/blocks", 200, "not json");
  f.service.answer_json("GET", "/api/moderation/blocks", 200,
                        R"({"blocked":[{"username":"bo"},{"nope":1},{"username":""},{"username":"cy"}]})");
  // The fake sees paths decoded; what went on the wire is the request target.
  f.service.answer_json("DELETE", "/api/moderation/blocks/a b/cé", 403, R"({"error":"Not yours."})");
  auto t = curl_transport();
  // Blocking succeeds on the status although the body cannot be read. Listing, at the end of this
  // test, fails on the same body because it needs the names in it.
  EXPECT_TRUE(moderation::block_user(t, base, "tok", " bo "));
  EXPECT_EQ(json_compact(only(f.service, "POST", "/api/moderation/blocks").body), R"({"username":" bo "})");
  // Entries with no username or an empty one are skipped, and the rest keep their order.
  EXPECT_EQ(moderation::list_blocks(t, base, "tok").value_or(std::vector<std::string>{}),
            (std::vector<std::string>{"bo", "cy"}));
  EXPECT_EQ(moderation::unblock_user(t, base, "tok", "a b/cé").error(), "Not yours.");
  // The slash inside the name is escaped as %2F, so the name stays one segment of the path. The
  // space becomes %20, and the é becomes its two UTF-8 bytes.
  EXPECT_EQ(only(f.service, "DELETE", "/api/moderation/blocks/a b/cé").target,
            "/api/moderation/blocks/a%20b%2Fc%C3%A9");
  EXPECT_EQ(moderation::unblock_path(".."), "/api/moderation/blocks");
  // "." and ".." would address the list itself: refused before anything is sent.
  EXPECT_FALSE(moderation::unblock_user(t, base, "tok", ".."));
  // A DELETE sent for ".." would have arrived at this path, so an empty list shows that the
  // refusal came first.
  EXPECT_TRUE(f.service.requests_to("DELETE", "/api/moderation/blocks").empty());

  using moderation::kUnreachable;
  struct Case {
    // Empty when no answer came at all.
    std::optional<std::pair<std::uint16_t, std::string>> reply;  // the answer as JSON
    // Empty when the outcome is a success.
    std::optional<std::string> error;
  } cases[] = {
      {std::nullopt, std::string(kUnreachable)},
      {std::make_pair<std::uint16_t, std::string>(403, R"({"error":""})"), std::string(kUnreachable)},
      {std::make_pair<std::uint16_t, std::string>(403, R"({"error":5})"), std::string(kUnreachable)},
      {std::make_pair<std::uint16_t, std::string>(403, R"({"error":"Blocked."})"), "Blocked."},
      {std::make_pair<std::uint16_t, std::string>(204, "null"), std::nullopt},
  };
  // A refusal shows the server's text only if it is a string with something in it: an empty text
  // and the number 5 both fall back on the general message. The 204 with a null body is a success.
  for (const auto& k : cases) {
    auto r = moderation_outcome_of(k.reply);
    if (k.error)
      EXPECT_EQ(r.error(), *k.error);
    else
      EXPECT_TRUE(r);
  }
  f.service.replace("GET", "/api/moderation/blocks", json_answer(200, "not json"));
  EXPECT_EQ(moderation::list_blocks(t, base, "tok").error(), kUnreachable);
}

// The service's copy of the overrides: an object (unknown members ignored, a missing one at its
// default) or the two values as an array in order; a member given twice is refused.
TEST(ServiceData, TheOverridesCopyReadsBothFormsAndRefusesARepeatedMember) {
  // The last two members are compared only where ok is true.
  struct Case {
    const char* body;
    bool ok;
    const char* json;
    std::int64_t changed_at_ms;
  };
  // Missing and null overrides both read as an empty text, and a missing time reads as 0. In the
  // array form the overrides come first and the time second. A time given as the text "5" is
  // refused, not converted.
  for (const Case& c : {Case{R"({"overrides":{"a":1},"changed_at_ms":5,"later":true})", true, R"({"a":1})", 5},
                        Case{R"({"changed_at_ms":5})", true, "", 5},
                        Case{R"({"overrides":null})", true, "", 0},
                        Case{R"([{"a":1},9])", true, R"({"a":1})", 9},
                        Case{R"({"overrides":{"a":1},"overrides":{"b":2},"changed_at_ms":5})", false, "", 0},
                        Case{R"({"overrides":{"a":1},"changed_at_ms":5,"changed_at_ms":6})", false, "", 0},
                        Case{R"({"changed_at_ms":"5"})", false, "", 0}}) {
    const auto r = read_remote_overrides(c.body);
    ASSERT_EQ(bool(r), c.ok) << c.body;
    if (!r) {
      // Only the start of the message is compared, since the rest may hold the details of the
      // failure.
      EXPECT_EQ(r.error().rfind("error decoding response body", 0), 0u) << r.error();
      continue;
    }
    EXPECT_EQ(r->json(), c.json) << c.body;
    EXPECT_EQ(r->changed_at_ms, c.changed_at_ms) << c.body;
  }
}

TEST(ServiceData, FavouritesOverridesVerdictsAndAudioLinks) {
  ServiceFixture f;
  const std::string base = f.service.base_url() + "/";
  auto t = curl_transport();
  f.service.answer_json("PUT", "/api/user/favorite-tools", 200, R"({"tools":["pen"],"changed_at_ms":7})");
  f.service.answer_json("GET", "/api/user/favorite-tools", 204, "");
  auto saved = favorites::save(t, base, "tok", {"pen", "text"}, 42);
  ASSERT_TRUE(saved) << saved.error();
  // The service's answer is what counts, not what was sent: two tools at 42 went out, and one tool
  // at 7 comes back.
  EXPECT_EQ(*saved, (RemoteFavorites{{"pen"}, 7}));
  EXPECT_EQ(json_compact(only(f.service, "PUT", "/api/user/favorite-tools").body),
            R"({"changed_at_ms":42,"tools":["pen","text"]})");
  // Status 204 is a success without a body, but this call needs a list to read, so the empty body
  // is an error.
  auto empty = favorites::call(t, base, "tok", "GET", std::nullopt);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().rfind("error decoding response body", 0), 0u);

  f.service.answer_json("GET", "/api/user/score-overrides", 404, "{}");
  // The body "{}" holds no reason, so the message is made from the status.
  EXPECT_EQ(score_overrides::call(t, base, "tok", "GET", std::nullopt).error(), "status 404");
  f.service.answer_json("PUT", "/api/user/score-overrides", 200, R"([{"a":1},9])");
  auto ov = score_overrides::call(t, base, "tok", "PUT", nlohmann::json{{"overrides", {{"a", 1}}}});
  ASSERT_TRUE(ov) << ov.error();
  // The array form is accepted through the call as well, not just by the reader tested above.
  EXPECT_EQ(ov->json(), R"({"a":1})");
  EXPECT_EQ(ov->changed_at_ms, 9);
  // An empty object gives the same empty text as having no overrides.
  EXPECT_EQ((RemoteOverrides{nlohmann::json::object(), 0}.json()), "");

  f.service.answer_json("POST", "/api/reader/bar-verdict", 400, R"({"error":"bar out of range"})");
  EXPECT_EQ(verdicts::submit_bar_verdict(t, base, std::nullopt, R"({"bar":1})").error(), "bar out of range");
  auto v = f.service.requests_to("POST", "/api/reader/bar-verdict");
  ASSERT_EQ(v.size(), 1u);
  // Without a token the verdict is still sent, just with no Authorization header. Its body goes
  // out exactly as given.
  EXPECT_FALSE(v[0].header("Authorization"));
  EXPECT_EQ(v[0].body, R"({"bar":1})");
  f.service.replace("POST", "/api/reader/bar-verdict", text_answer(503, "down"));
  // The body "down" is not JSON and gives no reason, so the message is built from the status and
  // its standard phrase.
  EXPECT_EQ(verdicts::submit_bar_verdict(t, base, std::string_view("tok"), "{}").error(),
            "the server answered 503 Service Unavailable");

  const std::string mint_base = f.service.base_url();
  f.service.answer_json("POST", "/api/export/qr-tokens", 200,
                        R"({"tokens":[{"audio_id":"a1","url":"https://l/1"},{"audio_id":2,"url":"x"}]})");
  auto links = mint_audio_qr_links_at(t, mint_base, "tok", R"({"clips":[]})");
  ASSERT_TRUE(links) << links.error();
  // The second entry has a number as its audio_id and is skipped, without spoiling the link beside
  // it.
  const std::map<std::string, std::string> want_links{{"a1", "https://l/1"}};
  EXPECT_EQ(*links, want_links);
  // A reply whose "tokens" is empty is a success with no links.
  f.service.replace("POST", "/api/export/qr-tokens", json_answer(200, R"({"tokens":[]})"));
  auto none = mint_audio_qr_links_at(t, mint_base, "tok", "{}");
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->empty());
  // An empty body gives the general text, or the out-of-date text at 404. A message that is
  // present is passed on even when it is empty, unlike the empty error of a moderation refusal,
  // which is replaced.
  struct Case {
    int status;
    std::string body, want;
  } refusals[] = {
      {500, "", "the service refused them"},
      {404, "", std::string(kAccountsOutOfDate)},
      {422, R"({"message":""})", ""},
  };
  for (const auto& k : refusals) {
    f.service.replace("POST", "/api/export/qr-tokens", json_answer(k.status, k.body));
    EXPECT_EQ(mint_audio_qr_links_at(t, mint_base, "tok", "{}").error(), k.want);
  }
}

}  // namespace
}  // namespace client::api
