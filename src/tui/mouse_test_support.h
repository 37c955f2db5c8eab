#pragma once

// Pointer events and the screen content the mouse tests click on.

#include <string>

#include "protocol/records.h"
#include "term/mouse.h"
#include "tui/state/conversation_test_support.h"
#include "tui/state/model.h"

namespace ozmira::tui::testing_mouse {

inline term::MouseMsg mouseAt(int x, int y, term::MouseButton button = term::MouseButton::Left,
                              term::MouseAction action = term::MouseAction::Press) {
  term::MouseMsg msg;
  msg.x = x;
  msg.y = y;
  msg.button = button;
  msg.action = action;
  return msg;
}

// A code file of the project, attached.
inline protocol::Attachment projectFile(std::string name) {
  protocol::Attachment a;
  a.Kind = "file";
  a.Category = "code";
  a.Name = name;
  a.Path = "/work/project/" + name;
  return a;
}

// Two sessions: "Parser work" with chain c1 and its child c2, "Docs" with c3.
inline void twoSessions(Model& m) {
  m.sessions = {testing_conversation::session("s1", "c1", "Parser work"),
                testing_conversation::session("s2", "c3", "Docs")};
  m.chains = {testing_conversation::chain("c1", "s1"), testing_conversation::chain("c2", "s1", "c1"),
              testing_conversation::chain("c3", "s2")};
}

}  // namespace ozmira::tui::testing_mouse
