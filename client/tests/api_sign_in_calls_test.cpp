// The sign-in and account calls on the wire, and how their refusals become sentences.
#include <gtest/gtest.h>

#include "client/src/api/account.hpp"
#include "client/tests/api_calls_json_support.hpp"
#include "client/tests/auth_service_fixture.hpp"

namespace client::api {
namespace {

using auth::testing::kAccountMe;
using auth::testing::ServiceFixture;
using tests::support::json_answer;
using tests::support::text_answer;

// Each call is made once through one client, then its recorded request is looked up by path, so a
// call that sent twice or went to another path fails on the count of one.
TEST(SignInCalls, WireForms) {
  ServiceFixture f;
  // Login, sign-up, verification and reset get back only a session id; the account read scripted
  // here is the second step they take with it as bearer token.
  f.service.answer_json("GET", "/api/user/me", 200, kAccountMe);
  for (const char* path : {"/api/auth/email/login", "/api/auth/email/signup", "/api/auth/email/verify",
                           "/api/auth/email/reset-password/code"})
    f.service.answer_json("POST", path, 200, R"({"session_id":"s"})");
  f.service.answer_json("POST", "/api/auth/email/resend", 200, "{}");
  f.service.answer_json("POST", "/api/auth/email/forgot-password", 200, "{}");
  auto c = f.client();
  ASSERT_TRUE(email_login(c, "a@b", "pw1"));
  // The two passwords differ on purpose: swapped fields would show in the body, and the call has
  // to send both as typed instead of refusing the mismatch itself.
  ASSERT_TRUE(email_signup(c, "a@b", "ann", "pw1", "pw2"));
  ASSERT_TRUE(verify_email_code(c, "a@b", "123456"));
  ASSERT_TRUE(resend_verification(c, "a@b"));
  ASSERT_TRUE(request_forgot_password(c, "a@b"));
  ASSERT_TRUE(reset_password_with_code(c, "a@b", "654321", "n1", "n2"));
  struct Case {
    const char* path;
    const char* body;  // JSON text
  } cases[] = {
      {"/api/auth/email/login", R"({"email":"a@b","password":"pw1"})"},
      {"/api/auth/email/signup", R"({"email":"a@b","password":"pw1","password_confirmation":"pw2","username":"ann"})"},
      {"/api/auth/email/verify", R"({"code":"123456","email":"a@b"})"},
      {"/api/auth/email/resend", R"({"email":"a@b"})"},
      {"/api/auth/email/forgot-password", R"({"email":"a@b"})"},
      {"/api/auth/email/reset-password/code",
       R"({"code":"654321","email":"a@b","new_password":"n1","new_password_confirmation":"n2"})"},
  };
  for (const auto& k : cases) {
    auto reqs = f.service.requests_to("POST", k.path);
    // Stops the test before reqs[0] is read from an empty list.
    ASSERT_EQ(reqs.size(), 1u) << k.path;
    // Both sides pass through the same function, so the table's JSON is compared in one common
    // form and not by its layout.
    EXPECT_EQ(testing::compact_of(reqs[0].body), testing::compact_of(k.body)) << k.path;
    EXPECT_EQ(reqs[0].header("Content-Type"), "application/json");
    // These calls are made before there is a session, so no bearer token may go with them.
    EXPECT_FALSE(reqs[0].header("Authorization")) << k.path;
  }
  // Every session read carried its new token.
  for (const auto& r : f.service.requests_to("GET", "/api/user/me")) EXPECT_EQ(r.header("Authorization"), "Bearer s");
}

// A login refusal has three outcomes. A 403 whose text contains email_not_verified is a successful
// result that asks for verification; a 401 with an empty or blank body gives the stock sentence;
// any other 401 text here is passed on exactly, outer spaces included.
TEST(SignInCalls, LoginRefusals) {
  ServiceFixture f;
  struct Case {
    int status;
    std::string body;
    std::optional<std::string> sentence;  // nothing: verification required
  } cases[] = {
      {403, "error: email_not_verified, check your inbox", std::nullopt},
      {401, "   ", "Invalid credentials."},
      {401, "", "Invalid credentials."},
      {401, "  Your account is locked. ", "  Your account is locked. "},
  };
  for (const auto& k : cases) {
    f.service.replace("POST", "/api/auth/email/login", text_answer(k.status, k.body));
    auto r = email_login(f.client(), "Ann@Example.com", "pw");
    if (!k.sentence) {
      ASSERT_TRUE(r);
      // The answer holds no address, so this one comes from the call's argument, with its capitals
      // kept.
      EXPECT_EQ(std::get<VerificationRequired>(*r).email, "Ann@Example.com");
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), *k.sentence);
    }
  }
}

// A 200 without a session means different things to the two calls: sign-up may report that
// verification is required, which is a success, while verification without a session is a failure.
TEST(SignInCalls, SignUpVerificationAndMissingSessions) {
  ServiceFixture f;
  f.service.answer_json("POST", "/api/auth/email/signup", 200, R"({"verification_required":true})");
  auto r = email_signup(f.client(), "typed@x", "ann", "pw", "pw");
  ASSERT_TRUE(r);
  EXPECT_EQ(std::get<VerificationRequired>(*r).email, "typed@x");

  // The session is read from "session_id"; under another key it counts as missing, despite the
  // 200.
  f.service.answer_json("POST", "/api/auth/email/verify", 200, R"({"session":"wrong-key"})");
  auto v = verify_email_code(f.client(), "a@b", "123456");
  ASSERT_FALSE(v);
  EXPECT_EQ(v.error(), "Verification returned no session.");
}

