#pragma once
// The frame's named step slots and the commands' handlers. A feature fills its slots when it is
// installed, each with a step bound then to the state it runs over and the read views it needs of
// the others, and hands in the handlers of the commands it carries out; the order the steps run
// in is not the features' to choose: the composition lists the slot names once, in order, and
// schedules the filled slots by that list.
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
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
// What carries out a command a feature asks of another as soon as the asking call returns, in the
// frame that asked (or outside any frame): a request to a service, which needs no frame.
using AtOnce = std::function<void(const commands::Queued& command)>;

// The steps of the frame in the listed order, and what did not fit the list: a slot listed and
// never filled, a slot filled and never listed, a slot filled more than once (its first filling
// stays).
struct Schedule {
  std::vector<std::string> names;
  std::vector<Step> steps;
  std::vector<std::string> unfilled;
  std::vector<std::string> unlisted;
  std::vector<std::string> filled_twice;
  // Commands given a handler by more than one feature (the first one handed in stays).
  std::vector<commands::Command> handled_twice;
  bool whole() const { return unfilled.empty() && unlisted.empty() && filled_twice.empty() && handled_twice.empty(); }
  // The faults in one sentence ("listed but never filled: …; filled but never listed: …"),
  // empty when the schedule is whole.
  std::string faults() const;
};

class Registry {
 public:
  // Fills the slot `name` with `step`. A slot filled again keeps its first step; the schedule
  // names it.
  void fill(std::string_view name, Step step);
  // The filled slots in the order of `order`.
  Schedule schedule(std::span<const std::string_view> order) const;

  // Hands in what carries out `command`; a command handed a second handler keeps its first one,
  // and the schedule names it.
  void handle(commands::Command command, Handler handler);
  // The handler of a command, or null when no feature carries it out through the registry.
  const Handler* handler(commands::Command command) const;
  // Hands in what carries out `command` at once when it is asked for; a command has one handler
  // of either kind, and one handed a second keeps its first.
  void handle_at_once(commands::Command command, AtOnce handler);
  const AtOnce* at_once(commands::Command command) const;

 private:
  struct Slot {
    std::string name;
    Step step;
    std::size_t fillings = 0;
  };
  std::vector<Slot> slots_;
  struct Handled {
    commands::Command command;
    Handler handler;
    AtOnce at_once;
    std::size_t handlers = 0;
  };
  std::vector<Handled> handlers_;
};

}  // namespace client::frame
