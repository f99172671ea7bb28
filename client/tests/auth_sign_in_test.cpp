// Browser sign-in: PKCE values, the callback parser, and the one-shot loopback listener served
// by real HTTP clients (curl among them).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <future>

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include "client/src/auth/browser_sign_in.hpp"
#include "client/tests/auth_test_support.hpp"
#include "tests/support/run_tool.hpp"

namespace client::auth {
namespace {

using tests::support::FakeAccountService;

// A published pair fixes the whole chain: SHA-256 over the verifier's text, then URL-safe base64
// without padding.
TEST(Pkce, ChallengeMatchesRfc7636AppendixB) {
  EXPECT_EQ(challenge_for("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

// Each round adds 64 + 32 = 96 characters. A uniform draw would miss a given character in 19200
// tries with a chance of about e to the -293, so a failure at the end points to a skewed generator
// and not to bad luck.
TEST(Pkce, VerifiersAndStatesUseTheUnreservedAlphabet) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
  std::set<char> seen;
  for (int i = 0; i < 200; ++i) {
    std::string v = new_verifier(), s = new_state();
    ASSERT_EQ(v.size(), 64u);
    ASSERT_EQ(s.size(), 32u);
    for (char c : v + s) {
      ASSERT_NE(alphabet.find(c), std::string::npos);
      seen.insert(c);
    }
    std::string ch = challenge_for(v);
    // A SHA-256 digest has 256 bits, and at 6 bits a character that takes 43 characters once the
    // padding is dropped.
    ASSERT_EQ(ch.size(), 43u);
    ASSERT_EQ(ch.find('='), std::string::npos);
  }
  // 19200 draws from 66 characters: every one of them turns up.
  EXPECT_EQ(seen.size(), alphabet.size());
}

// Compares with an independent implementation on a fresh verifier each run, where the published
// pair above covers just one value.
TEST(Pkce, ChallengeAgreesWithOpensslCommandLine) {
  std::string verifier = new_verifier();
  // The raw digest is needed here: without -binary openssl prints hexadecimal text, and the next
  // step would encode that text instead of the 32 bytes.
  const auto digest = test_support::run_tool({"openssl", "dgst", "-sha256", "-binary"}, {.input = verifier});
  ASSERT_TRUE(digest.ok()) << "openssl is needed (run scripts/install-deps): " << digest.err;
  const auto text = test_support::run_tool({"openssl", "base64", "-A"}, {.input = digest.out});
  ASSERT_TRUE(text.ok()) << text.err;
  // The URL-safe alphabet without padding, as the challenge is sent.
  std::string expected;
  for (char c : text.out) {
    if (c == '=' || c == '\n') continue;
    expected += c == '+' ? '-' : c == '/' ? '_' : c;
  }
  EXPECT_EQ(expected, challenge_for(verifier));
}

TEST(Callback, ParsesTargets) {
  struct Case {
    const char* target;
    std::optional<CallbackValues> want;
  } cases[] = {
      {"/callback?code=abc&state=xyz", CallbackValues{"abc", "xyz"}},
      {"/callback/extra?state=s&code=c&other=1", CallbackValues{"c", "s"}},
      {"/callback?code=%2B+&state=s", CallbackValues{"+ ", "s"}},
      {"/callback?code=1&code=2&state=s&junk", CallbackValues{"2", "s"}},
      {"/callback?code=&state=", CallbackValues{"", ""}},
      {"/callback?code=abc", std::nullopt},
      {"/callback?state=abc", std::nullopt},
      {"/callback", std::nullopt},
      {"/other?code=a&state=b", std::nullopt},
  };
  // Together the cases say that parameters may come in any order, the last duplicate wins, and
  // unknown or valueless ones are skipped. Both code and state must be present but may be empty,
  // and a path below /callback is accepted. In "%2B+" the escape gives a plus and the bare plus a
  // space.
  for (const auto& c : cases) EXPECT_EQ(parse_callback_target(c.target), c.want) << c.target;
}

// Malformed escapes stay as they were typed instead of failing the whole value. A byte that is not
// valid UTF-8, such as %ff, becomes the replacement character U+FFFD, whose three bytes are EF BF
// BD.
TEST(Callback, UrlDecoding) {
  EXPECT_EQ(urldecode("a%zzb%"), "a%zzb%");
  EXPECT_EQ(urldecode("%C3%A9"), "\xC3\xA9");
  EXPECT_EQ(urldecode("%ff"), "\xEF\xBF\xBD");
  EXPECT_EQ(urldecode("a+b%2b"), "a b+");
}

TEST(Callback, SuccessPageAndAnswerForm) {
  // Pins the page's length in bytes, so an edit to its text has to change this number too.
  EXPECT_EQ(success_page().size(), 342u);
  EXPECT_EQ(http_answer("404 Not Found", "not found"),
            "HTTP/1.1 404 Not Found\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 9\r\n"
            "Connection: close\r\n\r\nnot found");
}

// A connected socket to 127.0.0.1:port, or -1.
int connect_to(std::uint16_t port) {
  // The caller owns the returned descriptor and must close it.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On a refused connection the socket is closed here, since the caller gets -1 and has nothing
  // left to close.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends raw request bytes to the listener and reads the whole answer.
std::string raw_request(std::uint16_t port, const std::string& bytes) {
  int fd = connect_to(port);
  if (fd < 0) return "";
  ::send(fd, bytes.data(), bytes.size(), 0);
  std::string out;
  char buf[1024];
  // Reading goes on until recv returns 0, which works because the listener closes the connection
  // after its answer. If it kept the connection open, this loop would block.
  ssize_t n;
  while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return out;
}

std::string body_of(const std::string& answer) {
  // The body starts four bytes after the start of the blank line's "\r\n\r\n". An answer without
  // that mark, such as the empty one after a failed connect, gives an empty body.
  auto p = answer.find("\r\n\r\n");
  return p == std::string::npos ? "" : answer.substr(p + 4);
}

TEST(LoopbackListener, RefusesWrongHostsPathsAndStatesAndKeepsWaiting) {
  auto listener = LoopbackListener::bind("the-state");
  ASSERT_TRUE(listener) << listener.error();
  // The port has to be read now, because the listener is moved into the waiting task just below.
  const std::uint16_t port = listener->port();
  // wait_for_code blocks and uses the listener up, so it runs on its own thread with the listener
  // moved in. The lambda is mutable because it moves from its own capture.
  auto code = std::async(std::launch::async, [l = std::move(*listener)]() mutable {
    return std::move(l).wait_for_code(std::chrono::seconds(20));
  });
  // The Host value includes the port: the right address with port 1 is refused in the table below.
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  struct Case {
    std::string request;
    std::string status, body;
  } cases[] = {
      {"GET /callback?code=c&state=the-state HTTP/1.1\r\nHOST: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n",
       "400 Bad Request", "bad host"},
      {"GET /callback?code=c&state=the-state HTTP/1.1\r\n\r\n", "400 Bad Request", "bad host"},
      {"GET /callback?code=c&state=the-state HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n", "400 Bad Request", "bad host"},
      {"GET /elsewhere?code=c&state=the-state HTTP/1.1\r\n" + host + "\r\n", "404 Not Found", "not found"},
      {"GET /callback?code=c HTTP/1.1\r\n" + host + "\r\n", "404 Not Found", "not found"},
      {"GET /callback?code=c&state=other HTTP/1.1\r\n" + host + "\r\n", "400 Bad Request", "state mismatch"},
  };
  // The requests go out one after another to the same listener, so each answer also proves that
  // the refusal before it did not end the wait. A callback without a state gets the same 404 as a
  // wrong path, matching the parser's nullopt.
  for (const auto& c : cases) {
    std::string answer = raw_request(port, c.request);
    EXPECT_EQ(answer.substr(0, answer.find("\r\n")), "HTTP/1.1 " + c.status) << c.request;
    EXPECT_EQ(body_of(answer), c.body) << c.request;
  }
  // A client that connects and says nothing does not end the wait either.
  int silent = connect_to(port);
  ASSERT_GE(silent, 0);
  ::close(silent);
  // The code is sent escaped and must come back decoded, as "the code". This first valid request
  // is what finishes the wait.
  std::string answer = raw_request(port, "GET /callback?code=the%20code&state=the-state HTTP/1.1\r\n" + host + "\r\n");
  EXPECT_EQ(answer.substr(0, answer.find("\r\n")), "HTTP/1.1 200 OK");
  EXPECT_EQ(body_of(answer), success_page());
  auto got = code.get();
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(*got, "the code");
}

TEST(LoopbackListener, CurlAsTheBrowser) {
  auto listener = LoopbackListener::bind("st");
  ASSERT_TRUE(listener);
  const std::uint16_t port = listener->port();
  auto code = std::async(std::launch::async, [l = std::move(*listener)]() mutable {
    return std::move(l).wait_for_code(std::chrono::seconds(20));
  });
  // The --noproxy option keeps a proxy set in the environment from taking the request away from
  // the loopback address. The address uses localhost, so that name must pass the host check as
  // well as 127.0.0.1.
  const auto fetched =
      test_support::run_tool({"curl", "-s", "--noproxy", "*",
                              "http://localhost:" + std::to_string(port) + "/callback?code=from-curl&state=st"});
  ASSERT_TRUE(fetched.ok()) << "curl failed: " << fetched.err;
  const std::string& page = fetched.out;
  EXPECT_NE(page.find("You're signed in"), std::string::npos);
  auto got = code.get();
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(*got, "from-curl");
}

TEST(LoopbackListener, TimesOutWithItsSentence) {
  auto listener = LoopbackListener::bind("st");
  ASSERT_TRUE(listener);
  // No client is coming, so the wait can run on the test's own thread and ends after 200 ms.
  auto got = std::move(*listener).wait_for_code(std::chrono::milliseconds(200));
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Timed out waiting for the browser.");
}

TEST(StartUrl, CarriesProviderPortChallengeAndState) {
  // The characters - _ . ~ need no escaping in a URL, so challenges and states pass through as
  // they are.
  EXPECT_EQ(start_url("https://s.example", "google", 5123, "abc-_", "x.y~"),
            "https://s.example/api/auth/desktop/start?provider=google&port=5123&challenge=abc-_&state=x.y~");
  // Every value is percent-encoded, so a provider name cannot add parameters.
  EXPECT_EQ(start_url("https://s", "a&port=1", 2, "c", "s"),
            "https://s/api/auth/desktop/start?provider=a%26port%3D1&port=2&challenge=c&state=s");
}

}  // namespace
}  // namespace client::auth