// Refusal codes are matched after trimming but with case kept: " verification_expired \n" is
// recognised, while "TOO_MANY_ATTEMPTS" falls through to the general wrong-code sentence.
TEST(SignInCalls, CodeRefusalTables) {
  ServiceFixture f;
  struct Case {
    std::string body, want;
  } verify[] = {
      {" verification_expired \n", "That code has expired. Send yourself a new one."},
      {"too_many_attempts", "Too many attempts on that code. Send yourself a new one."},
      {"TOO_MANY_ATTEMPTS", "That code is not right. Check the email and try again."},
  };
  for (const auto& k : verify) {
    f.service.replace("POST", "/api/auth/email/verify", text_answer(400, k.body));
    auto r = verify_email_code(f.client(), "a@b", "1");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), k.want);
  }
  // Unlike verification, a reset shows an unknown code to the user, trimmed: "  weird_code "
  // becomes "weird_code". Only an empty body gets the general sentence.
  struct Reset {
    std::string body, want;
  } resets[] = {
      {"", "Could not reset your password. Please try again."},
      {"invalid_code", "That code is not right. Check the email and try again."},
      {"reset_expired", "That code has expired. Send yourself a new one."},
      {"too_many_attempts", "Too many attempts on that code. Send yourself a new one."},
      {"  weird_code ", "weird_code"},
  };
  for (const auto& k : resets) EXPECT_EQ(reset_refusal_message(k.body), k.want);
}

// An empty body and a single space both lead to the call's own sentence, whether the status is 500
// or 429.
TEST(SignInCalls, ResendAndForgotPasswordRefusalsAreFailures) {
  ServiceFixture f;
  f.service.answer("POST", "/api/auth/email/resend", text_answer(500, ""));
  auto r = resend_verification(f.client(), "a@b");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Could not send a new code. Try again shortly.");
  f.service.answer("POST", "/api/auth/email/forgot-password", text_answer(429, " "));
  auto g = request_forgot_password(f.client(), "a@b");
  ASSERT_FALSE(g);
  EXPECT_EQ(g.error(), "Could not send recovery instructions. Try again shortly.");
}

TEST(SignInCalls, UnreachableServiceSentences) {
  // Set before client() is called, so that the client is made for an address where nothing
  // listens.
  auth::testing::ScopedEnv env{{"AUTH_SERVER_URL", "http://127.0.0.1:9"}};
  auto c = client();
  auto login = email_login(c, "a", "b");
  ASSERT_FALSE(login);
  // Only the start is compared, since the rest is the transport's own error text. With position 0,
  // rfind can match nowhere but at the beginning.
  EXPECT_EQ(login.error().rfind("Could not reach the sign-in service: ", 0), 0u);
  auto me = fetch_identity(c, "t");
  ASSERT_FALSE(me);
  EXPECT_EQ(me.error().rfind("Could not reach the account service: ", 0), 0u);
  auto dev = dev_persona_login(c, "p");
  ASSERT_FALSE(dev);
  EXPECT_EQ(dev.error().rfind("Could not reach the dev login: ", 0), 0u);
  // The provider list has no failure to report: an unreachable service yields the defaults.
  EXPECT_EQ(fetch_providers(c), Providers{});
}

// Fields are read strictly: an empty display name becomes no name while an empty username stays an
// empty string, and "yes" is not a boolean, so needs_username is false. The token is the one
// passed in, as the answer has none.
TEST(AccountRead, IdentityFromAnswers) {
  ServiceFixture f;
  f.service.answer_json("GET", "/api/user/me", 200,
                        R"({"authenticated":true,"display_name":"","username":"","needs_username":"yes"})");
  auto id = fetch_identity(f.client(), "the-token");
  ASSERT_TRUE(id) << id.error();
  EXPECT_EQ(id->token, "the-token");
  EXPECT_FALSE(id->display_name);
  EXPECT_EQ(id->username, "");
  EXPECT_FALSE(id->needs_username);

  // An email alone does not make an account: without "authenticated" a 200 is taken as signed out.
  f.service.replace("GET", "/api/user/me", json_answer(200, R"({"email":"a@b"})"));
  auto out = fetch_identity(f.client(), "t");
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error(), kSignedOut);
}

TEST(AccountRead, DevLoginAndExchangeRefusals) {
  ServiceFixture f;
  f.service.answer_json("GET", "/api/auth/dev", 403, "{}");
  auto dev = dev_persona_login(f.client(), "teacher");
  ASSERT_FALSE(dev);
  // The dev login's sentence carries the status and its reason; the exchange below hides its 400
  // behind a fixed sentence.
  EXPECT_EQ(dev.error(), "Dev login refused (403 Forbidden). Is ALLOW_DEV_LOGIN set on auth_server?");
  f.service.answer_json("POST", "/api/auth/desktop/exchange", 400, "{}");
  auto ex = exchange(f.client(), "c", "v");
  ASSERT_FALSE(ex);
  EXPECT_EQ(ex.error(), "Sign-in could not be completed.");
}

// The fallback works field by field: email's false is taken, google's "no" has the wrong type and
// leaves its default of true, and apple_web's true is taken.
TEST(AccountRead, ProvidersFallBackToTheDefaults) {
  ServiceFixture f;
  f.service.answer_json("GET", "/api/auth/providers", 200, R"({"email":false,"google":"no","apple_web":true})");
  EXPECT_EQ(fetch_providers(f.client()), (Providers{false, true, true}));
  // With a 500 the defaults stand as a whole, even though the body is well-formed JSON.
  f.service.replace("GET", "/api/auth/providers", json_answer(500, R"({"apple_web":true})"));
  EXPECT_EQ(fetch_providers(f.client()), Providers{});
}

}  // namespace
}  // namespace client::api
