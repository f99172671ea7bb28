#include "client/src/modal_router/audio_inspector.hpp"

#include <algorithm>
#include <cctype>

namespace client::modal_router {

std::string audio_byline(std::string_view author, const std::optional<std::string>& recorded_label) {
  std::string out = "By " + std::string(author);
  if (recorded_label) out += " \u00b7 " + *recorded_label;
  return out;
}

bool can_record_take(std::string_view pin_author, std::string_view user_name) {
  const bool blank =
      std::all_of(user_name.begin(), user_name.end(), [](unsigned char c) { return std::isspace(c) != 0; });
  return !blank && user_name != pin_author;
}

TakeOffer take_offer(bool can_take_here, bool can_record, const std::vector<std::string>& take_authors,
                     std::string_view user_name) {
  if (can_take_here) {
    const bool own = std::find(take_authors.begin(), take_authors.end(), user_name) != take_authors.end();
    return own ? TakeOffer::RecordAnotherTake : TakeOffer::RecordMyTake;
  }
  if (can_record && take_authors.size() >= 3) return TakeOffer::ThreeTakesMessage;
  return TakeOffer::None;
}

std::string_view take_offer_label(TakeOffer offer) {
  switch (offer) {
    case TakeOffer::RecordMyTake: return "Record My Take";
    case TakeOffer::RecordAnotherTake: return "+ Record Another Take";
    case TakeOffer::ThreeTakesMessage: return kThreeTakesMessage;
    case TakeOffer::None: break;
  }
  return {};
}

}  // namespace client::modal_router
