#pragma once
// How the room screens search and label rooms: accent folding for search, the people shown with
// a room card and the members line of the room inspector. Over plain values, so that the room
// records of the account client call them with their fields.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace client::sync::room_search {

// Lower case, then the common Latin accented letters to their base letter (à to a, ç to c, ø to
// o, ł to l, ...); æ, œ, ß, đ and ğ stay.
std::string fold(std::string_view text);

// What a room card offers the search, in the order tried.
struct SearchFields {
  std::string_view room_code, title, notes;
  std::optional<std::string_view> room_name, owner_name, key_signature;
  const std::vector<std::string>* composers = nullptr;
  const std::vector<std::string>* arrangers = nullptr;
  const std::vector<std::string>* genres = nullptr;
  const std::vector<std::string>* tags = nullptr;
};
// A blank query matches every card; otherwise the folded, trimmed query must occur in one field.
bool matches(const SearchFields& card, std::string_view query);

// The owner (trimmed, unless the user hosts the room) and then the members, each text once.
std::vector<std::string> collaborators(bool hosted, const std::optional<std::string>& owner_name,
                                       const std::vector<std::string>& members);
// "Just you", "Ann", "Ann & Bob" or "Ann, Bob +2".
std::string collaborators_label(const std::vector<std::string>& list);
// Nothing, "Ann", "Ann +1 other" or "Ann +2 others".
std::optional<std::string> members_line(const std::vector<std::string>& names);

}  // namespace client::sync::room_search
