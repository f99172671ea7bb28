#pragma once
// The small pure rules over one mark and the local user: whether it is shown, whether a private
// mark stays hidden, whether it may be moved, what erasing it does, the creation time kept in its
// id, and the question asked before other people's marks are erased. They take plain values and
// touch no document, so every filter of marks applies the same rules.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shared::markup_access {

enum class MarkupView : uint8_t { All = 0, Mine = 1, Others = 2, Clean = 3 };
enum class MarkupRecency : uint8_t { Any = 0, Today = 1, Week = 2, Archive = 3 };
// The local user's rights over other people's marks: Solo may do anything; a Host erases them
// after a confirmation and moves none; a Guest neither erases nor moves them.
enum class Role : uint8_t { Solo = 0, Host = 1, Guest = 2 };
enum class EraseDecision : uint8_t { Erase = 0, Refuse = 1, Ask = 2 };

// Empty after trimming white space.
bool is_blank(std::string_view name);
// The mark is the local user's: a non-blank local user equal to the author byte for byte.
bool is_own(std::string_view author, std::string_view local_user);

bool shows(MarkupView view, std::string_view author, std::string_view local_user);

struct ScoreFilter {
  std::optional<uint64_t> cutoff_ms;  // marks created after this Unix time are hidden
  MarkupView view = MarkupView::All;
  MarkupRecency recency = MarkupRecency::Any;

  // `now_s`: whole seconds since the Unix epoch (0 before it).
  bool shows_mark(std::string_view id, std::string_view author, std::string_view local_user, uint64_t now_s) const;
  friend bool operator==(const ScoreFilter&, const ScoreFilter&) = default;
};

bool hidden_private(bool is_private, std::string_view author, std::string_view local_user);
bool can_move(std::string_view author, std::string_view local_user, Role role);
EraseDecision erase_decision(std::string_view author, std::string_view local_user, Role role, bool confirmed);

// "Erase 3 marks by Ana and someone else?"
std::string owner_erase_title(uint64_t count, std::span<const std::string> authors);

// The Unix milliseconds of the version-7 UUID that ends an id (the whole id, or the last 36
// characters after a dash); 0 when it holds none.
uint64_t created_at_ms_from_id(std::string_view id);

}  // namespace shared::markup_access
