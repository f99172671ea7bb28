// Where the service is, which addresses count as loopback or test-safe, and how requests are
// formed (checked on the wire against the fake service).
#include <gtest/gtest.h>

#include "client/src/api/account.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/api/http.hpp"
#include "client/tests/auth_service_fixture.hpp"

namespace client::api {
namespace {

using auth::testing::ScopedEnv;
using auth::testing::ServiceFixture;

// An address loses its outer spaces and its trailing slashes, so that a path such as "/api/x" can
// be appended without doubling the slash.
TEST(ApiBaseUrl, TrimsSpacesAndTrailingSlashesAndFallsBackToTheDefaultOrigin) {
  {
    // The spaces have to go before the slashes: the other way round, the two trailing spaces would
    // shield the three slashes from being cut.
    ScopedEnv env{{"AUTH_SERVER_URL", "  http://127.0.0.1:4000///  "}};
    EXPECT_EQ(auth_base_url(), "http://127.0.0.1:4000");
  }
  {
    // Nothing is left after trimming, so a blank value counts as unset and not as an empty
    // address.
    ScopedEnv env{{"AUTH_SERVER_URL", "   "}};
    EXPECT_EQ(auth_base_url(), kDefaultOrigin);
  }
  {
    ScopedEnv env{{"AUTH_SERVER_URL", std::nullopt}};
    EXPECT_EQ(auth_base_url(), kDefaultOrigin);
  }
}

// Loopback alone is not enough: localhost passes with port 4000 but not with 8080 or with no port.
// The fallback is returned as given, without passing the same check, as the word "fallback" shows.
TEST(ApiBaseUrl, TestServerFromEnvKeepsOnlyTestSafeValues) {
  struct Case {
    const char* value;
    const char* want;
  } cases[] = {
      {"http://localhost:4000", "http://localhost:4000"},
      {"http://localhost:8080", "fallback"},
      {"http://localhost", "fallback"},
      {"http://192.168.1.5:4000", "fallback"},
  };
  for (const auto& c : cases) {
    ScopedEnv env{{"TESSALINE_TEST_SERVER", c.value}};
    EXPECT_EQ(test_server_from_env("TESSALINE_TEST_SERVER", "fallback"), c.want) << c.value;
  }
}

TEST(ApiUrls, TestSafeUrls) {
  struct Case {
    const char* url;
    bool safe;
  } cases[] = {
      {"http://user:pw@127.0.0.1:4000/x", true},
      {"http://[::1]:4000", true},
      {"http://LOCALHOST:4000", true},
      {"http://127.9.9.9:1", true},
      {"http://localhost:+4000", true},
      {"http://[::1]", false},
      {"http://localhost:70000", false},
      {"localhost:4000", false},
      {"http://localhost:5173", false},
      {"http://10.0.0.1:4000", false},
      {"http://localhost.example.com:4000", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_test_safe_url(c.url), c.safe) << c.url;
}

TEST(ApiUrls, LoopbackUrls) {
  struct Case {
    const char* url;
    bool loopback;
  } cases[] = {
      {"http://[::1]:4000/api", true},  {"http://127.1.2.3/", true}, {"https://LocalHost", true},
      {"http://example.com:80", false}, {"not a url", false},        {"http://", false},
      {"http://128.0.0.1:4000", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_loopback_url(c.url), c.loopback) << c.url;
}

// The header is compared as exact text with the port in plain decimal. So, unlike in the address
// checks, capitals fail, and "05000" fails although it is the same number as 5000. A right port
// does not make up for a wrong host.
TEST(ApiUrls, AcceptableHostHeaders) {
  EXPECT_TRUE(is_acceptable_host("localhost:5000", 5000));
  EXPECT_TRUE(is_acceptable_host("127.0.0.1:5000", 5000));
  EXPECT_FALSE(is_acceptable_host("LOCALHOST:5000", 5000));
  EXPECT_FALSE(is_acceptable_host("localhost:05000", 5000));
  EXPECT_FALSE(is_acceptable_host("localhost", 5000));
  EXPECT_FALSE(is_acceptable_host("evil.example:5000", 5000));
}

TEST(ApiUrls, ReasonPhrases) {
  EXPECT_EQ(status_text(502), "502 Bad Gateway");
  EXPECT_EQ(status_text(403), "403 Forbidden");
  EXPECT_EQ(status_text(503), "503 Service Unavailable");
  // A code without a known phrase gives the bare number, with no space after it.
  EXPECT_EQ(status_text(599), "599");
}

TEST(ApiClient, BearerAndJsonBodyReachTheService) {
  ServiceFixture f;
  f.service.answer_json("POST", "/api/x", 200, "{}");
  auto r = f.client().call("POST", "/api/x", std::string_view("tok-1"), R"({"a":1})");
  ASSERT_TRUE(r) << r.error();
  auto reqs = f.service.requests_to("POST", "/api/x");
  // Stops here when nothing arrived, because the lines below index the first request.
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].header("Authorization"), "Bearer tok-1");
  EXPECT_EQ(reqs[0].header("Content-Type"), "application/json");
  EXPECT_EQ(reqs[0].body, R"({"a":1})");
}

TEST(ApiClient, ASessionTokenNeverTravelsOverPlainHttpToAnotherHost) {
  // The port is the discard port of an address that does not route: the refusal must come before
  // any connection is tried.
  Client c = client_for(curl_transport(), "http://example.invalid:9");
  auto r = c.call("GET", "/api/user/me", std::string_view("secret-token"));
  ASSERT_FALSE(r);
  // The exact sentence also shows that no connection was tried, as a failed one would read "Could
  // not reach". It names the host without its port.
  EXPECT_EQ(r.error(), "Refused to send your session to example.invalid over an unencrypted connection.");
  // Over https a token may go to any host; over plain http only to loopback.
  EXPECT_TRUE(may_carry_token("https://accounts.example.com/api"));
  EXPECT_TRUE(may_carry_token("http://127.0.0.1:4000"));
  EXPECT_FALSE(may_carry_token("http://accounts.example.com"));
}

TEST(ApiClient, AnUnansweredRequestIsASentenceWithoutCurlsWords) {
  // Port 9 on loopback: nothing listens, the connection is refused at once.
  Client c = client_for(curl_transport(), "http://127.0.0.1:9");
  auto login = email_login(c, "ana@example.com", "pw-123456");
  ASSERT_FALSE(login);
  EXPECT_EQ(login.error(),
            "Could not reach the sign-in service: the server did not answer. Check that this computer is online, or "
            "try again later.");
  auto me = fetch_identity(c, "tok");
  ASSERT_FALSE(me);
  // rfind with position 0 is a prefix test: only the start of the sentence is fixed. The same
  // failure names the account service here and the sign-in service above.
  EXPECT_EQ(me.error().rfind("Could not reach the account service: the server did not answer.", 0), 0u) << me.error();
  // Every failure reads as a sentence: no curl wording, no address, no code.
  for (int code = 1; code < 100; ++code) {
    // Codes 1 to 99 include numbers curl gives no meaning, so a code without wording of its own
    // still has to yield a full sentence.
    const std::string said(transfer_failure_sentence(code));
    EXPECT_FALSE(said.empty()) << code;
    EXPECT_EQ(said.find("url"), std::string::npos) << code;
    EXPECT_EQ(said.find("curl"), std::string::npos) << code;
    EXPECT_EQ(said.back(), '.') << code;
  }
}

// Both spellings of the proxy variable are set and both no_proxy spellings are unset, so an
// exemption from the environment cannot be what lets the request through.
TEST(ApiClient, LoopbackRequestsIgnoreTheProxySettings) {
  ServiceFixture f;
  // A proxy that does not exist: a request that went through it would fail.
  ScopedEnv proxy{{"http_proxy", "http://127.0.0.1:1"},
                  {"HTTP_PROXY", "http://127.0.0.1:1"},
                  {"no_proxy", std::nullopt},
                  {"NO_PROXY", std::nullopt}};
  f.service.answer_json("GET", "/api/auth/providers", 200, R"({"apple_web":true})");
  auto p = fetch_providers(client());
  // fetch_providers hands back a plain value and no error, so the flag set by the answer and the
  // single recorded request are what prove the call arrived.
  EXPECT_TRUE(p.apple_web);
  EXPECT_EQ(f.service.requests_to("GET", "/api/auth/providers").size(), 1u);
}

// A held transport asks before each request, on the requesting thread: let go, the request reaches
// the service (a whole answer or a stream); refused, it fails with the given sentence and nothing
// is sent.
TEST(ApiClient, AHeldTransportSendsOnlyWhatItIsLetGo) {
  ServiceFixture f;
  f.service.answer_json("GET", "/api/auth/providers", 200, R"({"apple_web":true})");
  // The refused pass has to come first: both passes share one service whose request list keeps
  // growing, so the counts are 0 and then 2. In the other order the refused pass would still see
  // the 2 earlier requests.
  for (const bool let_go : {false, true}) {
    SCOPED_TRACE(let_go ? "let go" : "refused");
    int asked = 0;
    const auto held = held_until(
        curl_transport(),
        [&] {
          ++asked;
          return let_go;
        },
        "the window closed");
    const HttpRequest request{"GET", f.service.base_url() + "/api/auth/providers", {}, std::nullopt};
    const auto whole = held->send(request, HttpOptions{});
    std::string streamed;
    StreamSink sink;
    sink.on_status = [](std::uint16_t) { return true; };
    // The body may arrive in several pieces, so they are joined before the comparison.
    sink.on_data = [&](std::string_view piece) {
      streamed += piece;
      return true;
    };
    const auto stream = held->stream(request, HttpOptions{}, sink);
    // One question for send and one for stream, in either pass: an earlier yes or no is not
    // reused.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(f.service.requests_to("GET", "/api/auth/providers").size(), let_go ? 2u : 0u);
    if (let_go) {
      ASSERT_TRUE(whole);
      EXPECT_EQ(whole->body, R"({"apple_web":true})");
      EXPECT_TRUE(stream);
      EXPECT_EQ(streamed, R"({"apple_web":true})");
    } else {
      ASSERT_FALSE(whole);
      EXPECT_EQ(whole.error(), "the window closed");
      ASSERT_FALSE(stream);
      EXPECT_EQ(stream.error(), "the window closed");
    }
  }
}

// Both results leave the child as its exit code, 0 only when both hold, because a failed EXPECT
// inside it would not reach the parent. With the flag set, port 8080 turns into kDiscardAddress
// and not the default origin, while port 4000 is kept and loses its slash. The changed variables
// end with the child.
TEST(ApiClient, NoDefaultServersKeepsTestRunsOnTestSafeAddresses) {
  // The flag is process-wide and never cleared, so this runs in a child process.
  EXPECT_EXIT(
      {
        set_no_default_servers();
        ::setenv("AUTH_SERVER_URL", "http://localhost:8080", 1);
        bool reserved_refused = auth_base_url() == kDiscardAddress;
        ::setenv("AUTH_SERVER_URL", "http://localhost:4000/", 1);
        bool safe_kept = auth_base_url() == "http://localhost:4000";
        std::exit(reserved_refused && safe_kept ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace client::api
