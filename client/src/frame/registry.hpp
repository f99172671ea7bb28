#pragma once
// The frame's named step slots and the commands' handlers. A feature fills its slots when it is
// installed, each with a step bound then to the state it runs over and the read views it needs of
// the others, and hands in the handlers of the commands it carries out; the order the steps run
// in is not the features' to choose: the composition lists the slot names once, in order, and
// schedules the filled slots by that list.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/frame/commands.hpp"

namespace platform::shell {
class Frame;
}

namespace client::frame {

// One step of the frame update.
using Step = std::function<void(platform::shell::Frame& frame)>;
// What carries out one queued command, in the frame's commands step.
using Handler = std::function<void(const commands::Queued& command, platform::shell::Frame& frame)>;
// Whether a window, while it is open, takes the keyboard from the board (a dialog that must be
// answered or closed first) or leaves the board its keys (a panel beside it).
enum class Modality : std::uint8_t { Modal, Modeless };
// Whether a modal window, while it is open, blocks the frame: behind the dialogs that work on the
// document or the lesson (and the preferences) the board's shortcuts, the tool and practice keys,
// the page keys and the pedal are not read. The other modal windows read their own Escape and
// Enter and leave the board its keys.
enum class Blocks : std::uint8_t { Nothing, Frame };
// Whether a window is open now.
using IsOpen = std::function<bool()>;
// What carries out a command a feature asks of another as soon as the asking call returns, in the
// frame that asked (or outside any frame): a request to a service, which needs no frame.
using AtOnce = std::function<void(const commands::Queued& command)>;

// The steps of the frame in the listed order, and what did not fit the list: a slot listed and
// never filled, a slot filled and never listed, a slot filled more than once (its first filling
// stays).
struct Schedule {
  std::vector<std::string> names;
  std::vector<Step> steps;
  // Beside each step: what tells, once it has run, that the frame ends there (empty when it
  // never ends the frame), and whether it still runs in a frame that ended before it.
  std::vector<std::function<bool()>> ends;
  std::vector<bool> kept;
  // The kept steps' names, in the order they run after an early end.
  std::vector<std::string> kept_order;
  std::vector<std::string> unfilled;
  std::vector<std::string> unlisted;
  std::vector<std::string> filled_twice;
  // Commands given a handler by more than one feature (the first one handed in stays).
  std::vector<commands::Command> handled_twice;
  // Commands given keyboard rows by more than one feature (the first rows handed in stay).
  std::vector<commands::Command> keyed_twice;
  // Windows registered by more than one feature under one name (the first registration stays).
  std::vector<std::string> windows_twice;
  // Features installed without the host they read the others through.
  std::vector<std::string> unbound;
  bool whole() const {
    return unfilled.empty() && unlisted.empty() && filled_twice.empty() && handled_twice.empty() &&
           keyed_twice.empty() && windows_twice.empty() && unbound.empty();
  }
  // The faults in one sentence ("listed but never filled: …; filled but never listed: …"),
  // empty when the schedule is whole.
  std::string faults() const;
  // Runs the steps of positions [begin, end) in order. When a step's end test holds once it has
  // run (a screen that takes the whole window, drawn by that step), the later steps of the range
  // are skipped but for the kept ones, which run in the order they were kept in. `ended` says the
  // frame already ended before `begin`: then only the kept steps of the range run. True when the
  // frame has ended, before the range or in it. A frame run range by range, in order, runs what
  // one run over the whole list runs as long as the kept steps of a later range come later in
  // the kept order.
  bool run(platform::shell::Frame& frame, std::size_t begin, std::size_t end, bool ended) const;
  // The position of the step filling `name`; the number of steps when none does.
  std::size_t index_of(std::string_view name) const;

 private:
  // The kept steps of positions [from, end), in the kept order.
  void run_kept(platform::shell::Frame& frame, std::size_t from, std::size_t end) const;
};

class Registry {
 public:
  // Fills the slot `name` with `step`. A slot filled again keeps its first step; the schedule
  // names it.
  void fill(std::string_view name, Step step);
  // The frame ends after the step of `name` in every frame in which `ends` holds once that step
  // has run.
  void end_frame_after(std::string_view name, std::function<bool()> ends);
  // The filled slots in the order of `order`; those named in `kept` still run in a frame that
  // ended before them, in the order of `kept`.
  Schedule schedule(std::span<const std::string_view> order,
                    std::span<const std::string_view> kept = {}) const;

