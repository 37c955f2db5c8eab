/*
 * Runs the blink as a chain of timers, where an accepted message schedules the next one and a
 * raised tag makes the earlier timers stale.
 */
#include "widgets/cursor.h"

#include <atomic>
#include <chrono>

namespace ozmira::widgets {
namespace {

constexpr auto kBlinkInterval = std::chrono::milliseconds(530);

// Atomic, so cursors built on different threads still get distinct ids.
std::atomic<int> nextId{1};

}  // namespace

Cursor::Cursor() : id_(nextId.fetch_add(1)) {}

term::Cmd Cursor::schedule() {
  // The tag is raised before it is copied: with tag_ at 3 the message carries 4, and a timer still
  // holding 3 is ignored.
  const BlinkMsg msg{id_, ++tag_};
  return term::Tick(kBlinkInterval, [msg](auto) { return term::Msg(msg); }, "cursorBlink");
}

term::Cmd Cursor::focus() {
  focused_ = true;
  visible_ = true;
  return schedule();
}

void Cursor::blur() {
  focused_ = false;
  ++tag_;  // timers still running are ignored
}

term::Cmd Cursor::reset() {
  if (!focused_) return term::Cmd();
  visible_ = true;
  return schedule();
}

term::Cmd Cursor::blink() {
  if (!focused_) return term::Cmd();
  return schedule();
}

term::Cmd Cursor::update(const term::Msg& msg) {
  const auto* blink = std::any_cast<BlinkMsg>(&msg);
  if (!blink || blink->id != id_ || blink->tag != tag_ || !focused_) return term::Cmd();
  visible_ = !visible_;
  return schedule();
}

}  // namespace ozmira::widgets
