/*
 * Draws the card that asks what was heard wrongly in a bar, sends verdicts, and collects how the
 * sends ended. Both a thumb up and the card's Send go through send_audition_verdict, which gives a
 * worker one end of a one-answer channel and keeps the other in v.pending. tick empties that list
 * and is where a verdict enters the settings, so only a send that succeeded is remembered. An
 * outcome shows on the card if it is still open for that bar, otherwise in the note at the bar.
 * seed ties the card to the modal router.
 */
#include "client/src/instrument_steps/audition_verdict.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include <imgui.h>


#include "base/src/uuid.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/history/history.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/controls.hpp"

namespace client::instrument_steps::audition_verdict {

namespace bv = shared::bar_verdict;
namespace au = ::client::tools::audition;
namespace mr = modal_router;

namespace {

// The error given to a send whose channel closed without an answer, as happens when no worker
// could be started.
constexpr const char* kNotSent = "the report was not sent";
constexpr std::size_t kRememberedLimit = 500;

// The card names the bar by the number the page prints for it (a pickup is bar 0), not by its
// place among the page's bars.
std::uint64_t card_bar_number(const Deps& d, const mr::VerdictCard& card) {
  const auto pages = d->score_reading();
  const auto page = passage_page(d);
  // In a card bar_a is the staff and bar_b the bar; the bar's own index stands in whenever no
  // printed number can be found.
  if (!pages || !page) return card.bar_b;
  return shared::audition::printed_bar_number(*pages, *page, card.bar_a, card.bar_b).value_or(card.bar_b);
}

// Draws one frame of the card and returns what the user did in it. The card itself is const here:
// a click or an edit takes effect only when the caller applies the answer.
mr::VerdictCardAnswer card_body(const Deps& d, const std::string& heard, const theme::Tokens& tk,
                                const mr::VerdictCard& card, bool picture_setting) {
  using mr::VerdictCardStatus;
  // The picture setting and the note start at their current values, so a frame without input hands
  // them back unchanged.
  mr::VerdictCardAnswer a{false, false, picture_setting, std::nullopt, card.note};
  constexpr float kWidth = 300;
  const float left = ImGui::GetCursorPosX();
  theme::label({fmt::format("Did we hear bar {} right?", card_bar_number(d, card)), 17, tk.text_strong,
                theme::serif_font(17).family});
  ImGui::SameLine(left + kWidth - 24);
  if (theme::secondary_compact("\u00D7").clicked) a.close = true;
  theme::label({"We heard:  " + heard, 12.5f, tk.text, theme::serif_font(12.5f).family});
  // This return comes before the style push below, so it needs no matching pop.
  if (card.status == VerdictCardStatus::Sent) {
    theme::label({"Thanks \u2014 we'll look at this bar", 13, tk.text, theme::serif_font(13).family});
    if (theme::secondary_compact("Close").clicked) a.close = true;
    return a;
  }
  if (card.status == VerdictCardStatus::Failed)
    theme::label({fmt::format("{} \u2014 {}", "Couldn't send", card.failure), 12, theme::rgb(176, 42, 42),
                  theme::serif_font(12).family},
                 kWidth);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 6));
  float row = 0;
  // Chips wrap by hand: row is the width already used on the line. With chips 100, 120 and 90
  // wide, the second fits (100 + 6 + 120 = 226), but the third would reach 322, past 300, so it
  // starts a new line.
  for (std::uint8_t i = 0; i < bv::kIssueCount; ++i) {
    const auto issue = static_cast<bv::VerdictIssue>(i);
    const std::string label(bv::issue_label(issue));
    const float w = theme::measure_text(label, 13).x + 24;
    if (i > 0 && row + 6 + w <= kWidth)
      ImGui::SameLine();
    else
      row = 0;
    const bool on = std::find(card.issues.begin(), card.issues.end(), i) != card.issues.end();
    const theme::Response r = theme::toggle_chip(label, on);
    row += (row > 0 ? 6 : 0) + r.rect.width();
    if (r.clicked) a.issue = i;
  }
  std::string note = card.note;
  if (theme::sized_field(theme::FontId{15, theme::Family::Proportional}, theme::FieldEditor{"##verdict_note", note, "Anything else? (optional)"}, theme::style_fields, kWidth, 44, 8)
          .changed)
    a.note = note;
  if (theme::toggle_chip("Include a picture of this bar", picture_setting).clicked) a.picture = !picture_setting;
  const bool sending = card.status == VerdictCardStatus::Sending;
  // A failed card keeps Send enabled, so the user can try again with the same issues and note.
  const bool enabled = !card.issues.empty() && !sending;
  ImGui::BeginDisabled(!enabled);
  if (theme::primary_sized(sending ? "Sending\u2026" : "Send", {0, 0}, 14, 32, 16).clicked && enabled) a.send = true;
  ImGui::EndDisabled();
  ImGui::PopStyleVar();
  return a;
}

}  // namespace

