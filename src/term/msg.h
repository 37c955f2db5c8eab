#pragma once

// Messages: whatever reaches a model's Update. Each kind of message is its
// own type, held in a Msg and told apart by type:
//
//   if (auto* key = std::any_cast<term::KeyMsg>(&msg)) ...
//
// An empty Msg is an absent message.

#include <any>

namespace ozmira::term {

using Msg = std::any;

// The terminal's size in cells: sent once at start and after every resize.
struct WindowSizeMsg {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSizeMsg&) const = default;
};

// Yielded by the Quit command; the loop ends when it arrives.
struct QuitMsg {};

}  // namespace ozmira::term
