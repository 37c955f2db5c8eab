/*
 * Builds commands without running them: the work sits in a stored callable until run() calls it on
 * the current thread.
 */
#include "term/cmd.h"

#include <thread>

namespace ozmira::term {

Cmd::Cmd(std::string label, Fn fn) : label_(std::move(label)), fn_(std::move(fn)) {}

// Without a callable, as in an empty command or a batch, the message is empty.
Msg Cmd::run() { return fn_ ? fn_() : Msg(); }

Cmd Batch(std::vector<Cmd> cmds) {
  std::vector<Cmd> members;
  members.reserve(cmds.size());
  for (auto& cmd : cmds) {
    if (cmd) members.push_back(std::move(cmd));
  }
  if (members.empty()) return Cmd();
  // A lone survivor keeps its own label and idle flag.
  if (members.size() == 1) return std::move(members.front());
  Cmd batch;
  batch.label_ = "batch";
  batch.members_ = std::move(members);
  return batch;
}

Cmd Idle(Cmd::Fn fn, std::string label) {
  Cmd cmd(std::move(label), std::move(fn));
  cmd.idle_ = true;
  return cmd;
}

Cmd Quit() {
  return Cmd("quit", [] { return Msg(QuitMsg{}); });
}

Cmd Tick(std::chrono::steady_clock::duration d,
         std::move_only_function<Msg(std::chrono::steady_clock::time_point)> fn, std::string label) {
  // Mutable, since fn can only be called through a non-const object.
  return Cmd(std::move(label), [d, fn = std::move(fn)]() mutable {
    std::this_thread::sleep_for(d);
    return fn(std::chrono::steady_clock::now());
  });
}

}  // namespace ozmira::term
