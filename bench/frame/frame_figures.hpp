#pragma once
// The board frame bench's two figures and the strokes they start from, each in a file of its own
// (frame_autosave.cpp, frame_board.cpp, frame_strokes.cpp).
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/src/crdt/doc.hpp"

namespace frame_bench {

// `n` strokes of twelve points spread over `page_count` pages, written into the document.
void add_strokes(std::size_t n, std::uint16_t page_count, platform::crdt::Doc& doc);
// The autosave of an unchanged document holding 5,000 strokes against encoding its update alone.
void autosave_figure(int runs, const std::filesystem::path& dir);
// The autosave of a 12,000-stroke document that gained one stroke (so it writes) against
// encoding its update alone.
void changed_autosave_figure(int runs, const std::filesystem::path& dir);
// One whole board frame of a 40-page score with 500 strokes on the visible page against an empty
// frame of the same harness.
void frame_figure(int runs, const std::filesystem::path& dir);

}  // namespace frame_bench
