#pragma once
// The verdicts' part of the dialogs' state: the card of an auditioned bar and the reports on their
// way (their calls are client/src/instrument_steps/audition_verdict.hpp).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/src/channel.hpp"
#include "base/src/result.hpp"
#include "client/src/api/http.hpp"
#include "client/src/modal_router/router.hpp"
#include "client/src/modal_router/verdict_card.hpp"
#include "shared/src/bar_verdict/report.hpp"

namespace client::modals {

// A report on its way: the worker's one answer, the key the verdict is remembered under, the
// bar and the verdict.
struct PendingVerdict {
  base::Receiver<base::Result<void>> result;
  std::string key;
  std::uint32_t staff = 0, bar = 0;
  shared::bar_verdict::Verdict verdict = shared::bar_verdict::Verdict::up;
};

// The verdicts' part of the dialogs' state: the verdict card of an auditioned bar while open, the
// audition's side of it and where the card was drawn last; and what outlives a document: the sends
// under way, where verdicts go and how they travel.
struct AuditionVerdicts {
  std::optional<modal_router::VerdictCard> verdict_card;
  modal_router::VerdictCardHooks verdict;
  std::optional<modal_router::ScreenRect> verdict_rect;
  std::vector<PendingVerdict> pending;
  // A base URL that replaces the account service's for verdicts; none unless set.
  std::optional<std::string> server;
  std::shared_ptr<const api::HttpTransport> transport = api::curl_transport();
};

}  // namespace client::modals
