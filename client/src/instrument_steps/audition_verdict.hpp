#pragma once
// The user's verdicts on the doubtful bars of an auditioned passage: a thumbs up is sent at
// once, a thumbs down opens a card where the user names what was wrong. Sending builds and
// checks the report here, then a "bar-verdict" worker draws a picture of the bar from the PDF
// when asked to and posts the report to the reader service; each frame collects the finished
// sends, remembers the verdicts that arrived and thanks the user or says that sending failed.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/src/channel.hpp"
#include "base/src/result.hpp"
#include "client/src/api/http.hpp"
#include "client/src/modal_router/router.hpp"
#include "client/src/modal_router/verdict_card.hpp"
#include "client/src/tools/audition_painters.hpp"
#include "client/src/tools/verdict_rows.hpp"
#include "shared/src/bar_verdict/report.hpp"
#include "client/src/modals/modals_verdicts.hpp"
#include "score_reader/src/notation/page.hpp"
#include "shared/src/audition/passage.hpp"

namespace client::history {
class HistoryManager;
}

namespace client::instrument_steps {

// The verdicts' part of the dialogs' state (modals/modals_verdicts.hpp).
using ::client::modals::AuditionVerdicts;
using ::client::modals::PendingVerdict;

namespace audition_verdict {

// What the verdicts read of the others, each looked at when a verdict call runs.
class Host {
 public:
  virtual ~Host() = default;
  // The settings: the remembered verdicts, the picture setting, the reporter id.
  virtual history::HistoryManager* history() const = 0;
  // The score's reading (none until it is read) and its identity.
  virtual std::shared_ptr<const std::vector<score_reader::notation::PageNotation>> score_reading() const = 0;
  virtual std::optional<shared::bar_verdict::ReportScore> reading_identity() const = 0;
  // The open PDF's bytes; none without one.
  virtual std::optional<std::vector<std::uint8_t>> pdf() const = 0;
  // The account's session token; none when signed out.
  virtual std::optional<std::string> session_token() const = 0;
  // Runs the job on one of the dialogs' workers (throws std::system_error without a thread).
  virtual void spawn_worker(std::function<void()> job) const = 0;
  // The selected passage (none without one) and the word at one of its bars after a verdict
  // (none while the board has no tools).
  virtual const shared::audition::AuditionPassage* passage() const = 0;
  virtual std::optional<::client::tools::audition_verdict::RowsNote>* note() const = 0;
  // A frame asked for.
  virtual void repaint() const = 0;
};

// The record every verdict call is handed.
struct Deps {
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

// The verdict remembered for a bar of the passage's page; none without a passage or a read score.
std::optional<shared::bar_verdict::Verdict> verdict_for(const Deps& d, std::uint32_t staff,
                                                        std::uint32_t bar);
// A thumb clicked: up closes the card and sends at once; down opens the card at the thumb's
// left edge and bottom.
void thumb(AuditionVerdicts& v, const Deps& d, std::uint32_t staff, std::uint32_t bar, bool up, float x, float y);
void open_audition_verdict_card(AuditionVerdicts& v, const Deps& d, std::uint32_t staff, std::uint32_t bar, float x,
                                float y);
// The card closes, and where it was drawn last is forgotten.
void close_card(AuditionVerdicts& v);
// True when a report was built, passed its checks and was handed to a worker.
bool send_audition_verdict(AuditionVerdicts& v, const Deps& d, std::uint32_t staff, std::uint32_t bar,
                           const shared::bar_verdict::VerdictChoice& choice);
// The open card's Send.
void send_audition_verdict_card(AuditionVerdicts& v, const Deps& d);
// Finished sends collected; true while some are still on their way.
bool tick(AuditionVerdicts& v, const Deps& d);

// Hands the report to one of the dialogs' workers, which runs send_report with these parts; without
// a thread the channel is closed and the send is collected as not sent (audition_verdict_report.cpp,
// so that the job's moves and frees are compiled with the worker's side).
void spawn_report(const Deps& d, shared::bar_verdict::BarVerdictReport&& report,
                  std::optional<::client::tools::audition::UnreadableBar>&& picture_bar,
                  std::optional<std::vector<std::uint8_t>>&& pdf, std::string base, std::optional<std::string> token,
                  std::shared_ptr<const api::HttpTransport> transport, base::Sender<base::Result<void>>&& tx);
// The worker: the picture when asked for (`bar` and `pdf` both there), then the report posted to
// `base` with the session token if any; its one answer sent back on `tx`.
void send_report(shared::bar_verdict::BarVerdictReport report, std::optional<::client::tools::audition::UnreadableBar> bar,
                 std::optional<std::vector<std::uint8_t>> pdf, std::string base, std::optional<std::string> token,
                 std::shared_ptr<const api::HttpTransport> transport, base::Sender<base::Result<void>> tx);

// The passage audition as the verdicts see it (audition_verdict_passage.cpp): the page of the selected passage, one of its
// doubtful bars, and the word shown at a bar after a verdict (set only while there is a passage).
std::optional<std::uint16_t> passage_page(const Deps& d);
std::optional<::client::tools::audition::UnreadableBar> passage_bar(const Deps& d, std::uint32_t staff,
                                                                   std::uint32_t bar);
void set_note(const Deps& d, std::uint32_t staff, std::uint32_t bar, std::string text);
void forget_note(const Deps& d);

// A picture of the bar with a margin around it, the longer side at most 512 pixels, as a PNG
// of at most 204800 bytes; none when the engine is skipped or fails, or the bar is too narrow
// to shrink under that size. Runs on the worker.
std::optional<std::vector<std::uint8_t>> render_bar_crop(std::span<const std::uint8_t> pdf, std::uint32_t page,
                                                         const ::client::tools::audition::UnreadableBar& bar);
// The report of the passage's bar as the application has it (none without a passage).
std::optional<shared::bar_verdict::ReportPassage> report_passage(const Deps& d);

// The card's side in the modal router (its hooks over `v`): its body, its bar's label and Send.
void seed(AuditionVerdicts& v, const Deps& d);

}  // namespace audition_verdict
}  // namespace client::instrument_steps
