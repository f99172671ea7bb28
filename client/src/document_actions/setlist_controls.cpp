/*
 * Turns the setlist being played into the pill's texts, and the pill's presses into moves of that
 * same playback, opening the stop arrived at.
 */
#include "client/src/document_actions/setlist_controls.hpp"

#include <fmt/format.h>

#include "client/src/document_actions/session.hpp"

namespace client::document_actions {

std::optional<SetlistControls> setlist_controls(const LibraryRuntime& r, const DocumentSession& s) {
  if (s.mode != Mode::LocalDocument || !r.playback || r.playback->stops.empty()) return std::nullopt;
  const auto& p = *r.playback;
  SetlistControls c;
  c.position = fmt::format("{} \u00b7 {} of {}", p.name, p.index + 1, p.stops.size());
  if (p.index > 0) c.previous = p.stops[p.index - 1].title;
  if (p.index + 1 < p.stops.size()) c.next = p.stops[p.index + 1].title;
  c.back_tooltip = fmt::format("Back to: {}", c.previous.value_or(""));
  return c;
}

void apply_setlist_presses(LibraryRuntime& r, LibraryHooks& hooks, const SetlistPresses& p) {
  auto go = [&](std::optional<lib::SetlistStop> stop) {
    if (!stop) return;
    if (hooks.open_file) hooks.open_file(stop->path);
    // A start page of 0 means none; writing nullopt then also clears a page left pending by an
    // earlier stop.
    r.pending_page = stop->start_page > 0 ? std::optional<std::uint64_t>(stop->start_page) : std::nullopt;
  };
  if (p.previous && r.playback) go(r.playback->retreat());
  if (p.next && r.playback) go(r.playback->advance());
  // Comes last, so a move pressed in the same frame still opens its stop before the playback is
  // dropped.
  if (p.end) r.playback.reset();
}

}  // namespace client::document_actions
