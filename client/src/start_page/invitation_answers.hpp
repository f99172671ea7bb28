#pragma once
// Accepting and declining invitations off the UI thread: the answer goes to a worker, the frame
// collects the outcome later, and the invitation's buttons stay disabled meanwhile.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/src/workers.hpp"
#include "base/src/result.hpp"

namespace client::start_page {

// What the account side can do with an invitation; the default answers that it is not available.
struct InvitationService {
  std::function<base::Result<std::string>(std::int64_t id)> accept;  // the room code to join
  std::function<base::Result<void>(std::int64_t id)> decline;
};

struct InvitationOutcome {
  std::int64_t id = 0;
  bool accepted = false;
  std::optional<std::string> room_code;  // to join, after an accepted invitation
  std::optional<std::string> error;
};

// The service's own accept and decline calls, with the signed-in token.
InvitationService invitation_service(std::string token);

inline constexpr std::string_view kInvitationsUnavailable = "Invitations need an account and a server.";

class InvitationAnswers {
 public:
  // Runs a job away from the UI thread (by default on a thread of this object's, joined when it
  // goes; tests run it by hand).
  using Runner = std::function<void(std::function<void()>)>;
  explicit InvitationAnswers(InvitationService service, Runner runner = {});

  // Starts the answer unless one for this invitation is already on its way.
  void answer(std::int64_t id, bool accept, std::function<void()> repaint = {});
  std::vector<InvitationOutcome> drain();
  std::vector<std::int64_t> answering() const;

 private:
  struct Shared {
    std::mutex mutex;
    std::vector<InvitationOutcome> done;
    std::vector<std::int64_t> busy;
  };
  InvitationService service_;
  Runner runner_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  // The default runner's threads. Last, so that they end before the rest goes.
  std::unique_ptr<base::Workers> workers_ = std::make_unique<base::Workers>();
};

}  // namespace client::start_page
