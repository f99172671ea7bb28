// libFuzzer entries over what the program receives from others besides rooms and files:
// FUZZ_HANDOVER the message a second start sends the window over its socket (what the window
// takes from it must encode to the same message again); FUZZ_UPDATE the update service's answer
// (a manifest read gives a version, and a check reports Checking's followers in their order);
// FUZZ_ACCOUNT the account service's answers, the first byte choosing the status and the rest
// the body, through the calls the sign-in screens make (an identity read has its token).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#if defined(FUZZ_HANDOVER)
#include "client/src/os_open/macos/handover.hpp"
#elif defined(FUZZ_UPDATE)
#include "client/src/modal_router/updater.hpp"
#elif defined(FUZZ_ACCOUNT)
#include "client/src/api/account.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/api/http.hpp"
#endif

namespace {

#if defined(FUZZ_ACCOUNT)
namespace api = client::api;

// Answers every request with the input: a status chosen by its first byte, the rest as the body.
class Answering final : public api::HttpTransport {
 public:
  explicit Answering(std::string_view input) : input_(input) {}
  base::Result<api::HttpResponse> send(const api::HttpRequest&, const api::HttpOptions&) const override {
    if (input_.empty()) return base::err("no answer");
    static constexpr std::uint16_t kStatuses[] = {200, 201, 204, 400, 401, 403, 404, 409, 422, 429, 500, 503};
    const auto pick = static_cast<unsigned char>(input_[0]);
    const std::uint16_t status = pick < 240 ? kStatuses[pick % std::size(kStatuses)] : static_cast<std::uint16_t>(pick * 3);
    return api::HttpResponse{status, std::string(input_.substr(1))};
  }
  base::Result<void> stream(const api::HttpRequest&, const api::HttpOptions&, const api::StreamSink&) const override {
    return base::err("no stream");
  }

 private:
  std::string_view input_;
};
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
#if defined(FUZZ_HANDOVER)
  namespace desk = client::os_open::macos;
  const desk::Handover taken = desk::decode(bytes);
  for (const auto& a : taken.asked)
    if (a.text.empty() || a.text.find('\0') != std::string::npos) std::abort();
  const desk::Handover again = desk::decode(desk::encode(taken));
  if (again.asked != taken.asked) std::abort();
#elif defined(FUZZ_UPDATE)
  namespace mr = client::modal_router;
  if (auto manifest = mr::read_manifest(bytes); manifest && manifest->version.empty()) std::abort();
  const auto statuses = mr::statuses_of_check(base::Result<std::string>(std::string(bytes)), "1.0.0");
  if (statuses.empty() || statuses.size() > 2) std::abort();
  (void)mr::is_newer_version("1.0.0", bytes);
#elif defined(FUZZ_ACCOUNT)
  const api::Client c(std::make_shared<Answering>(bytes), "https://accounts.example.test", api::HttpOptions{});
  if (auto me = api::fetch_identity(c, "token"); me && me->token.empty()) std::abort();
  if (auto in = api::email_login(c, "a@example.test", "secret"); in)
    if (const auto* who = std::get_if<api::Identity>(&*in); who && who->token.empty()) std::abort();
  (void)api::fetch_providers(c);
  (void)api::fetch_invitations(c, "token");
  (void)api::accept_invitation(c, "token", 7);
#endif
  return 0;
}
