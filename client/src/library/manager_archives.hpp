#pragma once
// The library manager's part that deals with the archives (forScore collections and library
// archives), in manager_archives.cpp; the records' part is in manager.cpp.
#include "client/src/library/manager.hpp"
#include "client/src/library/worker.hpp"

namespace client::library {

// Takes one archive job's answer into the library and the report: an event for the dialogs,
// and the scores an import added (which makes the library dirty). False for any other answer.
bool take_archive_result(JobResult& result, lib::UserLibraryManifest& manifest, PollReport& report, bool& dirty);

}  // namespace client::library
