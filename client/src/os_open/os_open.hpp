#pragma once
// Documents and join links that reach the application from outside: the command line, links
// opened through the desktop's "tessaline" scheme handler, and files and links a second start of
// the program hands to the running window. Two queues of the process, drained by the frame loop.
// Diagnostics are lines on standard error beginning with "[os_open]".
#include <string>
#include <string_view>
#include <vector>

#include "platform/src/shell/app.hpp"

namespace client::os_open {

// The documents and join links waiting for the frame loop: two first-in-first-out queues of the
// process, made on first use and never freed, each guarded by its own lock, held only while the
// queue changes. Every function is safe to call from any thread; items that arrive before the
// application object exists wait for its first drain.

// Stores the handle used to ask the window for a frame when something arrives. The first call
// wins; later calls change nothing.
void set_context(platform::shell::RepaintHandle repaint);

// What one hand-over from outside put into the queues, as they hold it: kept so that what no
// frame takes can be given back to the start that handed it over.
struct Batch {
  std::vector<std::string> files, links;
};

// Queues a path when it names an existing regular file (symbolic links followed), noting it in
// the batch when one is given.
void push(const std::string& path, Batch* batch = nullptr);
// Every queued path, oldest first; the queue is left empty.
std::vector<std::string> drain();

// Queues the link, trimmed, when it is a join link; returns whether it was queued.
bool push_join_link(std::string_view link, Batch* batch = nullptr);
std::vector<std::string> drain_join_links();

// Whether an item of the batch still waits in the queues.
bool waiting(const Batch& batch);
// Takes out of the queues the items of the batch that still wait there; true when there were any.
bool withdraw(const Batch& batch);

// Asks for the window to come to the front (after a batch handed over from outside, an empty
// one too) and for a frame that does it.
void ask_front();
// Whether the window was asked to come to the front since the last call; the ask is taken.
bool take_front_ask();

// The command-line arguments (without the program's name) that name files to open: "-psn_"
// arguments are skipped, "file://" URLs are decoded, and only existing regular files are kept.
std::vector<std::string> file_args(const std::vector<std::string>& args);
// One thing a second start hands to the window already running: a file's path or a link.
struct HandedArg {
  enum class Kind { File, Link };
  Kind kind = Kind::File;
  std::string text;
  bool operator==(const HandedArg&) const = default;
};
// What a second start hands to the window already running, as the desktop hands what the user
// opened, in the order of the arguments: every argument naming something that exists (a folder
// too: the window says it was asked and its queue takes only files) and every "file://" URL, as
// an absolute path, "-psn_" skipped, "file://" decoded; and the links (as link_args takes them).
std::vector<HandedArg> handed_args(const std::vector<std::string>& args);
// The arguments that are links rather than files (the desktop's scheme handler passes the link as
// an argument); the caller offers them to push_join_link.
std::vector<std::string> link_args(const std::vector<std::string>& args);

// Percent escapes decoded byte by byte, then read as UTF-8 with invalid sequences replaced.
std::string percent_decode(std::string_view text);

// Whether the path names an existing regular file, following symbolic links.
bool is_regular_file(const std::string& path);

}  // namespace client::os_open