std::optional<bv::Verdict> verdict_for(const Deps& d, std::uint32_t staff, std::uint32_t bar) {
  const auto page = passage_page(d);
  const history::HistoryManager* history = d->history();
  if (!page || !history) return std::nullopt;
  // The score's hash is part of the key, so a score without one has no verdicts to look up.
  const auto score = d->reading_identity();
  if (!score || score->sha256.empty()) return std::nullopt;
  const auto& remembered = history->config.audition_verdicts;
  const auto it = remembered.find(bv::verdict_key_for(score->sha256, *page, staff, bar));
  if (it == remembered.end()) return std::nullopt;
  return it->second;
}

// Replaces a card that is already open, along with the issues and note entered on it.
void open_audition_verdict_card(AuditionVerdicts& v, const Deps& d, std::uint32_t staff, std::uint32_t bar, float x,
                                float y) {
  forget_note(d);
  mr::VerdictCard card;
  card.bar_a = staff;
  card.bar_b = bar;
  card.x = x;
  card.y = y;
  const history::HistoryManager* history = d->history();
  card.picture = history ? history->config.audition_verdict_picture : true;
  v.verdict_card = std::move(card);
  v.verdict_rect.reset();
}

void thumb(AuditionVerdicts& v, const Deps& d, std::uint32_t staff, std::uint32_t bar, bool up, float x, float y) {
  if (!up) {
    open_audition_verdict_card(v, d, staff, bar, x, y);
    return;
  }
  // With the card closed first, tick finds none open and reports the outcome of a thumb up in the
  // note at the bar.
  close_card(v);
  (void)send_audition_verdict(v, d, staff, bar, bv::VerdictChoice{{}, {}, false});
}

void close_card(AuditionVerdicts& v) {
  v.verdict_card.reset();
  v.verdict_rect.reset();
}

bool send_audition_verdict(AuditionVerdicts& v, const Deps& d, std::uint32_t staff, std::uint32_t bar,
                           const bv::VerdictChoice& choice) {
  const auto page = passage_page(d);
  const auto score = d->reading_identity();
  history::HistoryManager* history = d->history();
  if (!page || !score || !history || score->sha256.empty()) return false;
  const std::string key = bv::verdict_key_for(score->sha256, *page, staff, bar);
  history::HistoryConfig& config = history->config;
  // A reporter id kept in another of a UUID's text forms is written as a report carries it.
  const auto id = bv::hyphenated_uuid(config.reader_feedback_reporter_id);
  // An id that can be read stays the same id in its hyphenated form; any other is replaced by a
  // new UUID. It is saved at once, so later reports carry the same one even if this report is not
  // built.
  if (!id || *id != config.reader_feedback_reporter_id) {
    config.reader_feedback_reporter_id = id ? *id : base::uuid_v7();
    history->save();
  }
  const bv::VerdictContext context{config.reader_feedback_reporter_id, "desktop", std::string(api::kVersionHeader)};
  const auto passage_report = report_passage(d);
  // report_passage is empty only without a passage, which the page check above has already ruled
  // out.
  auto report = bv::build_report(*score, *passage_report, staff, bar, choice, context);
  if (!report || !bv::validate(*report)) return false;
  std::optional<au::UnreadableBar> picture_bar;
  std::optional<std::vector<std::uint8_t>> pdf;
  // Bar and PDF are fetched here as values, so the worker does not have to ask the host for them.
  // If either is absent the report goes without a picture.
  if (config.audition_verdict_picture) {
    picture_bar = passage_bar(d, staff, bar);
    pdf = d->pdf();
  }
  const std::string base = v.server ? *v.server : api::auth_base_url();
  auto [tx, rx] = base::slot_channel<base::Result<void>>();
  // The session's token is the account server's: a reader service elsewhere gets the report alone.
  auto token = bv::same_origin(base, api::auth_base_url()) ? d->session_token() : std::nullopt;
  spawn_report(d, std::move(*report), std::move(picture_bar), std::move(pdf), base, std::move(token), v.transport,
               std::move(tx));
  // The key is kept with the send, so the verdict is filed under the bar it was given for even if
  // another passage is selected before the answer comes.
  v.pending.push_back({std::move(rx), key, staff, bar, choice.down ? bv::Verdict::down : bv::Verdict::up});
  return true;
}

