/*
 * Takes a reader's thumb up or down on a bar of the auditioned passage, sends it to the server as
 * a report and remembers the verdict. A thumb up goes straight to send(), while a thumb down opens
 * a card whose button reaches send() through send_card(). send() builds and checks the report on
 * the calling thread, hands it to a worker and queues the receiving end in the modals' state.
 * tick() later collects the answers, stores successful verdicts in the history settings and tells
 * the reader on the card or in a note. seed() must run first, since it installs the tick and the
 * card's hooks.
 */
#include "client/src/app/audition_verdict.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include <imgui.h>
#include <stb/stb_image_write.h>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "base/src/uuid.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/api/service_data.hpp"
#include "client/src/app/account.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/instrument_step.hpp"
#include "client/src/app/instrument_step_state.hpp"
#include "client/src/app/modals_state.hpp"
#include "client/src/app/passage_audition_state.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/document_actions/musicxml_export.hpp"
#include "client/src/history/history.hpp"
#include "client/src/pdf/engine.hpp"
#include "client/src/pdf_export/audio_qr.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/ui/widgets/controls.hpp"

namespace client::app::audition_verdict {

namespace bv = shared::bar_verdict;
namespace au = notation_tools::audition;
namespace mr = modal_router;

namespace {

constexpr const char* kNotSent = "the report was not sent";
// tick() trims the remembered verdicts back to this many after adding one, which bounds the size
// of the saved settings.
constexpr std::size_t kRememberedLimit = 500;
// The limit for the encoded PNG, 200 × 1024 bytes, measured before base64 makes it a third longer.
constexpr std::size_t kPictureBytes = 204800;
// The page is drawn for a picture with its longer side at most this many pixels, as the pages
// on the board are: a very narrow bar would otherwise ask for a page image of gigabytes.
constexpr double kLongestRender = 4096;

// Null without a board or its tools, and also when no audition exists, so callers test one pointer
// for all three cases.
PassageAudition* audition(const PdfViewerApp& app) {
  return app.board && app.board->tools ? app.board->tools->instruments->audition_passage.get() : nullptr;
}
// The pointer leads into the audition's own optional and dies when the passage is replaced or
// cleared. Use it within the call; whatever a worker needs is copied out first.
const notation_tools::passage::Passage* passage(const PdfViewerApp& app) {
  const PassageAudition* a = audition(app);
  return a && a->passage ? &*a->passage : nullptr;
}
// The read score's identity, while the reading is of the document shown.
const document_actions::mx::ScoreFingerprint* fingerprint(const PdfViewerApp& app) {
  const ScoreReadingCache& r = app.modals->reading;
  // A cached reading may belong to a document shown earlier. Without the generation test a verdict
  // would be filed under the hash of the wrong score.
  if (!r.pages || !r.fingerprint || r.of != app.documents->generation) return nullptr;
  return r.fingerprint.get();
}
const au::UnreadableBar* bar_of(const notation_tools::passage::Passage& p, std::uint32_t staff, std::uint32_t bar) {
  const auto it = std::find_if(p.unreadable.begin(), p.unreadable.end(),
                               [&](const au::UnreadableBar& b) { return b.staff == staff && b.bar == bar; });
  return it == p.unreadable.end() ? nullptr : &*it;
}

// Halves go away from zero whatever the rounding mode: 2.5 gives 3 and -2.5 gives -3.
long half_away(double v) { return static_cast<long>(std::round(v)); }

// Encodes tightly packed RGBA rows, w * 4 bytes each. The writer's own result is not consulted: a
// failed encoding shows as an empty vector, which the caller tests for.
std::vector<std::uint8_t> png_of(const std::vector<std::uint8_t>& rgba, int w, int h) {
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* o = static_cast<std::vector<std::uint8_t>*>(ctx);
        const auto* d = static_cast<const std::uint8_t*>(data);
        o->insert(o->end(), d, d + size);
      },
      &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

// The picture scaled to w × h with a linear filter.
std::vector<std::uint8_t> scaled(const std::vector<std::uint8_t>& src, int sw, int sh, int w, int h) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    // Pixel centres are mapped, not corners, so the picture does not shift as it shrinks. Going
    // from 8 rows to 4, row 0 maps to 0.5 * 8 / 4 - 0.5 = 0.5, an equal blend of source rows 0 and
    // 1. The clamp keeps the edge rows from reaching outside the source.
    const double fy = std::clamp((y + 0.5) * sh / h - 0.5, 0.0, double(sh - 1));
    const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, sh - 1);
    const double ty = fy - y0;
    for (int x = 0; x < w; ++x) {
      const double fx = std::clamp((x + 0.5) * sw / w - 0.5, 0.0, double(sw - 1));
      const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, sw - 1);
      const double tx = fx - x0;
      for (int c = 0; c < 4; ++c) {
        // The row is widened before the multiplication, so the offset into a large picture is not
        // computed in int.
        const auto at = [&](int xx, int yy) { return double(src[(static_cast<std::size_t>(yy) * sw + xx) * 4 + c]); };
        const double top = at(x0, y0) * (1 - tx) + at(x1, y0) * tx;
        const double bottom = at(x0, y1) * (1 - tx) + at(x1, y1) * tx;
        out[(static_cast<std::size_t>(y) * w + x) * 4 + c] =
            static_cast<std::uint8_t>(std::clamp(std::lround(top * (1 - ty) + bottom * ty), 0L, 255L));
      }
    }
  }
  return out;
}

