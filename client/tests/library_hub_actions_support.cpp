// The library hub's tests' actions: the hub that collects them, made and destroyed here, and the
// comparison of two actions that the tests make, declared in library_hub_support.hpp.
#include "client/tests/library_hub_support.hpp"

#include <gtest/gtest.h>

#include "client/src/document_actions/library_glue.hpp"

namespace client::app::hub_testing {

Hub::Hub() = default;
Hub::~Hub() = default;

}  // namespace client::app::hub_testing

template ::testing::AssertionResult
testing::internal::CmpHelperEQ<client::document_actions::LibraryAction, client::document_actions::LibraryAction>(
    const char*, const char*, const client::document_actions::LibraryAction&,
    const client::document_actions::LibraryAction&);
