#pragma once
// The audio pin inspector's choices over plain values: its byline, and what it offers for a take.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace client::modal_router {

// "By Ann · Mar 3, 14:20", or "By Ann" when the pin carries no recorded time.
std::string audio_byline(std::string_view author, const std::optional<std::string>& recorded_label);

// Whether this user may record a take on the pin at all: a user name that is not blank and is not
// the pin's author.
bool can_record_take(std::string_view pin_author, std::string_view user_name);

enum class TakeOffer { None, RecordMyTake, RecordAnotherTake, ThreeTakesMessage };
inline constexpr const char* kThreeTakesMessage = "This pin holds three takes. Delete one of yours to record again.";
// What the inspector shows where the record button goes. `can_take_here`: the pin accepts a take
// from this user now. A take counts as the user's own only when its author equals the user name
// exactly.
TakeOffer take_offer(bool can_take_here, bool can_record, const std::vector<std::string>& take_authors,
                     std::string_view user_name);
std::string_view take_offer_label(TakeOffer offer);

}  // namespace client::modal_router