// The worker: the picture when asked for, then the report posted; its one answer sent back.
void send_report(bv::BarVerdictReport report, std::optional<au::UnreadableBar> bar,
                 std::optional<std::vector<std::uint8_t>> pdf, std::string base, std::optional<std::string> token,
                 std::shared_ptr<const api::HttpTransport> transport, base::Sender<base::Result<void>> tx) {
#if defined(__linux__)
  pthread_setname_np(pthread_self(), "bar-verdict");
#endif
  // A crop that cannot be made leaves the report without a picture, and the report still goes out.
  if (bar && pdf)
    if (auto png = render_bar_crop(*pdf, report.page_index, *bar)) report.crop_png_b64 = pdf_export::base64(*png);
  std::optional<std::string_view> t;
  // The view points into the token parameter, which this function owns and keeps until the request
  // has returned.
  if (token) t = *token;
  (void)tx.send(api::verdicts::submit_bar_verdict(std::move(transport), base, t, bv::report_json(report)));
}

void set_note(PdfViewerApp& app, std::uint32_t staff, std::uint32_t bar, std::string text) {
  // Does nothing when the passage has gone by the time the answer arrives. The note carries the
  // page of the passage shown now.
  PassageAudition* a = audition(app);
  if (!a || !a->passage) return;
  a->verdict_note = au::RowsNote{a->passage->page, bar, std::move(text), staff};
}

// Draws the card and returns what the reader asked for in this frame. Neither the card nor the
// settings are changed here; the caller applies the answer.
mr::VerdictCardAnswer card_body(PdfViewerApp& app, const std::string& heard, const mr::VerdictCard& card,
                                bool picture_setting) {
  using mr::VerdictCardStatus;
  // Starts as the answer that changes nothing: not closed, not sent, the picture setting and the
  // note as they are, no issue clicked.
  mr::VerdictCardAnswer a{false, false, picture_setting, std::nullopt, card.note};
  const theme::Tokens& tk = theme::tokens_for(app.history->config.theme);
  constexpr float kWidth = 300;
  const float left = ImGui::GetCursorPosX();
  theme::label({fmt::format("Did we hear bar {} right?", card.bar_b), 17, tk.text_strong, theme::serif_font(17)});
  ImGui::SameLine(left + kWidth - 24);
  if (theme::secondary_compact("\u00D7").clicked) a.close = true;
  theme::label({"We heard:  " + heard, 12.5f, tk.text, theme::serif_font(12.5f)});
  // A sent card shows only thanks and a way to close it. It returns before the style variable is
  // pushed, so no pop is owed.
  if (card.status == VerdictCardStatus::Sent) {
    theme::label({"Thanks \u2014 we'll look at this bar", 13, tk.text, theme::serif_font(13)});
    if (theme::secondary_compact("Close").clicked) a.close = true;
    return a;
  }
  if (card.status == VerdictCardStatus::Failed)
    theme::label({fmt::format("{} \u2014 {}", "Couldn't send", card.failure), 12, theme::rgb(176, 42, 42),
                  theme::serif_font(12)},
                 kWidth);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 6));
  float row = 0;
  for (std::uint8_t i = 0; i < bv::kIssueCount; ++i) {
    const auto issue = static_cast<bv::VerdictIssue>(i);
    const std::string label(bv::issue_label(issue));
    const float w = theme::measure_text(label, 13).x + 24;
    // Chips wrap by hand, using the label's measured width plus 24. With 200 used, a chip of 90
    // stays on the row, since 200 + 6 + 90 is 296, while one of 100 would reach 306 of 300 and
    // starts a new row.
    if (i > 0 && row + 6 + w <= kWidth)
      ImGui::SameLine();
    else
      row = 0;
    const bool on = std::find(card.issues.begin(), card.issues.end(), i) != card.issues.end();
    const theme::Response r = theme::toggle_chip(label, on);
    // The width actually drawn is added, not the estimate, so that a difference between the two
    // does not build up along the row.
    row += (row > 0 ? 6 : 0) + r.rect.width();
    if (r.clicked) a.issue = i;
  }
  // The field edits a copy because the card is const; the new text travels back in the answer.
  std::string note = card.note;
  if (theme::sized_field("##verdict_note", note, "Anything else? (optional)", 15, theme::Family::Proportional,
                         theme::style_fields, kWidth, 44, 8)
          .changed)
    a.note = note;
  if (theme::toggle_chip("Include a picture of this bar", picture_setting).clicked) a.picture = !picture_setting;
  const bool sending = card.status == VerdictCardStatus::Sending;
  // A report needs at least one issue, and a second one cannot start while the first is on its
  // way. send_card() repeats both tests before it acts.
  const bool enabled = !card.issues.empty() && !sending;
  ImGui::BeginDisabled(!enabled);
  if (theme::primary_sized(sending ? "Sending\u2026" : "Send", {0, 0}, 14, 32, 16).clicked && enabled) a.send = true;
  ImGui::EndDisabled();
  ImGui::PopStyleVar();
  return a;
}

}  // namespace

