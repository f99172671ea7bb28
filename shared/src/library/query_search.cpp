// The library's search across scores, bookmarks and setlists, and the counts of its facets.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/src/text_space.hpp"
#include "shared/src/library/query.hpp"
#include "shared/src/library/query_detail.hpp"

namespace shared::library {

using namespace query_detail;

// Each section is filtered and sorted on its own, then appended in the fixed order scores,
// bookmarks, setlists; nothing ranks a hit of one kind against another. The hits carry copied
// fields, while the pointers used along the way point into the manifest and last only for this
// call.
std::vector<SearchResultItem> LibraryQueryEngine::unified_search_in(const UserLibraryManifest& m, std::string_view text,
                                                                    SearchScope scope,
                                                                    const std::optional<std::string>& library) {
  std::vector<SearchResultItem> out;
  // Blank text, or text of nothing but '#' signs, leaves no terms. Without the early return an
  // empty list would match every bookmark and setlist.
  std::vector<std::string> terms = terms_of(text);
  if (terms.empty()) return out;
  // The folded terms joined by single spaces, so "  #Bach   Suite" ranks titles by "bach suite".
  std::string phrase;
  for (const auto& t : terms) phrase += (phrase.empty() ? "" : " ") + t;
  std::vector<const ScoreRecord*> candidates;
  for (const auto& s : m.scores)
    if (in_library(s, library)) candidates.push_back(&s);

  if (scope == SearchScope::All || scope == SearchScope::Scores) {
    // Only scores take a key out of the text: a score must hold the remaining terms and also have
    // that key signature. Bookmarks and setlists below match the plain terms.
    SearchTerms st = search_terms(text);
    std::vector<const ScoreRecord*> hits;
    for (const auto* s : candidates) {
      if (!contains_all(haystack(*s), st.terms)) continue;
      if (st.key && !key_is(s->key_signature, *st.key)) continue;
      hits.push_back(s);
    }
    // The sort is stable, so titles that compare equal keep their manifest order.
    std::stable_sort(hits.begin(), hits.end(), [&](const ScoreRecord* a, const ScoreRecord* b) {
      return prefix_first(a->title, b->title, phrase) < 0;
    });
    for (const auto* s : hits) {
      std::string composers;
      for (const auto& c : s->composers) composers += (composers.empty() ? "" : ", ") + c;
      out.push_back(ScoreHit{s->id, s->title, composers, s->key_signature, s->page_count, s->missing, s->rating});
    }
  }
  if (scope == SearchScope::All || scope == SearchScope::Bookmarks) {
    struct Hit {
      const ScoreRecord* score;
      const ScoreBookmark* bookmark;
    };
    std::vector<Hit> hits;
    // The terms may be spread over both titles: "coda sonata" finds a bookmark "Coda" in a score
    // "Sonata". The separator keeps a term from matching across the join.
    for (const auto* s : candidates)
      for (const auto& b : s->bookmarks)
        if (contains_all(fold(b.title + std::string(kSeparator) + s->title), terms)) hits.push_back({s, &b});
    std::stable_sort(hits.begin(), hits.end(), [&](const Hit& x, const Hit& y) {
      if (auto c = prefix_first(x.bookmark->title, y.bookmark->title, phrase); c != 0) return c < 0;
      if (auto c = natural_cmp(x.score->title, y.score->title); c != 0) return c < 0;
      return x.bookmark->start_page < y.bookmark->start_page;
    });
    for (const auto& h : hits)
      out.push_back(BookmarkHit{h.bookmark->page_count, h.bookmark->id, h.score->id, h.score->file_path,
                                h.bookmark->title, h.bookmark->start_page});
  }
  if (scope == SearchScope::All || scope == SearchScope::Setlists) {
    std::vector<const SetlistRecord*> hits;
    for (const auto& sl : m.setlists) {
      // A setlist that names no library belongs to all of them.
      bool belongs = !library || *library == "default" || !sl.library_id || *sl.library_id == *library;
      if (!belongs) continue;
      // Only the setlist's name and its items' custom titles are searched; an item without one
      // adds nothing.
      std::string text_of = sl.name;
      for (const auto& it : sl.items)
        if (it.custom_title) text_of += std::string(kSeparator) + *it.custom_title;
      if (contains_all(fold(text_of), terms)) hits.push_back(&sl);
    }
    std::stable_sort(hits.begin(), hits.end(), [&](const SetlistRecord* a, const SetlistRecord* b) {
      return prefix_first(a->name, b->name, phrase) < 0;
    });
    for (const auto* sl : hits)
      out.push_back(SetlistHit{sl->id, sl->name, sl->items.size(), sl->cumulative_duration(m.scores).first});
  }
  return out;
}

LibraryFacets LibraryQueryEngine::facet_counts(const std::vector<ScoreRecord>& scores,
                                               const std::optional<std::string>& library) {
  // Runs once per facet, with a pointer to the score's list member to count.
  auto count = [&](auto member) {
    struct Group {
      std::string display;
      uint64_t count = 0;
      size_t first = 0;
    };
    // Maps a folded key to a position in `groups`; a position stays valid when the vector
    // reallocates.
    std::map<std::string, size_t> index;
    std::vector<Group> groups;
    size_t running = 0;
    for (const auto& s : scores) {
      if (!in_library(s, library)) continue;
      for (const auto& value : s.*member) {
        size_t at = running++;
        std::string_view trimmed = base::trim_unicode_space(value);
        if (trimmed.empty()) continue;
        // "#Jazz" followed by "jazz" gives one group with count 2, shown as "#Jazz", the first
        // spelling met.
        std::string key = fold(strip_hashes(trimmed));
        auto [it, fresh] = index.emplace(key, groups.size());
        if (fresh) groups.push_back(Group{std::string(trimmed), 0, at});
        ++groups[it->second].count;
      }
    }
    // Largest count first, then natural order of the shown text, then first appearance.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
      if (a.count != b.count) return a.count > b.count;
      if (auto c = natural_cmp(a.display, b.display); c != 0) return c < 0;
      return a.first < b.first;
    });
    std::vector<std::pair<std::string, uint64_t>> out;
    for (auto& g : groups) out.emplace_back(std::move(g.display), g.count);
    return out;
  };
  return LibraryFacets{count(&ScoreRecord::composers), count(&ScoreRecord::genres), count(&ScoreRecord::tags)};
}

}  // namespace shared::library
