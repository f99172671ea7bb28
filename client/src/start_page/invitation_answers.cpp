/*
 * Hands each answer to a runner and tracks it in one block shared under a mutex: answer marks the
 * id busy, the job calls the service and stores an outcome, and drain takes the stored outcomes
 * away, leaving the list empty. The job holds copies and the shared block, not the object itself.
 */
#include "client/src/start_page/invitation_answers.hpp"

#include <algorithm>
#include <memory>
#include <thread>

#include "client/src/api/conventions.hpp"
#include "client/src/api/rooms.hpp"

namespace client::start_page {

InvitationService invitation_service(std::string token) {
  InvitationService s;
  s.accept = [token](std::int64_t id) { return api::accept_invitation(api::client(), token, id); };
  s.decline = [token](std::int64_t id) { return api::decline_invitation(api::client(), token, id); };
  return s;
}

InvitationAnswers::InvitationAnswers(InvitationService service, Runner runner)
    : service_(std::move(service)), runner_(std::move(runner)) {
  if (!runner_) runner_ = [w = workers_.get()](std::function<void()> job) { w->spawn(std::move(job)); };
}

void InvitationAnswers::answer(std::int64_t id, bool accept, std::function<void()> repaint) {
  {
    std::lock_guard lock(shared_->mutex);
    // A repeated click on the same invitation is dropped until its first answer is stored.
    if (std::find(shared_->busy.begin(), shared_->busy.end(), id) != shared_->busy.end()) return;
    shared_->busy.push_back(id);
  }
  auto shared = shared_;
  auto service = service_;
  runner_([shared, service, id, accept, repaint = std::move(repaint)] {
    InvitationOutcome out;
    out.id = id;
    out.accepted = accept;
    if (accept) {
      if (!service.accept) {
        out.error = std::string(kInvitationsUnavailable);
      } else if (auto r = service.accept(id)) {
        out.room_code = *r;
      } else {
        out.error = r.error();
      }
    } else {
      if (!service.decline) {
        out.error = std::string(kInvitationsUnavailable);
      } else if (auto r = service.decline(id); !r) {
        out.error = r.error();
      }
    }
    {
      // Both lists change under one lock, so no reader finds the invitation neither busy nor done.
      // The lock is released before repaint, which may therefore call drain itself.
      std::lock_guard lock(shared->mutex);
      std::erase(shared->busy, id);
      shared->done.push_back(std::move(out));
    }
    if (repaint) repaint();
  });
}

std::vector<InvitationOutcome> InvitationAnswers::drain() {
  std::lock_guard lock(shared_->mutex);
  return std::exchange(shared_->done, {});
}

std::vector<std::int64_t> InvitationAnswers::answering() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->busy;
}

}  // namespace client::start_page