std::optional<bv::ReportPassage> report_passage(const PdfViewerApp& app) {
  // Copies the passage into the report's own form, so the result no longer depends on the
  // audition's lifetime.
  const notation_tools::passage::Passage* p = passage(app);
  if (!p) return std::nullopt;
  bv::ReportPassage r;
  r.page = p->page;
  r.rect = p->rect;
  r.playable = p->playable;
  // The flag is raised only for a playable passage. The bars themselves are listed below in either
  // case.
  r.has_unreadable = p->playable && !p->unreadable.empty();
  r.instrument = p->instrument;
  r.solfege = p->solfege;
  for (const au::UnreadableBar& b : p->unreadable)
    r.unreadable.push_back({b.staff, b.bar, b.x0, b.x1, b.top, b.bottom, b.culprit_x, b.reason, b.fallback, b.notes,
                            b.detected});
  return r;
}

std::optional<bv::Verdict> verdict_for(const PdfViewerApp& app, std::uint32_t staff, std::uint32_t bar) {
  const notation_tools::passage::Passage* p = passage(app);
  const auto* fp = fingerprint(app);
  // An empty hash identifies no score, and its keys would be shared by every score without one, so
  // nothing is looked up for it.
  if (!p || !fp || fp->hash.empty() || !app.history) return std::nullopt;
  const auto& remembered = app.history->config.audition_verdicts;
  // Only what tick() has stored is found, so a verdict still being sent does not appear yet.
  const auto it = remembered.find(bv::verdict_key_for(fp->hash, p->page, staff, bar));
  if (it == remembered.end()) return std::nullopt;
  return it->second;
}

// Replaces a card already open with a blank one for this bar and takes away the earlier note, so
// that old feedback does not stand beside a new question.
void open_card(PdfViewerApp& app, std::uint32_t staff, std::uint32_t bar, float x, float y) {
  if (PassageAudition* a = audition(app)) a->verdict_note.reset();
  mr::VerdictCard card;
  // The card names its bar by two numbers: bar_a carries the staff and bar_b the bar within it.
  card.bar_a = staff;
  card.bar_b = bar;
  card.x = x;
  card.y = y;
  // The picture is included by default when there are no settings to ask.
  card.picture = app.history ? app.history->config.audition_verdict_picture : true;
  app.modals->verdict_card = std::move(card);
  app.modals->verdict_rect.reset();
}

