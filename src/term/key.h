#pragma once

// Key messages. A key is named by its text form, the string programs
// compare against and show:
//
//   "enter" "tab" "esc" "backspace" "delete" "insert" "up" "down" "left"
//   "right" "home" "end" "pgup" "pgdown" "f1".."f20"
//   "ctrl+a".."ctrl+z", "ctrl+@", "ctrl+\\", "ctrl+]", "ctrl+^", "ctrl+_"
//   typed characters as themselves: "a", "A", " ", "é", "日"
//
// Modifiers prefix the name in the order "alt+", "ctrl+", "shift+":
// "alt+up", "ctrl+home", "shift+tab", "alt+ctrl+shift+left", "alt+a".
// A carriage return is "enter" and a line feed "ctrl+j".
//
// A bracketed paste is one key flagged as pasted whose name is the pasted
// text inside square brackets, so it never equals a binding.

#include <string>
#include <string_view>

namespace ozmira::term {

struct KeyMsg {
  std::string name;   // the text form above
  std::string text;   // the typed character (or pasted text); empty for other keys
  bool alt = false;   // pressed with Alt
  bool paste = false; // a bracketed paste
  bool operator==(const KeyMsg&) const = default;
};

// The key a terminal reports for a text form: makeKey("alt+a") has the text
// "a" and the Alt flag; makeKey("ctrl+c") has no text.
KeyMsg makeKey(std::string_view name);

// A bracketed paste of text.
KeyMsg makePaste(std::string_view text);

}  // namespace ozmira::term
