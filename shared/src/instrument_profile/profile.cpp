/*
 * Matches instruments by name and uses the profile to pick and order scores. name_of supplies the
 * text that from_name and wants_sample compare exactly, so a tag counts only when its letter case
 * agrees too.
 */
#include "shared/src/instrument_profile/profile.hpp"

#include <algorithm>

namespace shared::instrument_profile {

std::optional<Instrument> from_name(std::string_view name) {
  for (Instrument i : {Instrument::Piano, Instrument::Guitar, Instrument::Strings, Instrument::Voice})
    if (name_of(i) == name) return i;
  return std::nullopt;
}

// Indexes by enumerator value, so i must be a declared enumerator.
std::string_view name_of(Instrument i) { return base::enum_names<Instrument>()[size_t(i)]; }

bool contains(const InstrumentProfile& p, Instrument i) { return p.count(i) != 0; }

void toggle(InstrumentProfile& p, Instrument i) {
  // erase returns the number removed; 0 means the instrument was absent, so it is added.
  if (!p.erase(i)) p.insert(i);
}

std::optional<Instrument> primary_toolbar(const InstrumentProfile& p) {
  for (Instrument i : p)
    if (i != Instrument::Voice) return i;
  return std::nullopt;
}

bool wants_sample(const InstrumentProfile& p, const library::ScoreRecord& score, bool only_matching) {
  if (!only_matching) return true;
  return std::any_of(score.tags.begin(), score.tags.end(), [&](const std::string& tag) {
    return std::any_of(p.begin(), p.end(), [&](Instrument i) { return name_of(i) == tag; });
  });
}

std::vector<const library::ScoreRecord*> starter_order(const InstrumentProfile& p,
                                                       const std::vector<const library::ScoreRecord*>& scores) {
  // Decided once for the whole list: with {Guitar} and samples tagged only "Piano" this is false,
  // and the loop below then lets every sample through. An empty profile ends the same way.
  bool only_matching = std::any_of(scores.begin(), scores.end(), [&](const library::ScoreRecord* s) {
    return s->is_sample && wants_sample(p, *s, true);
  });
  std::vector<const library::ScoreRecord*> out;
  for (const auto* s : scores)
    if (s->is_sample && wants_sample(p, *s, only_matching)) out.push_back(s);
  for (const auto* s : scores)
    if (!s->is_sample) out.push_back(s);
  return out;
}

std::vector<const library::ScoreRecord*> starter_order(const InstrumentProfile& p,
                                                       const std::vector<library::ScoreRecord>& scores) {
  // The result points into the caller's vector and dangles once that is destroyed or reallocates.
  std::vector<const library::ScoreRecord*> refs;
  for (const auto& s : scores) refs.push_back(&s);
  return starter_order(p, refs);
}

}  // namespace shared::instrument_profile
