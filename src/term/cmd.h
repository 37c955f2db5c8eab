#pragma once

// Commands: work a model hands back to the loop. A command runs on a worker
// thread of its own and yields exactly one message, which the loop then
// passes to Update. Commands carry a label, so a test can see what an update
// asked for without running it:
//
//   Cmd cmd = model.Update(key);
//   EXPECT_EQ(cmd.label(), "sendMessage");
//
// A command must capture copies of what it needs, never the model itself.

#include <chrono>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "term/msg.h"

namespace ozmira::term {

class Cmd {
 public:
  using Fn = std::move_only_function<Msg()>;

  // No command.
  Cmd() = default;
  Cmd(std::string label, Fn fn);

  Cmd(Cmd&&) noexcept = default;
  Cmd& operator=(Cmd&&) noexcept = default;

  // False for no command.
  explicit operator bool() const { return static_cast<bool>(fn_) || !members_.empty(); }

  // The label given at construction; "batch" for a batch.
  const std::string& label() const { return label_; }

  // A batch's members, in the order given; empty for a single command.
  bool isBatch() const { return !members_.empty(); }
  // Made by Idle: run by the loop itself, not on a worker.
  bool isIdle() const { return idle_; }
  const std::vector<Cmd>& members() const { return members_; }
  std::vector<Cmd> takeMembers() { return std::move(members_); }

  // Runs a single command on the calling thread and returns its message.
  // Tests use it; the loop calls it on a worker.
  Msg run();

 private:
  friend Cmd Batch(std::vector<Cmd> cmds);
  friend Cmd Idle(Fn fn, std::string label);

  std::string label_;
  Fn fn_;
  std::vector<Cmd> members_;
  bool idle_ = false;
};

// Commands run concurrently, each member's message delivered on its own.
// Absent members are dropped; with one member left the batch is that
// command, with none it is no command.
Cmd Batch(std::vector<Cmd> cmds);

template <typename... Cmds>
  requires(std::is_same_v<std::remove_cvref_t<Cmds>, Cmd> && ...)
Cmd Batch(Cmds&&... cmds) {
  std::vector<Cmd> members;
  members.reserve(sizeof...(cmds));
  (members.push_back(std::move(cmds)), ...);
  return Batch(std::move(members));
}

// Work cut into pieces that must not hold up what the user does: the loop
// runs fn on its own thread (so fn may use what the model lends it) once no
// input, signal or message waits, one idle command at a time in the order
// given, frames drawn between them, and passes its message to Update.
Cmd Idle(Cmd::Fn fn, std::string label = "idle");

// Ends the program's loop.
Cmd Quit();

// A one-shot timer: after d, yields fn(the time it fired).
Cmd Tick(std::chrono::steady_clock::duration d,
         std::move_only_function<Msg(std::chrono::steady_clock::time_point)> fn,
         std::string label = "tick");

}  // namespace ozmira::term