void thumb(PdfViewerApp& app, std::uint32_t staff, std::uint32_t bar, bool up, float x, float y) {
  if (!up) {
    open_card(app, staff, bar, x, y);
    return;
  }
  // The card is closed before sending, so the answer to a thumb up appears as a note beside the
  // passage. A report that send() refuses is dropped without a message.
  app.modals->verdict_card.reset();
  app.modals->verdict_rect.reset();
  (void)send(app, staff, bar, bv::VerdictChoice{{}, {}, false});
}

// True means the report was accepted for sending, not that it arrived; the outcome comes through
// tick(). False means there is no passage, no usable fingerprint, no history, or a report that
// could not be built or did not validate.
bool send(PdfViewerApp& app, std::uint32_t staff, std::uint32_t bar, const bv::VerdictChoice& choice) {
  const notation_tools::passage::Passage* p = passage(app);
  const auto* fp = fingerprint(app);
  if (!p || !fp || !app.history || fp->hash.empty()) return false;
  // The key is made now, while the passage is at hand. By the time the answer arrives another
  // passage may be shown, yet the verdict is still filed under the bar it was given for.
  const std::string key = bv::verdict_key_for(fp->hash, p->page, staff, bar);
  history::HistoryConfig& config = app.history->config;
  // The reporter id is made on first need, or again when the stored text is no UUID. It is saved
  // at once, so that later reports carry the same id even if this one fails.
  if (!bv::parses_as_uuid(config.reader_feedback_reporter_id)) {
    config.reader_feedback_reporter_id = base::uuid_v7();
    app.history->save();
  }
  const bv::VerdictContext context{config.reader_feedback_reporter_id, "desktop", std::string(api::kVersionHeader)};
  // Holds a value here, because the same passage was found at the top; the dereference below
  // relies on that.
  const auto passage_report = report_passage(app);
  const bv::ReportScore score{fp->hash, fp->page_count, fp->producer, fp->font_names};
  auto report = bv::build_report(score, *passage_report, staff, bar, choice, context);
  if (!report || !bv::validate(*report)) return false;
  std::optional<au::UnreadableBar> picture_bar;
  std::optional<std::vector<std::uint8_t>> pdf;
  // The bar and the PDF's bytes are copied for the worker, which may still be drawing after the
  // document or passage has changed. Both are needed for a picture; with either missing the report
  // goes without one.
  if (config.audition_verdict_picture) {
    if (const au::UnreadableBar* b = bar_of(*p, staff, bar)) picture_bar = *b;
    if (app.document && app.document->pdf_bytes) pdf = *app.document->pdf_bytes;
  }
  AuditionVerdicts& v = app.modals->verdicts;
  const std::string base = v.server ? *v.server : api::auth_base_url();
  auto [tx, rx] = base::slot_channel<base::Result<void>>();
  try {
    // On the modals' own workers, which the application waits for when it closes. The job's
    // parts are held behind one pointer, since a job must be copyable and the sender is not.
    struct Job {
      bv::BarVerdictReport report;
      std::optional<au::UnreadableBar> bar;
      std::optional<std::vector<std::uint8_t>> pdf;
      std::string base;
      std::optional<std::string> token;
      std::shared_ptr<const api::HttpTransport> transport;
      base::Sender<base::Result<void>> tx;
    };
    auto job = std::make_shared<Job>(Job{std::move(*report), std::move(picture_bar), std::move(pdf), base,
                                         account::session_token(app), v.transport, std::move(tx)});
    app.modals->workers.spawn([job] {
      send_report(std::move(job->report), std::move(job->bar), std::move(job->pdf), std::move(job->base),
                  std::move(job->token), std::move(job->transport), std::move(job->tx));
    });
  } catch (const std::system_error&) {
    // No thread: the channel is closed and the send is collected as not sent.
  }
  // Queued even when no thread could be started. The closed channel then makes the next tick()
  // report the failure in the same way as any other.
  v.pending.push_back({std::move(rx), key, staff, bar, choice.down ? bv::Verdict::down : bv::Verdict::up});
  return true;
}

void send_card(PdfViewerApp& app) {
  auto& card = app.modals->verdict_card;
  if (!card || card->issues.empty() || card->status == mr::VerdictCardStatus::Sending) return;
  bv::VerdictChoice choice;
  // Issue numbers outside the known range are left out before the cast, so that no invalid enum
  // value enters the report.
  for (std::uint8_t i : card->issues)
    if (i < bv::kIssueCount) choice.issues.push_back(static_cast<bv::VerdictIssue>(i));
  choice.note = card->note;
  choice.down = true;
  const bool ok = send(app, card->bar_a, card->bar_b, choice);
  // The card is a reference into the modals' state, so it is tested again after a call that was
  // given the whole application.
  if (!card) return;
  if (ok) {
    card->status = mr::VerdictCardStatus::Sending;
  } else {
    card->status = mr::VerdictCardStatus::Failed;
    card->failure = "this bar cannot be reported";
  }
}

