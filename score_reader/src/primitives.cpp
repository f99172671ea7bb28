/*
 * Defines the page drawing's special members memberwise, so a field added to the struct needs no
 * edit here.
 */
#include "score_reader/src/primitives.hpp"

namespace score_reader::primitives {

PagePrimitives::PagePrimitives() = default;
PagePrimitives::PagePrimitives(const PagePrimitives&) = default;
// Being noexcept lets a growing std::vector move pages instead of copying every list.
PagePrimitives::PagePrimitives(PagePrimitives&&) noexcept = default;
PagePrimitives& PagePrimitives::operator=(const PagePrimitives&) = default;
PagePrimitives& PagePrimitives::operator=(PagePrimitives&&) noexcept = default;
PagePrimitives::~PagePrimitives() = default;

}  // namespace score_reader::primitives