  // Hands in what carries out `command`; a command handed a second handler keeps its first one,
  // and the schedule names it.
  void handle(commands::Command command, Handler handler);
  // The handler of a command, or null when no feature carries it out through the registry.
  const Handler* handler(commands::Command command) const;
  // Hands in what carries out `command` at once when it is asked for; a command has one handler
  // of either kind, and one handed a second keeps its first.
  void handle_at_once(commands::Command command, AtOnce handler);
  const AtOnce* at_once(commands::Command command) const;

  // What a feature asked of the others while it ran, queued in `queue` from position `from` on:
  // the commands handed in to be carried out at once are carried out now, in order, so that they
  // land in the frame that asked; the others stay queued, in order, for the commands step.
  void carry_out_asked(commands::Commands& queue, std::size_t from) const;
  // The commands step: every command queued since the last one is carried out, in order, by the
  // handler its feature handed in, and a frame is asked for after it; one that acts on the board
  // laid out this frame is dropped while none is (`board_laid` false). What the handlers queue
  // waits for the next frame, which is asked for. With `from`, only the commands queued from that
  // position on (a step that carries out at once what it was just asked).
  void carry_out_queued(commands::Commands& queue, platform::shell::Frame& f, bool board_laid,
                        std::size_t from = 0) const;
  // The commands of `kinds` that keys asked for this frame, taken out of the queue (the others stay
  // in order) and carried out now, in order, at the step that reads those keys; a frame is asked
  // for after each.
  void carry_out_keyed(commands::Commands& queue, platform::shell::Frame& f,
                       std::span<const commands::Command> kinds) const;

  // Hands in the keyboard's rows of commands the feature carries out. Every row handed in is read
  // in the one order of the commands' ids, whoever handed it in and whenever; a command handed a
  // second row keeps its first, and the schedule names it.
  void keys(std::span<const commands::Row> rows);
  // Every row handed in, in that order: the one list the keyboard and the key labels read.
  std::span<const commands::Row> key_rows() const { return rows_; }

  // Registers a window the feature opens, with whether it is modal and how to tell that it is
  // open. The keyboard's owner is read from these alone: a modal window that is open has the
  // keyboard, whichever feature opened it, and a window joins by registering, nowhere else.
  void window(std::string_view name, Modality modality, IsOpen open, Blocks blocks = Blocks::Nothing);
  // The modal windows open now, by name, from the bottom to the top: the one opened last is on
  // top, as in the toolkit's order of focus. Those open at the last restack keep their order;
  // those opened since come above them, in the order they were registered.
  std::vector<std::string> modal_windows_open() const;
  bool modal_window_open() const;
  // The modal window on top, empty when none is open.
  std::string modal_window_on_top() const;
  // Whether a window that blocks the frame is open now.
  bool frame_blocked() const;
  // Keeps the order of the modal windows open now for the frames that follow: called once a
  // frame, before the keyboard's owner is read, so that a window opened over another stays above
  // it until it closes.
  void restack();
  struct Window {
    std::string name;
    Modality modality = Modality::Modal;
    IsOpen open;
    Blocks blocks = Blocks::Nothing;
  };
  // Every window registered, in the order of registration.
  std::span<const Window> windows() const { return windows_; }

  // Records the host `feature` was installed with: the one object, an interface whose every call
  // the application implements, that the feature reads the rest of the program through. A
  // feature installed with none is named by the schedule, and the program refuses to start.
  template <class Host>
  void bind(std::string_view feature, const Host* host) {
    bound(feature, host != nullptr);
  }
  void bound(std::string_view feature, bool bound);

 private:
  // Carries out one queued command through its handler, else its at-once form, and asks a frame.
  void run(const commands::Queued& q, platform::shell::Frame& f) const;
  struct Slot {
    std::string name;
    Step step;
    std::size_t fillings = 0;
  };
  std::vector<Slot> slots_;
  std::vector<std::pair<std::string, std::function<bool()>>> enders_;
  std::vector<std::string> stack_;
  struct Handled {
    commands::Command command;
    Handler handler;
    AtOnce at_once;
    std::size_t handlers = 0;
  };
  std::vector<Handled> handlers_;
  std::vector<commands::Row> rows_;
  std::vector<commands::Command> keyed_twice_;
  std::vector<Window> windows_;
  std::vector<std::string> windows_twice_;
  std::vector<std::string> unbound_;
};

}  // namespace client::frame
