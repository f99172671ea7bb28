#pragma once
#include "client/src/sync/annotation_document.hpp"
