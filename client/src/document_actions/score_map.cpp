#include "client/src/document_actions/score_map.hpp"

#include <algorithm>

#include "client/src/document_actions/crop.hpp"
#include "client/src/document_actions/pdf_key.hpp"
#include "client/src/document_actions/score_map_jobs.hpp"
#include "client/src/tools/access.hpp"

namespace client::document_actions {

namespace {

constexpr std::string_view kMapRoot = "score_map_map";
constexpr std::string_view kMapKey = "map";
constexpr std::string_view kHostOnly = "Only the room's host can split the score or change its part map.";

bool may_change_map(const DocumentSession& s) {
  if (s.mode == Mode::Dashboard) return false;
  return s.mode != Mode::Room || s.is_host;
}

void open_editor(ScoreMapState& m, const std::string& json, std::uint32_t first_page) {
  ScoreMapEditor e;
  e.map = json;
  e.page = first_page;
  m.editor = std::move(e);
}

}  // namespace

std::string eligibility_reason(const Eligibility& e) {
  switch (e.code) {
    case 1: return "This PDF is a scanned image. Splitting by instrument needs an engraved PDF.";
    case 2: return "This PDF has one staff per system, so there is nothing to split.";
    case 3: return "This PDF could not be read.";
    default: return {};
  }
}

std::optional<std::uint8_t> ScoreMapEditor::apply(const ScoreMapEngine& engine, const std::string& edit,
                                                  bool removes_system) {
  static const char* const kTexts[] = {"That system is gone.",
                                       "That system is gone.",
                                       "That system is gone.",
                                       "That instrument is gone.",
                                       "That marking is gone.",
                                       "That would cross another line or squeeze a band too thin.",
                                       "Pick a different instrument to merge with.",
                                       "An instrument needs a name."};
  auto out = engine.apply_edit(map, edit);
  if (auto* code = std::get_if<std::uint8_t>(&out)) {
    message = *code < 8 ? kTexts[*code] : "That edit could not be made.";
    return *code;
  }
  undo.push_back(map);
  map = std::get<std::string>(out);
  redo.clear();
  message.reset();
  if (removes_system) selection = 0;
  return std::nullopt;
}

std::optional<std::string> stored_json(const crdt::Doc& doc) {
  auto root = doc.get_map(kMapRoot);
  if (!root) return std::nullopt;
  auto txn = doc.transact();
  if (!txn) return std::nullopt;
  const auto* v = root->get(*txn, kMapKey);
  if (!v || !v->is_string()) return std::nullopt;
  return std::string(v->as_string());
}

bool score_map_frame(ScoreMapState& m, std::shared_ptr<const ScoreMapEngine> engine, DocumentSession& s,
                     DocumentWorld&) {
  bool soon = false;
  if (m.probe) {
    auto got = m.probe->try_recv();
    if (got.is_empty()) {
      soon = true;
    } else {
      m.eligibility = got.has_value() ? std::move(got).value() : Eligibility{3, 0};
      m.probe.reset();
    }
  } else if (!s.pdf_bytes) {
    m.eligibility.reset();
    m.probe_key.reset();
  } else {
    const auto key = pdf_key(*s.pdf_bytes);
    if (!m.probe_key || *m.probe_key != key) {
      if (m.probe_key) {
        cancel_analysis(m);
        m.editor.reset();
        m.parts.clear();
      }
      m.probe_key = key;
      m.eligibility.reset();
      score_map_jobs::start_probe(m, engine, *s.pdf_bytes);
      soon = true;
    }
  }
  if (m.job) {
    auto got = m.job->result->try_recv();
    if (got.is_empty()) {
      soon = true;
    } else {
      m.job.reset();
      if (!got.has_value()) {
        toast(s, "The analysis stopped unexpectedly.");
      } else {
        auto result = std::move(got).value();
        if (auto* json = std::get_if<std::string>(&result)) {
          const auto view = engine->read(*json);
          open_editor(m, *json, view ? view->first_page_with_system : 0);
        } else if (const auto& error = std::get<AnalyzeError>(result); !error.cancelled) {
          toast(s, error.text);
        }
      }
    }
  }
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
  if (m.eligibility->code != 0 && !m.map) {
    toast(s, eligibility_reason(*m.eligibility));
    return;
  }
  if (!m.map) {
    if (!m.workers) m.workers = std::make_unique<base::Workers>();
    if (!m.job) m.job = AnalysisJob::start(*m.workers, std::move(engine), *s.pdf_bytes);
    return;
  }
  open_editor(m, *m.json, m.map->first_page_with_system);
}

void cancel_analysis(ScoreMapState& m) {
  if (!m.job) return;
  m.job->cancel->store(true, std::memory_order_relaxed);
  m.job.reset();
}

void refresh_score_map(ScoreMapState& m, const ScoreMapEngine& engine, const crdt::Doc& doc) {
  auto text = stored_json(doc);
  if (!text && !m.json) return;
  if (text && m.json && *text == *m.json) return;
  m.map = text ? engine.read(*text) : std::nullopt;
  m.json = m.map ? text : std::nullopt;
  if (!m.map) {
    m.parts.clear();
    return;
  }
  for (auto id : m.parts)
    if (std::find(m.map->playable.begin(), m.map->playable.end(), id) == m.map->playable.end()) {
      m.parts.clear();
      break;
    }
}

bool write_score_map(ScoreMapState& m, const ScoreMapEngine& engine, DocumentSession& s, DocumentWorld& world,
                     const std::optional<std::string>& json) {
  if (!may_change_map(s)) {
    toast(s, std::string(kHostOnly));
    return false;
  }
  auto root = s.doc->get_or_insert_map(kMapRoot);
  std::vector<std::uint8_t> update;
  {
    auto txn = s.doc->transact_mut();
    if (!txn) return false;
    if (json)
      root.insert(*txn, kMapKey, crdt::Value(std::string_view(*json)));
    else
      root.remove(*txn, kMapKey);
    update = txn->encode_state_as_update_v1(s.last_sent);
    s.last_sent = txn->state_vector();
    txn->commit();
  }
  if (s.mode == Mode::Room && world.room && world.room->in_room()) world.room->send_update(std::move(update));
  refresh_score_map(m, engine, *s.doc);
  return true;
}

void set_parts(ScoreMapState& m, const std::vector<std::uint16_t>& ids) {
  const std::vector<std::uint16_t> playable = m.map ? m.map->playable : std::vector<std::uint16_t>{};
  std::vector<std::uint16_t> kept;
  for (auto id : ids)
    if (std::find(playable.begin(), playable.end(), id) != playable.end()) kept.push_back(id);
  if (kept.size() == playable.size()) kept.clear();
  if (kept == m.parts) return;
  m.parts = std::move(kept);
  ++m.strips_emptied;
}

void toggle_part(ScoreMapState& m, std::uint16_t id) {
  std::vector<std::uint16_t> next = m.parts;
  auto it = std::find(next.begin(), next.end(), id);
  if (it != next.end())
    next.erase(it);
  else
    next.push_back(id);
  set_parts(m, next);
}

}  // namespace client::document_actions
