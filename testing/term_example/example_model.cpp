/*
 * Keeps the last event of each kind as text and draws it, one row per fact, above a text input.
 * Update sorts each message by type: sizes and mouse events are recorded and end there, while keys
 * are recorded, checked for the special combinations and otherwise passed on to the input. View
 * only reads that state, so what Update stored is what the next drawing shows.
 */
#include "example_model.h"

#include <cstdlib>
#include <stdexcept>

#include "term/key.h"
#include "term/mouse.h"
#include "text/truncate.h"

namespace ozmira::termexample {
namespace {

const char* actionName(term::MouseAction action) {
  switch (action) {
    case term::MouseAction::Press: return "press";
    case term::MouseAction::Release: return "release";
    case term::MouseAction::Motion: return "motion";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

const char* buttonName(term::MouseButton button) {
  switch (button) {
    case term::MouseButton::None: return "none";
    case term::MouseButton::Left: return "left";
    case term::MouseButton::Middle: return "middle";
    case term::MouseButton::Right: return "right";
    case term::MouseButton::WheelUp: return "wheel up";
    case term::MouseButton::WheelDown: return "wheel down";
    default: return "other";
  }
}

// Pasted text on one row: line breaks shown as "⏎", other controls dropped.
std::string oneRow(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "⏎";
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
      // Just the control byte goes: a pasted "\x1b[A" shows as "[A". The cast keeps UTF-8 bytes,
      // which are negative where char is signed.
      out += c;
    }
  }
  return out;
}

// Recurses until the thread's stack is used up.
[[gnu::noinline]] int overflowStack(int depth) {
  // volatile keeps the array from being optimized away, so each level uses at least 1 KiB; an 8
  // MiB stack lasts for fewer than 8192 levels.
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth < 0) return 0;  // never; an unconditional recursion draws a warning
  // Adding after the call keeps it from being a tail call, which could run as a loop without using
  // stack.
  return overflowStack(depth + 1) + frame[0];
}

}  // namespace

ExampleModel::ExampleModel() {
  input_.prompt = "> ";
  input_.placeholder = "type here";
  (void)input_.focus();
}

term::Cmd ExampleModel::Init() { return input_.blink(); }

term::Cmd ExampleModel::Update(term::Msg msg) {
  if (auto* size = std::any_cast<term::WindowSizeMsg>(&msg)) {
    width_ = size->width;
    height_ = size->height;
    // The prompt takes two of the three columns held back: 80 gives 77, and a width of 3 or less
    // gives 1.
    input_.width = std::max(width_ - 3, 1);
    return term::Cmd();
  }
  if (auto* mouse = std::any_cast<term::MouseMsg>(&msg)) {
    lastMouse_ = std::string(actionName(mouse->action)) + " " + buttonName(mouse->button) + " at " +
                 std::to_string(mouse->x) + "," + std::to_string(mouse->y);
    return term::Cmd();
  }
  if (auto* key = std::any_cast<term::KeyMsg>(&msg)) {
    // A paste counts as one key however long it is, and leaves lastKey_ as it was.
    ++keys_;
    if (key->paste) {
      lastPaste_ = "[" + oneRow(key->text) + "]";
    } else {
      lastKey_ = key->name;
    }
    if (key->name == "ctrl+c") return term::Quit();
    if (key->name == "ctrl+x") throw std::runtime_error("asked to fail");
    if (key->name == "ctrl+\\") std::abort();
    // Overflows the stack of the thread running Update; the next line leaves it to the returned
    // command.
    if (key->name == "ctrl+o") overflowStack(0);
    if (key->name == "ctrl+g") return term::Cmd("overflow", [] { return term::Msg(overflowStack(0)); });
  }
  // Ordinary keys and messages not handled above, such as the cursor's blinking, reach the input
  // here.
  return input_.update(msg);
}

std::string ExampleModel::View() const {
  const std::string lines[] = {
      "term example · 日本語",
      "size " + std::to_string(width_) + "x" + std::to_string(height_),
      "key: " + lastKey_,
      "keys: " + std::to_string(keys_),
      "paste: " + lastPaste_,
      "mouse: " + lastMouse_,
      input_.view(),
  };
  std::string out;
  for (const auto& line : lines) {
    if (!out.empty()) out += '\n';
    // Until the first size message width_ is 0 and lines stay uncut; later a longer line would
    // wrap and shift the rows below.
    out += width_ > 0 ? text::truncate(line, width_) : line;
  }
  return out;
}

}  // namespace ozmira::termexample