// Works in two passes: answers are first taken out of the pending list, then acted on, so the list
// is not being walked while settings are saved and notes written. Returns true while reports are
// still outstanding.
bool tick(PdfViewerApp& app) {
  AuditionVerdicts& v = app.modals->verdicts;
  struct Outcome {
    base::Result<void> result;
    std::string key;
    std::uint32_t staff, bar;
    bv::Verdict verdict;
  };
  std::vector<Outcome> outcomes;
  for (auto it = v.pending.begin(); it != v.pending.end();) {
    auto got = it->result.try_recv();
    // Three cases are told apart: nothing yet keeps the entry, a value is the server's answer, and
    // a channel closed without a value counts as not sent.
    if (got.is_empty()) {
      ++it;
      continue;
    }
    base::Result<void> r = got.has_value() ? std::move(*got) : base::Result<void>(base::err(kNotSent));
    outcomes.push_back({std::move(r), it->key, it->staff, it->bar, it->verdict});
    it = v.pending.erase(it);
  }
  for (Outcome& o : outcomes) {
    app.repaint.request_repaint();
    auto& card = app.modals->verdict_card;
    // The reader may have closed the card or opened one for another bar in the meantime. Only a
    // card for this staff and bar shows the outcome; otherwise it becomes a note.
    const bool card_open = card && card->bar_a == o.staff && card->bar_b == o.bar;
    if (o.result) {
      if (app.history) {
        auto& remembered = app.history->config.audition_verdicts;
        // Only a delivered verdict is remembered, so after a failure the bar still counts as
        // unjudged or keeps its earlier verdict.
        remembered[o.key] = o.verdict;
        while (remembered.size() > kRememberedLimit) remembered.erase(remembered.begin());
        app.history->save();
      }
      if (card_open)
        card->status = mr::VerdictCardStatus::Sent;
      else
        set_note(app, o.staff, o.bar, "Thanks \u2014 noted");
    } else if (card_open) {
      card->status = mr::VerdictCardStatus::Failed;
      card->failure = o.result.error();
    } else {
      set_note(app, o.staff, o.bar, fmt::format("{} \u2014 try again", "Couldn't send"));
    }
  }
  return !v.pending.empty();
}

void seed(PdfViewerApp& app) {
  app.ticks->hooks.tick_audition_verdicts = [](PdfViewerApp& a) { return tick(a); };
  mr::VerdictCardHooks& hooks = app.modals->verdict;
  // The hooks keep this plain pointer, so the application must stay at its address for as long as
  // they can be called.
  PdfViewerApp* self = &app;
  // Looks the bar up in the present passage on each call, so a card can be found to have lost its
  // bar when the passage changes.
  hooks.passage_has_bar = [self](std::uint32_t staff, std::uint32_t bar) {
    const auto* p = passage(*self);
    return p && bar_of(*p, staff, bar) != nullptr;
  };
  hooks.bar_label = [self](std::uint32_t staff, std::uint32_t bar) {
    const auto* p = passage(*self);
    const au::UnreadableBar* b = p ? bar_of(*p, staff, bar) : nullptr;
    return b ? b->detected : std::string();
  };
  hooks.body = [self](const std::string& heard, const mr::VerdictCard& card, bool picture) {
    return card_body(*self, heard, card, picture);
  };
  // The card handed in is ignored: send_card() works on the one in the modals' state, whose status
  // it has to change.
  hooks.send = [self](const mr::VerdictCard&) { send_card(*self); };
}

