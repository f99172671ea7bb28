/*
 * Search matching and people labels for room cards, worked out from the arguments alone with no
 * shared state. A search sends both sides through fold: matches folds the trimmed query once, then
 * folds one field after another until one contains it. collaborators builds a list without
 * repeats, in the form collaborators_label shortens for display, and members_line shortens a list
 * in its own way.
 */
#include "client/src/sync/room_search.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "base/src/text_space.hpp"
#include "client/src/sync/moderation.hpp"

namespace client::sync::room_search {

namespace {

// Each folded letter (already lower case) and its base letter.
constexpr std::pair<std::string_view, char> kFolds[] = {
    {"à", 'a'}, {"á", 'a'}, {"â", 'a'}, {"ã", 'a'}, {"ä", 'a'}, {"å", 'a'}, {"ā", 'a'}, {"ç", 'c'},
    {"ć", 'c'}, {"č", 'c'}, {"è", 'e'}, {"é", 'e'}, {"ê", 'e'}, {"ë", 'e'}, {"ē", 'e'}, {"ě", 'e'},
    {"ì", 'i'}, {"í", 'i'}, {"î", 'i'}, {"ï", 'i'}, {"ī", 'i'}, {"ñ", 'n'}, {"ń", 'n'}, {"ň", 'n'},
    {"ò", 'o'}, {"ó", 'o'}, {"ô", 'o'}, {"õ", 'o'}, {"ö", 'o'}, {"ø", 'o'}, {"ō", 'o'}, {"ù", 'u'},
    {"ú", 'u'}, {"û", 'u'}, {"ü", 'u'}, {"ū", 'u'}, {"ů", 'u'}, {"ý", 'y'}, {"ÿ", 'y'}, {"ł", 'l'},
    {"ř", 'r'}, {"ś", 's'}, {"š", 's'}, {"ź", 'z'}, {"ż", 'z'}, {"ž", 'z'},
};

bool contains_folded(std::string_view field, const std::string& q) { return fold(field).find(q) != std::string::npos; }

}  // namespace

std::string fold(std::string_view text) {
  const std::string lower = moderation::lower_unicode(text);
  std::string out;
  out.reserve(lower.size());
  for (std::size_t i = 0; i < lower.size();) {
    bool folded = false;
    // Table letters start with a byte of 0x80 or more, so ASCII skips the scan. "é" is two bytes
    // in UTF-8: it goes out as the single byte 'e' and i moves by 2.
    if (static_cast<unsigned char>(lower[i]) >= 0x80) {
      for (const auto& [from, to] : kFolds) {
        if (lower.compare(i, from.size(), from) == 0) {
          out.push_back(to);
          i += from.size();
          folded = true;
          break;
        }
      }
    }
    // A byte that starts no table entry is copied alone and the rest of its character follows in
    // the next rounds, so a letter such as ß comes out whole.
    if (!folded) out.push_back(lower[i++]);
  }
  return out;
}

bool matches(const SearchFields& card, std::string_view query) {
  const std::string q = fold(base::trim_unicode_space(query));
  // Only the ends are trimmed: a space inside the query must occur in the field too.
  if (q.empty()) return true;
  for (std::string_view f : {card.room_code, card.title, card.notes})
    if (contains_folded(f, q)) return true;
  for (const auto& f : {card.room_name, card.owner_name, card.key_signature})
    if (f && contains_folded(*f, q)) return true;
  for (const auto* list : {card.composers, card.arrangers, card.genres, card.tags})
    if (list)
      for (const auto& e : *list)
        if (contains_folded(e, q)) return true;
  return false;
}

std::vector<std::string> collaborators(bool hosted, const std::optional<std::string>& owner_name,
                                       const std::vector<std::string>& members) {
  std::vector<std::string> out;
  // Members are compared exactly as given, so "Ann" and "ann" both stay.
  if (!hosted && owner_name) {
    std::string_view owner = base::trim_unicode_space(*owner_name);
    if (!owner.empty()) out.emplace_back(owner);
  }
  for (const auto& m : members)
    if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
  return out;
}

std::string collaborators_label(const std::vector<std::string>& list) {
  switch (list.size()) {
    case 0: return "Just you";
    case 1: return list[0];
    case 2: return fmt::format("{} & {}", list[0], list[1]);
    // The sizes 0 to 2 are handled above, so the subtraction cannot wrap; four names give "+2".
    default: return fmt::format("{}, {} +{}", list[0], list[1], list.size() - 2);
  }
}

std::optional<std::string> members_line(const std::vector<std::string>& names) {
  switch (names.size()) {
    case 0: return std::nullopt;
    case 1: return names[0];
    case 2: return fmt::format("{} +1 other", names[0]);
    default: return fmt::format("{} +{} others", names[0], names.size() - 1);
  }
}

}  // namespace client::sync::room_search
