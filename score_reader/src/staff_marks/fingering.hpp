#pragma once
// Fingering marks: the test that keeps a lone letter that belongs to a word of ordinary text
// from being read as a finger letter or the thumb mark.
#include <cstddef>
#include <cstdint>
#include <span>

#include "score_reader/src/scene/page_scene.hpp"

namespace score_reader::fingering {

// Whether the token at `start` continues into a word on its line: a flood fill over the tokens
// within 1.5 staff spaces, following rows of finger letters (p i m a c) and ignoring digits.
// `groups` holds one group number per token (0: no group); tokens of the start token's group
// never count. An empty list means no token belongs to a group.
bool in_a_word(std::span<const page::Token> tokens, std::size_t start, float space,
               std::span<const uint32_t> groups = {});

}  // namespace score_reader::fingering
