/*
 * Builds key messages so that the text field is filled for typed characters and pastes but left
 * empty for named keys and for ctrl or shift combinations.
 */
#include "term/key.h"

#include <array>

namespace ozmira::term {
namespace {

// Names of keys that type nothing; anything else of one character is typed.
bool isNamedKey(std::string_view name) {
  static constexpr std::array<std::string_view, 14> kNamed = {
      "enter", "tab", "esc", "backspace", "delete", "insert", "up",
      "down",  "left", "right", "home", "end", "pgup", "pgdown"};
  for (auto named : kNamed) {
    if (name == named) return true;
  }
  if (name.size() >= 2 && name[0] == 'f' && name[1] >= '1' && name[1] <= '9') return true;
  return false;
}

}  // namespace

KeyMsg makeKey(std::string_view name) {
  KeyMsg key;
  key.name = std::string(name);
  std::string_view rest = name;
  // The size check keeps a bare "alt+" from being stripped to nothing; "alt+a" leaves "a" as the
  // text, while "alt+up" leaves "up", a named key, and so no text.
  if (rest.starts_with("alt+") && rest.size() > 4) {
    key.alt = true;
    rest.remove_prefix(4);
  }
  const bool modified = rest.starts_with("ctrl+") || rest.starts_with("shift+");
  if (!modified && !isNamedKey(rest)) key.text = std::string(rest);
  return key;
}

KeyMsg makePaste(std::string_view text) {
  KeyMsg key;
  key.name = "[" + std::string(text) + "]";
  key.text = std::string(text);
  key.paste = true;
  return key;
}

}  // namespace ozmira::term
