// The room calls that read a library of room cards, save a room's information and list the
// workshops one hosts; apart from the recent rooms (rooms.cpp), as these write their bodies through
// the record codec and read their answers only through the member helpers.
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/src/codec_templates.hpp"
#include "base/src/json.hpp"
#include "base/src/json_codec.hpp"
#include "base/src/json_reader.hpp"
#include "base/src/json_value.hpp"
#include "base/src/percent.hpp"
#include "client/src/api/json_document.hpp"
#include "client/src/api/room_records.hpp"
#include "client/src/api/rooms.hpp"

namespace client::api {

// --- room library ----------------------------------------------------------------------------

std::string room_library_path(std::string_view query) {
  // Trimmed before the test, so a query of spaces lists the library without a filter, and " bach "
  // asks for "q=bach".
  std::string q = trim_unicode(query);
  if (q.empty()) return "/api/rooms/library";
  return "/api/rooms/library?q=" + base::percent_encode_unreserved(q);
}

// Unlike the recent rooms, an answer without a "rooms" array is a success with no cards. An error
// comes only from a failed call, a failing status or a body that does not parse.
Result<std::vector<RoomCard>> fetch_room_library(const Client& c, std::string_view token, std::string_view query) {
  auto r = c.call("GET", room_library_path(query), token);
  if (!r) return base::err(r.error());
  if (r->status == 404) return base::err(std::string(kRoomsOutOfDate));
  if (!is_success(r->status)) return base::err(fmt::format("rooms: HTTP {}", status_text(r->status)));
  auto v = parse_json_document(r->body);
  if (!v) return base::err(v.error());
  std::vector<RoomCard> cards;
  // The first star opens the result, the second reaches the JSON value in the parsed document. The
  // list points into that document, so v has to outlive the loop.
  if (const auto* list = array_member(**v, "rooms"))
    for_each_element(*list, [&](const nlohmann::json& e) {
      // A card that the codec refuses, or whose code is blank, is left out without failing the
      // others.
      if (auto card = room_card_from_json(e); card && !trim_unicode(card->room_code).empty())
        cards.push_back(std::move(*card));
    });
  return cards;
}

namespace {

// Shared ending of the two calls that change a room's information. The flag picks the wording of a
// 403: with it the user reads the owner sentence, without it the general text with the status. On
// success the information comes from the answer's body, so callers get the service's copy and not
// the one they sent.
Result<RoomInfo> room_info_answer(const Result<HttpResponse>& r, bool owner_sentence) {
  if (!r) return base::err(r.error());
  // Tested ahead of the general check, which a 403 would fail as well.
  if (owner_sentence && r->status == 403) return base::err("Only the room's owner can change its info.");
  if (!is_success(r->status)) return base::err(fmt::format("room info: HTTP {}", status_text(r->status)));
  return room_info_from_text(r->body);
}

}  // namespace

Result<RoomInfo> save_room_info(const Client& c, std::string_view token, std::string_view code, const RoomInfo& info) {
  return room_info_answer(c.call("PUT", room_path(code, "/info"), token, base::json::write(info)), true);
}

Result<RoomInfo> copy_room_info_from_score(const Client& c, std::string_view token, std::string_view code,
                                           const ScoreFields& fields) {
  return room_info_answer(c.call("POST", room_path(code, "/info/from-score"), token, base::json::write(fields)), false);
}

// --- workshops -------------------------------------------------------------------------------

Result<std::vector<HostingWorkshop>> fetch_hosting_workshops(const Client& c, std::string_view token) {
  // No status has a sentence of its own here; a 404 is reported like any other failure.
  auto r = c.call("GET", "/api/workshops/hosting-active", token);
  if (!r) return base::err(r.error());
  if (!is_success(r->status)) return base::err(fmt::format("hosting workshops: {}", status_text(r->status)));
  auto v = parse_json_document(r->body);
  if (!v) return base::err(v.error());
  std::vector<HostingWorkshop> out;
  if (const auto* list = array_member(**v, "workshops"))
    for_each_element(*list, [&](const nlohmann::json& e) {
      // A workshop without a string "id" is skipped; the others keep the order of the answer.
      if (auto w = parse_hosting_workshop(e)) out.push_back(std::move(*w));
    });
  return out;
}

}  // namespace client::api