// Draws the page, cuts out the bar with a margin and returns a PNG within the size limit, or
// nothing if any step fails. It opens a document of its own from the bytes, because it runs on the
// worker. The bar's edges are fractions of the page, from 0 to 1.
std::optional<std::vector<std::uint8_t>> render_bar_crop(std::span<const std::uint8_t> pdf_bytes, std::uint32_t page,
                                                         const au::UnreadableBar& bar) {
  if (pdf::skip_pdfium()) return std::nullopt;
  auto engine = pdf::bind_pdfium();
  if (!engine) return std::nullopt;
  auto doc = (*engine)->open_document(pdf_bytes);
  if (!doc || page >= (*doc)->page_count()) return std::nullopt;
  const auto size = (*doc)->page_size(page);
  // Written as a negated comparison so that a NaN size is turned away along with zero and negative
  // ones; the division by the height comes later.
  if (!size || !(size->width > 0) || !(size->height > 0)) return std::nullopt;
  // The margin is 4% of the bar's width at each side and 60% of its height above and below. A bar
  // from 0.2 to 0.4 across and 0.30 to 0.35 down becomes 0.192 to 0.408 and 0.27 to 0.38, held
  // within the page.
  const float mx = 0.04f * (bar.x1 - bar.x0), my = 0.6f * (bar.bottom - bar.top);
  const float left = std::max(bar.x0 - mx, 0.0f), top = std::max(bar.top - my, 0.0f);
  const float right = std::min(bar.x1 + mx, 1.0f), bottom = std::min(bar.bottom + my, 1.0f);
  if (!(right > left) || !(bottom > top)) return std::nullopt;
  const auto [w, h] = bv::crop_size({left, top, right, bottom}, size->width / size->height);
  (void)h;
  // Finds the page width at which the crop comes out w pixels wide. With w = 432 and a crop
  // covering 0.216 of the page, the page is drawn 2000 wide. The floor of 0.001 limits the page to
  // 1000 times w.
  double W = std::max<long>(1, half_away(double(w) / std::max(double(right) - left, 0.001)));
  // The height follows the page's proportions: 2000 wide on a 600 × 800 page gives 2667. Four
  // times the width is the most allowed, so an extremely tall page is drawn squeezed.
  double H = std::min(std::max(1.0, std::round(W * size->height / size->width)), 4 * W);
  const double longest = std::max(W, H);
  // Both sides shrink by one factor, which keeps the proportions: 6000 × 8000 becomes 3072 × 4096.
  if (longest > kLongestRender) {
    W = std::max(1.0, std::floor(W * kLongestRender / longest));
    H = std::max(1.0, std::floor(H * kLongestRender / longest));
  }
  auto image = (*doc)->render_page(page, static_cast<std::uint32_t>(W), static_cast<std::uint32_t>(H));
  if (!image) return std::nullopt;
  // The cut is measured on the image that came back, not on the size asked for, and its buffer is
  // checked against that size before any pixel is read.
  const std::size_t U = image->width, V = image->height;
  if (U == 0 || V == 0 || image->pixels.size() < 4 * U * V) return std::nullopt;
  // Starting no later than the last column and row leaves at least one pixel to cut. It also keeps
  // the upper bound of the clamps below from falling under their lower bound of 1.
  const std::size_t lp = std::min<std::size_t>(static_cast<std::size_t>(left * U), U - 1);
  const std::size_t tp = std::min<std::size_t>(static_cast<std::size_t>(top * V), V - 1);
  const std::size_t cw = std::clamp<std::size_t>(half_away((right - left) * double(U)), 1, U - lp);
  const std::size_t ch = std::clamp<std::size_t>(half_away((bottom - top) * double(V)), 1, V - tp);
  std::vector<std::uint8_t> cut(cw * ch * 4);
  for (std::size_t y = 0; y < ch; ++y)
    std::copy_n(image->pixels.begin() + static_cast<std::ptrdiff_t>(((tp + y) * U + lp) * 4), cw * 4,
                cut.begin() + static_cast<std::ptrdiff_t>(y * cw * 4));
  int iw = static_cast<int>(cw), ih = static_cast<int>(ch);
  // Encodes, and while the file is too large shrinks both sides to three quarters: a width of 1000
  // goes to 750, 562, 421. The width is tested after encoding, so a small picture that fits is
  // still returned, and one under 64 wide that does not fit ends the search.
  for (;;) {
    std::vector<std::uint8_t> png = png_of(cut, iw, ih);
    if (!png.empty() && png.size() <= kPictureBytes) return png;
    if (iw < 64) return std::nullopt;
    const int nw = std::max(1, iw * 3 / 4), nh = std::max(1, ih * 3 / 4);
    cut = scaled(cut, iw, ih, nw, nh);
    iw = nw;
    ih = nh;
  }
}

}  // namespace client::app::audition_verdict