void send_audition_verdict_card(AuditionVerdicts& v, const Deps& d) {
  auto& card = v.verdict_card;
  // The Sending check keeps a second Send from posting the same card twice.
  if (!card || card->issues.empty() || card->status == mr::VerdictCardStatus::Sending) return;
  bv::VerdictChoice choice;
  for (std::uint8_t i : card->issues)
    if (i < bv::kIssueCount) choice.issues.push_back(static_cast<bv::VerdictIssue>(i));
  choice.note = card->note;
  choice.down = true;
  const bool ok = send_audition_verdict(v, d, card->bar_a, card->bar_b, choice);
  // card refers to the member of v, not to a copy, so it is looked at again before its status is
  // written.
  if (!card) return;
  if (ok) {
    card->status = mr::VerdictCardStatus::Sending;
  } else {
    card->status = mr::VerdictCardStatus::Failed;
    card->failure = "this bar cannot be reported";
  }
}

bool tick(AuditionVerdicts& v, const Deps& d) {
  struct Outcome {
    base::Result<void> result;
    std::string key;
    std::uint32_t staff, bar;
    bv::Verdict verdict;
  };
  std::vector<Outcome> outcomes;
  for (auto it = v.pending.begin(); it != v.pending.end();) {
    // Three cases: empty means still on its way and stays in the list, a value is the worker's
    // answer, and a closed channel counts as a failure.
    auto got = it->result.try_recv();
    if (got.is_empty()) {
      ++it;
      continue;
    }
    base::Result<void> r = got.has_value() ? std::move(*got) : base::Result<void>(base::err(kNotSent));
    outcomes.push_back({std::move(r), it->key, it->staff, it->bar, it->verdict});
    it = v.pending.erase(it);
  }
  for (Outcome& o : outcomes) {
    d->repaint();
    auto& card = v.verdict_card;
    // The card may have been closed, or opened for another bar, since the send began.
    const bool card_open = card && card->bar_a == o.staff && card->bar_b == o.bar;
    if (o.result) {
      if (history::HistoryManager* history = d->history()) {
        bv::remember_verdict(history->config.audition_verdicts, o.key, o.verdict, kRememberedLimit);
        history->save();
      }
      if (card_open) {
        card->status = mr::VerdictCardStatus::Sent;
        card->failure.clear();
      } else
        set_note(d, o.staff, o.bar, "Thanks \u2014 noted");
    } else if (card_open) {
      card->status = mr::VerdictCardStatus::Failed;
      card->failure = o.result.error();
    } else {
      set_note(d, o.staff, o.bar, fmt::format("{} \u2014 try again", "Couldn't send"));
    }
  }
  return !v.pending.empty();
}

void seed(AuditionVerdicts& v, const Deps& d) {
  // The hooks live inside v, and send holds a reference to v, so v must stay at the same address
  // for as long as they are used. Each hook copies d, which keeps the host alive.
  mr::VerdictCardHooks& hooks = v.verdict;
  hooks.passage_has_bar = [d](std::uint32_t staff, std::uint32_t bar) {
    return passage_bar(d, staff, bar).has_value();
  };
  hooks.bar_label = [d](std::uint32_t staff, std::uint32_t bar) {
    const auto b = passage_bar(d, staff, bar);
    return b ? b->detected_label : std::string();
  };
  hooks.body = [d](const std::string& heard, const theme::Tokens& palette, const mr::VerdictCard& card, bool picture) {
    return card_body(d, heard, palette, card, picture);
  };
  // The card passed in is ignored; what is sent is the one open in v.
  hooks.send = [&v, d](const mr::VerdictCard&) { send_audition_verdict_card(v, d); };
}


}  // namespace client::instrument_steps::audition_verdict
