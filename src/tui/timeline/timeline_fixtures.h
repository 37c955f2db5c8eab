/*
 * Builds node lists in which sequences rise by one and each result carries the id of its call. One
 * function makes a turn, and the other strings turns together and ends with a summary. The texts
 * mix tabs, "\r\n", escapes, wide characters and very long runs, so that code drawing them meets
 * wrapping and cutting as well as plain rows.
 */
#pragma once

// Conversations with every kind of unit, shared by the rendering, property
// and cache tests.

#include <string>
#include <vector>

#include "tui/timeline/timeline_test_support.h"

namespace ozmira::tui::timeline_testing {

// A turn: a question, thinking, reads and a terminal call with a completed
// background command, an edit, a write, a failed tool, a running one and a
// reply. Sequences start at `first`; call ids carry the turn number.
inline std::vector<protocol::Node> fixtureTurn(int64_t first, int turn, bool lastRunning = true) {
  // Joined to a letter it gives ids such as "r0" and "b0", which pair a call with its result and
  // stay distinct between turns.
  const std::string t = std::to_string(turn);
  int64_t s = first;
  std::vector<protocol::Node> out;
  out.push_back(message("perception", "Please fix the parser in turn " + t + " — 日本語 and \ttabs", s++));
  out.push_back(message("thinking", "Looking at the parser first.", s++));
  out.push_back(message("thinking", "Then the tests.", s++));
  out.push_back(call("read_file", "r" + t, {{"path", "/src/parser/lexer.go"}, {"start_line", 10.0}, {"end_line", 80.0}}, s++));
  out.push_back(result("read_file", "r" + t, "package parser\n\tfunc lex() {}\r\n", s++));
  out.push_back(call("bash", "b" + t, {{"command", "go test ./... \x1b[31m&& echo done"}}, s++));
  out.push_back(result("bash", "b" + t, std::string(300, 'o') + "\nFAIL", s++, true));
  out.push_back(commandDone("npm run build", s++, {{"exit_code", 0.0}}));
  // The two edits use different field names, and only the first has a line number; the second has
  // an empty old text, so it purely adds.
  out.push_back(call("edit_file", "e" + t,
                     {{"path", "/src/parser/lexer.go"},
                      {"edits", base::json::Value::array(
                                    {base::json::Value::object({{"old_text", "a\nb\nc\nd\ne"}, {"new_text", "a\nb\nX\nd\ne"},
                                                               {"line_number", 12.0}}),
                                     base::json::Value::object({{"old_string", ""}, {"new_string", "added\tline"}})})}},
                     s++));
  out.push_back(result("edit_file", "e" + t, "ok", s++));
  out.push_back(call("write_file", "w" + t, {{"path", "/src/parser/new_file_with_a_long_name.go"}, {"content", "one\r\ntwo\nthree"}}, s++));
  out.push_back(result("write_file", "w" + t, "", s++));
  out.push_back(call("send_message", "hidden" + t, {{"text", "x"}}, s++));
  out.push_back(call("web_search", "q" + t, {{"query", std::string(500, 'q')}}, s++));
  out.push_back(result("web_search", "q" + t, "nothing", s++, true));
  out.push_back(message("transmission", "Fixed it: the lexer now keeps positions. A very long reply line follows " +
                                            std::string(200, 'z'),
                        s++));
  // A call without a result is what makes a tool count as running.
  if (lastRunning) out.push_back(call("grep", "g" + t, {{"pattern", "TODO"}}, s++));
  return out;
}

inline std::vector<protocol::Node> fixtureConversation(int turns) {
  std::vector<protocol::Node> out;
  for (int i = 0; i < turns; ++i) {
    // The sequence goes on from the nodes so far. A finished turn has 16 nodes, so with two turns
    // the second starts at 17, has 17 nodes with its running call, and the summary gets 34. With
    // no turns only the summary is left, at 1.
    auto turn = fixtureTurn(static_cast<int64_t>(out.size()) + 1, i, i == turns - 1);
    out.insert(out.end(), turn.begin(), turn.end());
  }
  out.push_back(node("summary", {{"summary", "Earlier turns compressed."}}, static_cast<int64_t>(out.size()) + 1, "sum"));
  return out;
}

}  // namespace ozmira::tui::timeline_testing
