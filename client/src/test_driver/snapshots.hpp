#pragma once
// The read side of the cross-device run: the marks of the room's document read in one go, and the
// driver's questions about the other device's marks and requests.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/src/model/comment_data.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/model/stamps.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::test_driver {

struct DocSnapshot {
  std::vector<model::StrokeData> strokes;
  std::vector<model::CommentData> comments;
  std::vector<model::LhStampData> lh_stamps;
  std::vector<model::LigadoData> ligados;
  std::vector<model::FretboardDiagramData> fretboards;

  // Five empty lists when no read transaction can be opened (a write is under way).
  static DocSnapshot of(const platform::crdt::Doc& doc);
};

// Every entry of the map that is a byte buffer holding one record of R, in the map's order; other
// entries are skipped.
template <class R>
std::vector<R> decode_map(const platform::crdt::Map& map, const platform::crdt::ReadTxn& txn);

// The other device's blue: red 0, green 122, blue 255, any alpha.
inline bool is_ios_blue(const std::array<uint8_t, 4>& c) { return c[0] == 0 && c[1] == 122 && c[2] == 255; }

uint64_t ios_strokes(const DocSnapshot& s, const std::string& name);

struct IosAnnotations {
  std::optional<std::string> comment_id;  // of the first comment "iOS Comment" by the name
  uint64_t lh_stamps = 0, ligados = 0, fretboards = 0;

  std::vector<std::string> missing() const;
  // IosAnnotations { comment_id: Some("c1"), lh_stamps: 1, ligados: 0, fretboards: 0 }
  std::string debug() const;
};
IosAnnotations ios_annotations(const DocSnapshot& s, const std::string& name);

using PresenterRequest = std::pair<std::string, std::string>;  // (requester id, requester name)
std::optional<PresenterRequest> pending_request_from(const std::deque<PresenterRequest>& queue,
                                                     const std::string& name);

// ["a", "b"]
std::string debug_list(const std::vector<std::string>& items);

}  // namespace client::test_driver
