// The comparison of two library actions that the library hub's tests make, declared in
// library_hub_support.hpp: instantiated here, in a file of its own, once for all of them.
#include <gtest/gtest.h>

#include "client/src/document_actions/library_glue.hpp"

template ::testing::AssertionResult
testing::internal::CmpHelperEQ<client::document_actions::LibraryAction, client::document_actions::LibraryAction>(
    const char*, const char*, const client::document_actions::LibraryAction&,
    const client::document_actions::LibraryAction&);
