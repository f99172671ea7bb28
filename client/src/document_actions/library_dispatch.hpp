#pragma once
// Carrying out what the library screens ask: one visitor of LibraryAction, whose cases are
// in three files (library_dispatch.cpp: opening and bringing in scores;
// library_dispatch_folders.cpp: folders and scores' records; library_dispatch_setlists.cpp:
// setlists, rooms and the sample scores), and the small steps they share with library_glue.cpp,
// where those are defined.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "client/src/document_actions/library_glue.hpp"
#include "client/src/document_actions/library_port.hpp"
#include "client/src/document_actions/session.hpp"

namespace client::document_actions {

namespace library_steps {

// The extension without its dot, lower-cased.
std::string lower_ext(const fs::path& p);
// The two paths name the same file once made lexically normal.
bool same_path(const std::string& a, const fs::path& b);
// The queued path, taken out of its slot.
std::optional<fs::path> take_queued(std::optional<fs::path>& queued);

}  // namespace library_steps

struct LibraryDispatch {
  LibraryRuntime& r;
  LibraryPort& library;
  DocumentSession& s;
  DocumentWorld& world;
  LibraryHooks& hooks;

  const lib::ScoreRecord* record(std::string_view id) const;
  bool refuse_missing(std::string_view id);
  std::optional<std::string> open_by_id(std::string_view id);
  void operator()(const action::OpenScore& a);
  void operator()(const action::CancelHostPick&);
  void operator()(const action::OpenAndSplit& a);
  void operator()(const action::OpenAtPage& a);
  void operator()(const action::AddFiles&);
  void operator()(const action::OpenFile&);
  void operator()(const action::ImportForscore&);
  void operator()(const action::ExportLibrary&);
  void operator()(const action::ImportLibrary&);
  void operator()(const action::LinkFolder&);
  void operator()(const action::ResyncAll&);
  void operator()(const action::ResyncRoot& a);
  void operator()(const action::UnlinkRoot& a);
  void operator()(const action::Reveal& a);
  void operator()(const action::PlayFolder& a);
  void operator()(const action::TagFolder& a);
  void operator()(const action::CreateLibrary& a);
  void operator()(const action::AddVirtualFolder& a);
  void operator()(const action::ReplaceScore& a);
  void operator()(const action::ConfirmMetadata& a);
  void operator()(const action::RemoveScore& a);
  void operator()(const action::ExportScoreCsv& a);
  void operator()(const action::CreateSetlist& a);
  void operator()(const action::AddToSetlist& a);
  void operator()(const action::RemoveScoreFromSetlist& a);
  void operator()(const action::RemoveSetlistItem& a);
  void operator()(const action::MoveSetlistItem& a);
  void operator()(const action::DeleteSetlist& a);
  void operator()(const action::PlaySetlist& a);
  void operator()(const action::ExportSetlist& a);
  void operator()(const action::CopyToRoom& a);
  void operator()(const action::WalkIntoRoom& a);
  void operator()(const action::SearchRooms& a);
  void operator()(const action::SaveRoomInfo& a);
  void operator()(const action::ShowPerson& a);
  void operator()(const action::AskResetSamples&);
  void operator()(const action::ResetSamples&);
};

}  // namespace client::document_actions
