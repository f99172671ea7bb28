/*
 * Spells out default construction, copying, moving and destruction for the five larger model
 * types, each left to the member-by-member default. Their contents are held by value in vectors,
 * strings and optionals, so copying a Model copies its parts down to each grace note and shares
 * nothing with the source. The moves are noexcept, which lets a growing vector move its elements
 * instead of copying them.
 */
#include "score_reader/src/musicxml/model.hpp"

namespace score_reader::musicxml {

Sounding::Sounding() = default;
Sounding::Sounding(const Sounding&) = default;
Sounding::Sounding(Sounding&&) noexcept = default;
Sounding& Sounding::operator=(const Sounding&) = default;
Sounding& Sounding::operator=(Sounding&&) noexcept = default;
Sounding::~Sounding() = default;

Event::Event() = default;
Event::Event(const Event&) = default;
Event::Event(Event&&) noexcept = default;
Event& Event::operator=(const Event&) = default;
Event& Event::operator=(Event&&) noexcept = default;
Event::~Event() = default;

PartBar::PartBar() = default;
PartBar::PartBar(const PartBar&) = default;
PartBar::PartBar(PartBar&&) noexcept = default;
PartBar& PartBar::operator=(const PartBar&) = default;
PartBar& PartBar::operator=(PartBar&&) noexcept = default;
PartBar::~PartBar() = default;

Part::Part() = default;
Part::Part(const Part&) = default;
Part::Part(Part&&) noexcept = default;
Part& Part::operator=(const Part&) = default;
Part& Part::operator=(Part&&) noexcept = default;
Part::~Part() = default;

Model::Model() = default;
Model::Model(const Model&) = default;
Model::Model(Model&&) noexcept = default;
Model& Model::operator=(const Model&) = default;
Model& Model::operator=(Model&&) noexcept = default;
Model::~Model() = default;

}  // namespace score_reader::musicxml
