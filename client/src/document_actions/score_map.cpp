/*
 * Decides whether the open PDF can be split by instrument, obtains its part map, and keeps that
 * map in step with the shared document. score_map_frame drives the waiting work: it takes the
 * answers of the probe and the analysis from their channels and carries out a split that was asked
 * for too early. A finished analysis only opens the editor; write_score_map is what stores a map,
 * and refresh_score_map then reads it back into the state. The functions share one ScoreMapState,
 * in which a change of PDF, map or chosen parts drops what was derived from the old one.
 */
#include "client/src/document_actions/score_map.hpp"

#include <algorithm>
#include <chrono>

#include "client/src/document_actions/crop.hpp"
#include "client/src/document_actions/pdf_key.hpp"
#include "client/src/document_actions/score_map_jobs.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "shared/src/score_map/analyze.hpp"
#include "shared/src/score_map/layout.hpp"
#include "client/src/tools/access.hpp"

namespace client::document_actions {

namespace {

constexpr std::string_view kHostOnly = "Only the room's host can split the score or change its part map.";

// Nobody may on the dashboard, only the host in a room, and anyone in the remaining modes.
bool may_change_map(const DocumentSession& s) {
  if (s.mode == Mode::Dashboard) return false;
  return s.mode != Mode::Room || s.is_host;
}

void open_editor(ScoreMapState& m, shared::score_map::ScoreMap map, bool unsaved) {
  ScoreMapEditor e;
  // Read before the map is moved into the editor on the next line. The editor is built new, so
  // undo, redo, selection and message start empty.
  e.page = first_page_with_system(map);
  e.map = std::move(map);
  e.unsaved = unsaved;
  m.editor = std::move(e);
}

}  // namespace

// Code 0, and a code not listed, give an empty text.
std::string eligibility_reason(const Eligibility& e) {
  switch (e.code) {
    case 1: return "This PDF is a scanned image. Splitting by instrument needs an engraved PDF.";
    case 2: return "This PDF has one staff per system, so there is nothing to split.";
    case 3: return "This PDF could not be read.";
    default: return {};
  }
}

std::optional<std::uint8_t> ScoreMapEditor::apply(const shared::score_map::edit::ScoreMapEdit& edit) {
  namespace ed = shared::score_map::edit;
  // The edit yields either a new map or a refusal, and `map` is replaced only on success. A
  // refused edit thus leaves the map, both histories and the selection as they were.
  auto out = ed::apply(map, edit);
  if (const auto* refused = std::get_if<ed::EditError>(&out)) {
    message = std::string(ed::message(*refused));
    return static_cast<std::uint8_t>(*refused);
  }
  undo.push_back(std::move(map));
  map = std::move(std::get<shared::score_map::ScoreMap>(out));
  // The undone maps followed from the state before this edit, so they cannot be redone on top of
  // it.
  redo.clear();
  message.reset();
  // The selection is a pair of indexes, system and band; once a system is removed it could point
  // at another one or past the end.
  if (std::holds_alternative<ed::RemoveSystem>(edit)) selected.reset();
  return std::nullopt;
}

// Gives the page's own `index` field, not its place in the list. A result of 0 can also mean that
// no page has a system.
std::uint32_t first_page_with_system(const shared::score_map::ScoreMap& map) {
  for (const auto& p : map.pages)
    if (!p.systems.empty()) return p.index;
  return 0;
}

std::vector<std::uint16_t> playable_parts(const ScoreMapState& m) {
  return m.map ? m.map->playable_ids() : std::vector<std::uint16_t>{};
}

std::shared_ptr<const std::string> stored_json(const crdt::Doc& doc, const crdt::ReadTxn& txn) {
  auto text = sidecar::score_map::read_json(doc, txn);
  return text ? std::make_shared<const std::string>(std::move(*text)) : nullptr;
}

// The probe of the open PDF: its answer taken, or a new probe started when another PDF is open.
// When it is looked at again (100 ms later while it runs).
std::optional<std::chrono::milliseconds> poll_score_map_probe(ScoreMapState& m,
                                                              const std::shared_ptr<const ScoreMapEngine>& engine,
                                                              DocumentSession& s) {
  using std::chrono::milliseconds;
  std::optional<milliseconds> soon;
  auto again = [&](milliseconds after) { soon = after; };
  if (m.probe) {
    auto got = m.probe->try_recv();
    if (got.is_empty()) {
      again(milliseconds(100));
    } else {
      // A probe that ended without an answer counts as code 3, not readable, so a waiting split
      // gets a message and does not wait forever.
      m.eligibility = got.has_value() ? std::move(got).value() : Eligibility{3, 0};
      m.probe.reset();
    }
  } else if (!s.pdf_bytes) {
    m.eligibility.reset();
    m.probe_key.reset();
  } else {
    // The key and the probe read a file not yet in memory where they need, not whole.
    const auto key = pdf_key_of(s.pdf_bytes);
    // The key names the PDF last probed, so an unchanged PDF is not probed again on every frame.
    if (!m.probe_key || *m.probe_key != key) {
      if (m.probe_key) {
        cancel_analysis(m);
        m.editor.reset();
        m.parts.clear();
        m.strips.reset();
      }
      m.probe_key = key;
      m.eligibility.reset();
      score_map_jobs::start_probe(m, engine, s.pdf_bytes);
      again(milliseconds(100));
    }
  }
  return soon;
}

std::optional<std::chrono::milliseconds> score_map_frame(ScoreMapState& m, std::shared_ptr<const ScoreMapEngine> engine,
                                                        DocumentSession& s, DocumentWorld&) {
  // The probe is looked at again 100 ms later, a running analysis 50 ms later: its progress line
  // moves with the pages it reads.
  using std::chrono::milliseconds;
  std::optional<milliseconds> soon = poll_score_map_probe(m, engine, s);
  // Keeps the sooner of the two waits: with the probe asking for 100 ms and the analysis for 50,
  // the frame looks again after 50.
  auto again = [&](milliseconds after) { soon = soon ? std::min(*soon, after) : after; };
  if (m.job) {
    auto got = m.job->result->try_recv();
    if (got.is_empty()) {
      again(milliseconds(50));
    } else {
      m.job.reset();
      if (!got.has_value()) {
        toast(s, "The analysis stopped unexpectedly.");
      } else {
        auto result = std::move(got).value();
        if (auto* map = std::get_if<shared::score_map::ScoreMap>(&result)) {
          // Marked unsaved because the new map exists only in the editor until it is written to
          // the document.
          open_editor(m, std::move(*map), true);
        } else if (const auto& error = std::get<AnalyzeError>(result); !error.cancelled) {
          toast(s, error.text);
        }
      }
    }
  }
  // Placed after the poll, so a verdict taken in this frame is acted on in the same frame.
  if (m.split_pending && m.eligibility) {
    m.split_pending = false;
    request_split(m, engine, s);
  }
  return soon;
}

void request_split(ScoreMapState& m, std::shared_ptr<const ScoreMapEngine> engine, DocumentSession& s) {
  if (!s.pdf_bytes || s.mode == Mode::Dashboard) return;
  if (s.mode == Mode::Room && !s.is_host) {
    toast(s, std::string(kHostOnly));
    return;
  }
  if (!m.eligibility) {
    m.split_pending = true;
    return;
  }
  // A stored map outweighs the verdict: with code 2 and a map the editor opens, with code 2 and no
  // map the reason is shown.
  if (m.eligibility->code != 0 && !m.map) {
    toast(s, eligibility_reason(*m.eligibility));
    return;
  }
  if (!m.map) {
    if (!m.workers) m.workers = std::make_unique<base::Workers>();
    // A second request while an analysis runs keeps the running one.
    if (!m.job) m.job = AnalysisJob::start(*m.workers, std::move(engine), *s.pdf_bytes);
    return;
  }
  // The editor gets a copy, so its edits leave the state's map alone.
  open_editor(m, *m.map, false);
}

void request_split_of_opened(ScoreMapState& m, std::shared_ptr<const ScoreMapEngine> engine, DocumentSession& s) {
  if (s.pdf_bytes && m.probe_key && *m.probe_key == pdf_key_of(s.pdf_bytes)) {
    request_split(m, std::move(engine), s);  // the same file again: what is known of it still holds
    return;
  }
  // With the old verdict left in place, score_map_frame would answer the pending split from the
  // previous document.
  m.eligibility.reset();
  m.split_pending = true;
}

void cancel_analysis(ScoreMapState& m) {
  if (!m.job) return;
  // Set before the job is dropped, as the job holds this side's pointer to the flag. Relaxed order
  // is enough because no other data is passed through it.
  m.job->cancel->store(true, std::memory_order_relaxed);
  m.job.reset();
}

void refresh_score_map(ScoreMapState& m, const crdt::Doc& doc) {
  std::shared_ptr<const std::string> text;
  {
    auto txn = doc.transact();
    if (!txn) return;
    text = stored_json(doc, *txn);
  }
  if (!text && !m.json) return;
  // The same text means the same map, so the layout survives refreshes that bring nothing new.
  if (text && m.json && *text == *m.json) return;
  m.map = text ? shared::score_map::read_map(*text) : std::nullopt;
  // Kept even when the text gave no map, so that an unreadable text is not parsed again at each
  // refresh.
  m.json = std::move(text);
  m.layout.reset();
  if (!m.map) {
    m.parts.clear();
    m.strips.reset();
    return;
  }
  const auto playable = m.map->playable_ids();
  // One lost part drops the whole choice: with parts 1 and 3 shown and only 1 and 2 playable now,
  // the list is emptied, which stands for the whole score.
  for (auto id : m.parts)
    if (std::find(playable.begin(), playable.end(), id) == playable.end()) {
      m.parts.clear();
      m.strips.reset();
      break;
    }
}

bool write_score_map(ScoreMapState& m, DocumentSession& s, const std::optional<shared::score_map::ScoreMap>& map) {
  if (!may_change_map(s)) {
    toast(s, std::string(kHostOnly));
    return false;
  }
  // A number that is not finite is written as null, and such a text never reads back: storing it
  // would make the saved map vanish.
  if (map && !shared::score_map::read_map(map->to_json())) {
    toast(s, "The part map was not saved: one of its positions is not a number.");
    return false;
  }
  auto root = sidecar::score_map::root(*s.doc);
  {
    auto txn = s.doc->transact_mut();
    if (!txn) return false;
    if (map)
      sidecar::score_map::write(root, *txn, *map);
    else
      sidecar::score_map::clear(root, *txn);
    txn->commit();
  }
  // Runs after the block has ended the write transaction, since it opens a transaction of its own
  // on the same document.
  refresh_score_map(m, *s.doc);
  return true;
}

void set_parts(ScoreMapState& m, const std::vector<std::uint16_t>& ids, const PartsScroll& scroll) {
  // Kept in the order given, without the ids the map cannot play; a repeated id counts once, so
  // that a repeat never passes for the whole score.
  const std::vector<std::uint16_t> playable = playable_parts(m);
  std::vector<std::uint16_t> kept;
  for (auto id : ids)
    if (std::find(playable.begin(), playable.end(), id) != playable.end() &&
        std::find(kept.begin(), kept.end(), id) == kept.end())
      kept.push_back(id);
  // Choosing every part is stored as an empty list. With 1, 2, 3 playable, the ids 3, 1, 2, 3 are
  // kept as 3, 1, 2 and become empty, while 1, 1, 2 stays as 1, 2.
  if (kept.size() == playable.size()) kept.clear();
  // Order counts here: going from 1, 2 to 2, 1 is a change and has the strips laid out again.
  if (kept == m.parts) return;
  m.parts = std::move(kept);
  m.strips.reset();
  if (scroll.queue && scroll.page_count > 0)
    frame::commands::ask_page(*scroll.queue, frame::commands::PageScroll{scroll.current_page});
}

}  // namespace client::document_actions
