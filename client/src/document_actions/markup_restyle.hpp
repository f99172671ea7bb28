#pragma once
// Restyling one placed record, in the collaborative document and in the annotation state: the
// template that markup_ops.cpp and markup_restyle.cpp use for every kind of record.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/document_actions/markup_ops.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/markup_codec.hpp"

namespace client::document_actions::markup_restyle {

// The stored bytes of one item and their replacement: the same for every kind of record.
std::optional<std::vector<std::uint8_t>> read_bytes(const crdt::Doc& doc, std::string_view map_name,
                                                    const std::string& id);
bool write_bytes(crdt::Doc& doc, std::string_view map_name, const std::string& id, std::span<const std::uint8_t> bytes);

// One record of a map decoded, or none (no map, no such id, not bytes, bytes that do not decode);
// and a record encoded under its id.
template <class R>
std::optional<R> read(const crdt::Doc& doc, std::string_view map, const std::string& id) {
  const auto bytes = read_bytes(doc, map, id);
  if (!bytes) return std::nullopt;
  auto r = tools::view_frame::decode<R>(*bytes);
  if (!r) return std::nullopt;
  return std::move(*r);
}
template <class R>
bool write(crdt::Doc& doc, std::string_view map, const std::string& id, const R& record) {
  return write_bytes(doc, map, id, tools::view_frame::encode(record));
}

// What restyling sets on a record: its colour and size, or its colour alone.
struct SetColorAndSize {
  Color color;
  float size;
  template <class R>
  void operator()(R& r) const {
    r.color = color;
    r.size = size;
  }
};
struct SetColor {
  Color color;
  template <class R>
  void operator()(R& r) const {
    r.color = color;
  }
};

// Only style fields change, so the record is read and written in the stored frame: turning it
// into the view and back could move a point by a rounding step.
template <class R, class Set>
bool restyle(DocumentSession& s, std::string_view map, sidecar::ById<R> sidecar::SidecarState::*member,
             const std::string& id, Set set) {
  tools::view_frame::TurnScope stored_frame(geometry::Rotation::from_degrees(0));
  auto r = read<R>(*s.doc, map, id);
  if (!r) return false;
  set(*r);
  if (!write(*s.doc, map, id, *r)) return false;
  ((*s.sidecar).*member).insert_or_assign(id, tools::view_frame::store(*r));
  return true;
}

}  // namespace client::document_actions::markup_restyle
