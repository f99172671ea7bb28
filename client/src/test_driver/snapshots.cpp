/*
 * Copies the annotation maps of a shared document into plain lists and answers questions about
 * what a given author put there. DocSnapshot::of reads the maps inside one transaction through
 * decode_map; the counting functions then work on the copy and need no transaction.
 * ios_annotations sums up the kinds other than strokes, and missing and debug put that result into
 * words. The search for a presenter request works on its own queue.
 */
#include "client/src/test_driver/snapshots.hpp"

#include <fmt/format.h>

#include "client/src/test_driver/cross_config.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"

namespace client::test_driver {

template <class R>
std::vector<R> decode_map(const platform::crdt::Map& map, const platform::crdt::ReadTxn& txn) {
  std::vector<R> out;
  map.for_each(txn, [&](std::string_view, const platform::crdt::Value& v) {
    // Values that are not bytes, or that do not decode as R, are skipped silently, so the list can
    // be shorter than the map.
    if (!v.is_bytes()) return;
    auto r = canvas::view_frame::decode_canonical<R>(v.as_bytes());
    if (r) out.push_back(std::move(*r));
  });
  return out;
}
// The template's body is in this file, so a type used from another file needs its own line here to
// link.
template std::vector<model::StrokeData> decode_map(const platform::crdt::Map&, const platform::crdt::ReadTxn&);
template std::vector<model::CommentData> decode_map(const platform::crdt::Map&, const platform::crdt::ReadTxn&);
template std::vector<model::LhStampData> decode_map(const platform::crdt::Map&, const platform::crdt::ReadTxn&);
template std::vector<model::LigadoData> decode_map(const platform::crdt::Map&, const platform::crdt::ReadTxn&);
template std::vector<model::FretboardDiagramData> decode_map(const platform::crdt::Map&,
                                                             const platform::crdt::ReadTxn&);

DocSnapshot DocSnapshot::of(const platform::crdt::Doc& doc) {
  DocSnapshot s;
  auto txn = doc.transact();
  // Without a transaction the snapshot is empty and looks the same as that of an empty document.
  if (!txn) return s;
  auto read = [&](const char* name, auto& list) {
    using R = typename std::decay_t<decltype(list)>::value_type;
    // The record type comes from the list passed in, so each name must be paired with the list of
    // its own type. A map that does not exist leaves its list empty.
    if (auto map = doc.get_map(name)) list = decode_map<R>(*map, *txn);
  };
  read("strokes_map", s.strokes);
  read("comments_map", s.comments);
  read("lh_stamps_map", s.lh_stamps);
  read("ligados_map", s.ligados);
  read("fretboard_diagrams_map", s.fretboards);
  return s;
}

uint64_t ios_strokes(const DocSnapshot& s, const std::string& name) {
  uint64_t n = 0;
  // Adds 1 only when both the author and the colour fit.
  for (const auto& st : s.strokes) n += st.author == name && is_ios_blue(st.color);
  return n;
}

IosAnnotations ios_annotations(const DocSnapshot& s, const std::string& name) {
  IosAnnotations a;
  for (const auto& c : s.comments)
    if (c.author == name && c.text == "iOS Comment") {
      // The first match is enough: only its id is kept, and later ones are not looked at.
      a.comment_id = c.id;
      break;
    }
  for (const auto& r : s.lh_stamps) a.lh_stamps += r.author == name;
  for (const auto& r : s.ligados) a.ligados += r.author == name;
  for (const auto& r : s.fretboards) a.fretboards += r.author == name;
  return a;
}

// An empty result means that all four kinds were found; strokes are not among them and are counted
// by ios_strokes.
std::vector<std::string> IosAnnotations::missing() const {
  std::vector<std::string> m;
  if (!comment_id) m.push_back("comment");
  if (lh_stamps == 0) m.push_back("left-hand stamp");
  if (ligados == 0) m.push_back("ligado");
  if (fretboards == 0) m.push_back("fretboard diagram");
  return m;
}

std::string IosAnnotations::debug() const {
  // Doubled braces print as single ones: IosAnnotations { comment_id: Some("c1"), lh_stamps: 1,
  // ... }.
  return fmt::format("IosAnnotations {{ comment_id: {}, lh_stamps: {}, ligados: {}, fretboards: {} }}",
                     comment_id ? "Some(" + debug_quote(*comment_id) + ")" : std::string("None"), lh_stamps, ligados,
                     fretboards);
}

std::optional<PresenterRequest> pending_request_from(const std::deque<PresenterRequest>& queue,
                                                     const std::string& name) {
  // Either half of the pair may equal the name. The request nearest the front wins and is returned
  // as a copy, so it outlives changes to the queue.
  for (const auto& r : queue)
    if (r.first == name || r.second == name) return r;
  return std::nullopt;
}

std::string debug_list(const std::vector<std::string>& items) {
  std::string out = "[";
  // The separator goes before each item but the first: ["a", "b"], and [] for an empty list.
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + debug_quote(items[i]);
  return out + "]";
}

}  // namespace client::test_driver
