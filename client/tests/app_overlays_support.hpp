#pragma once
// What the tests of the inputs in place over the pages share: the fixture (the application
// opened on a blank score in the headless harness, app_overlays_fixture.hpp), with the board's
// and the sidecar's states those tests read.
#include <string>
#include <vector>

#include "client/src/board/board_state.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/app_documents_support.hpp"
#include "client/tests/app_overlays_fixture.hpp"
