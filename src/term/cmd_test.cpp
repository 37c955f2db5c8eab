/*
 * Checks commands on the calling thread through run(), with no loop or worker involved. Labels and
 * member lists show what was built, and std::any_cast looks into the messages.
 */
#include "term/cmd.h"

#include <gtest/gtest.h>

#include <memory>

namespace ozmira::term {
namespace {

using namespace std::chrono_literals;

// The text is captured by copy, so the command does not depend on the caller's string.
Cmd yields(std::string label, std::string text) {
  return Cmd(std::move(label), [text] { return Msg(text); });
}

std::vector<std::string> memberLabels(const Cmd& cmd) {
  std::vector<std::string> out;
  for (const auto& member : cmd.members()) out.push_back(member.label());
  return out;
}

TEST(Cmd, NoCommandIsFalse) {
  EXPECT_FALSE(Cmd());
  EXPECT_TRUE(yields("a", "x"));
  // Running no command is allowed and gives an empty message.
  EXPECT_FALSE(Cmd().run().has_value());
}

TEST(Cmd, RunYieldsTheMessage) {
  Cmd cmd = yields("load", "loaded");
  EXPECT_EQ(cmd.label(), "load");
  EXPECT_FALSE(cmd.isBatch());
  EXPECT_EQ(std::any_cast<std::string>(cmd.run()), "loaded");
}

TEST(Cmd, CommandsMayOwnMoveOnlyState) {
  auto owned = std::make_unique<int>(42);
  // The unique_ptr capture makes the lambda uncopyable, so this compiles only while Fn accepts
  // move-only callables.
  Cmd cmd("owned", [owned = std::move(owned)] { return Msg(*owned); });
  Cmd moved = std::move(cmd);
  EXPECT_EQ(std::any_cast<int>(moved.run()), 42);
}

TEST(Batch, DropsAbsentMembers) {
  struct Case {
    std::vector<bool> present;  // which of three members exist
    std::string label;          // of the result; "" for no command
    std::vector<std::string> members;
  };
  const std::vector<Case> cases = {
      {{false, false, false}, "", {}},
      {{false, true, false}, "b", {}},
      {{true, false, true}, "batch", {"a", "c"}},
      {{true, true, true}, "batch", {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    std::vector<Cmd> cmds;
    const char* labels[] = {"a", "b", "c"};
    // An absent member is a default Cmd, which Batch recognises through operator bool.
    for (int i = 0; i < 3; ++i) cmds.push_back(c.present[i] ? yields(labels[i], labels[i]) : Cmd());
    Cmd batch = Batch(std::move(cmds));
    EXPECT_EQ(static_cast<bool>(batch), !c.label.empty());
    EXPECT_EQ(batch.label(), c.label);
    EXPECT_EQ(memberLabels(batch), c.members);
    // One survivor is returned as itself, so it has a label but no members: the second case
    // expects "b" and an empty list.
    EXPECT_EQ(batch.isBatch(), !c.members.empty());
  }
}

TEST(Batch, VariadicFormKeepsOrder) {
  Cmd batch = Batch(yields("wait", "w"), Cmd(), yields("load", "l"), yields("tick", "t"));
  EXPECT_EQ(memberLabels(batch), (std::vector<std::string>{"wait", "load", "tick"}));
  EXPECT_EQ(Batch(Cmd(), yields("only", "o")).label(), "only");
}

// Batch does not flatten: the inner batch stays a single member that holds its own two.
TEST(Batch, NestedBatchesStayMembers) {
  Cmd inner = Batch(yields("a", "a"), yields("b", "b"));
  Cmd outer = Batch(std::move(inner), yields("c", "c"));
  ASSERT_EQ(memberLabels(outer), (std::vector<std::string>{"batch", "c"}));
  EXPECT_EQ(memberLabels(outer.members()[0]), (std::vector<std::string>{"a", "b"}));
}

TEST(Quit, YieldsTheQuitMessage) {
  Cmd quit = Quit();
  EXPECT_EQ(quit.label(), "quit");
  Msg msg = quit.run();
  // The pointer form of any_cast gives null on a wrong type instead of throwing.
  EXPECT_NE(std::any_cast<QuitMsg>(&msg), nullptr);
}

TEST(Tick, WaitsThenYieldsWithTheTime) {
  const auto started = std::chrono::steady_clock::now();
  Cmd tick = Tick(20ms, [](std::chrono::steady_clock::time_point at) { return Msg(at); }, "spinner");
  EXPECT_EQ(tick.label(), "spinner");
  Msg msg = tick.run();
  const auto fired = std::any_cast<std::chrono::steady_clock::time_point>(msg);
  // Only the lower bound is checked, as a sleep may last longer than asked.
  EXPECT_GE(fired - started, 20ms);
  // This timer is not run; only its default label matters.
  EXPECT_EQ(Tick(1ms, [](auto) { return Msg(); }).label(), "tick");
}

}  // namespace
}  // namespace ozmira::term
