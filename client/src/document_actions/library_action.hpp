/*
 * Names the requests a library screen can make and joins them in one variant, so that a screen's
 * answer holds one request at a time. The types are only declared here: code can pass a reference
 * to the variant with this header alone, but making, copying or visiting one needs their
 * definitions.
 */
#pragma once
// What a library screen asks for: one value of 37 kinds, each defined with its fields in
// library_glue.hpp. Declared here alone so that the application object can take one without the
// library's headers.
#include <variant>

namespace client::document_actions {

namespace action {
// A new action needs more than its declaration: an alternative in the variant below, a line in
// library_actions.cpp and a case in LibraryDispatch. Without the case, the `std::visit` there does
// not compile. Each type may stand in the variant once, because `set_action` picks the alternative
// by its type.
struct OpenScore;
struct CancelHostPick;
struct OpenAndSplit;
struct OpenAtPage;
struct AddFiles;
struct OpenFile;
struct ImportForscore;
struct ExportLibrary;
struct ImportLibrary;
struct LinkFolder;
struct ResyncAll;
struct ResyncRoot;
struct UnlinkRoot;
struct Reveal;
struct PlayFolder;
struct TagFolder;
struct CreateLibrary;
struct AddVirtualFolder;
struct ReplaceScore;
struct ConfirmMetadata;
struct RemoveScore;
struct ExportScoreCsv;
struct CreateSetlist;
struct AddToSetlist;
struct RemoveScoreFromSetlist;
struct RemoveSetlistItem;
struct MoveSetlistItem;
struct DeleteSetlist;
struct PlaySetlist;
struct ExportSetlist;
struct CopyToRoom;
struct WalkIntoRoom;
struct SearchRooms;
struct SaveRoomInfo;
struct ShowPerson;
struct AskResetSamples;
struct ResetSamples;
}  // namespace action

using LibraryAction =
    std::variant<action::OpenScore, action::CancelHostPick, action::OpenAndSplit, action::OpenAtPage, action::AddFiles,
                 action::OpenFile, action::ImportForscore, action::ExportLibrary, action::ImportLibrary,
                 action::LinkFolder, action::ResyncAll, action::ResyncRoot, action::UnlinkRoot, action::Reveal,
                 action::PlayFolder, action::TagFolder, action::CreateLibrary, action::AddVirtualFolder,
                 action::ReplaceScore, action::ConfirmMetadata, action::RemoveScore, action::ExportScoreCsv,
                 action::CreateSetlist, action::AddToSetlist, action::RemoveScoreFromSetlist,
                 action::RemoveSetlistItem, action::MoveSetlistItem, action::DeleteSetlist, action::PlaySetlist,
                 action::ExportSetlist, action::CopyToRoom, action::WalkIntoRoom, action::SearchRooms,
                 action::SaveRoomInfo, action::ShowPerson, action::AskResetSamples, action::ResetSamples>;

}  // namespace client::document_actions
