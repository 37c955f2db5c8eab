// The real ozmira binary in tmux against a runtime that sends what a broken
// or malicious one might: escape sequences and bidirectional controls in
// every text the client draws, lines that are not JSON, not UTF-8 or of the
// wrong shape, replies nobody asked for or that come too late, a burst of
// events, a line over the size limit, a connection that ends mid-line and
// a message of megabytes in one markdown block. Each case shows the client
// still answering keys (or reporting the lost connection), nothing of the
// runtime's escapes reaching the terminal, and the draft in the composer
// intact.
#include <cctype>
#include <chrono>
#include <expected>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/tmux_client.h"
#include "tmux/tmux_session.h"
#include "text/color.h"

namespace ozmira::e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// What a terminal would obey: title changes (OSC 0 and 2), a clipboard
// write (OSC 52), erasing and moving (CSI), a colour, a full reset, device
// control, privacy and application strings, the 8-bit C1 forms, the
// bidirectional overrides and isolates, and bare C0 controls. Each payload
// a terminal would show or store says PWNED.
const std::string kAttack =
    "\x1b]0;PWNED\x07"
    "\x1b]2;PWNED\x1b\\"
    "\x1b]52;c;UFdORUQ=\x07"
    "\x1b[2J\x1b[H\x1b[31m"
    "\x1b" "c"
    "\x1bP+q50574e4544\x1b\\"
    "\x1b^PWNED\x1b\\"
    "\x1b_PWNED\x1b\\"
    "\u009b2J"
    "\u009d" "0;\u009c"
    "\u202e\u2066\u2069\u202c"
    "\x07\x08\x7f";
// A text with the attack in its middle, and what the screen shows of it:
// nothing of the attack, the 8-bit sequences' parameters included.
std::string hostile(const std::string& label) { return label + kAttack + "!"; }
std::string shownOf(const std::string& label) { return label + "!"; }

const std::string kDraft = "half-written thought";
const std::string kChain = "c-hostile";

// Every escape in a capture with colours: only the SGR sequences tmux writes
// for the cells' own colours and attributes, never one the runtime sent.
std::vector<std::string> foreignEscapes(const std::string& screen) {
  std::vector<std::string> found;
  for (size_t at = screen.find('\x1b'); at != std::string::npos; at = screen.find('\x1b', at + 1)) {
    size_t end = at + 1;
    bool sgr = end < screen.size() && screen[end] == '[';
    if (sgr) {
      ++end;
      while (end < screen.size() && (std::isdigit(static_cast<unsigned char>(screen[end])) || screen[end] == ';' ||
                                     screen[end] == ':')) {
        ++end;
      }
      sgr = end < screen.size() && screen[end] == 'm';
    }
    if (!sgr) found.push_back(screen.substr(at, 12));
  }
  return found;
}

// Control characters, C1 controls and bidirectional controls that reached a
// cell, by code point.
std::vector<std::string> foreignControls(const std::string& screen) {
  std::vector<std::string> found;
  for (size_t i = 0; i < screen.size(); ++i) {
    const auto byte = static_cast<unsigned char>(screen[i]);
    if (byte < 0x20 && byte != '\n' && byte != '\x1b') found.push_back("C0 " + std::to_string(byte));
    if (byte == 0x7f) found.push_back("DEL");
    if (byte == 0xC2 && i + 1 < screen.size() && static_cast<unsigned char>(screen[i + 1]) <= 0x9F) {
      found.push_back("C1");
    }
    if (screen.compare(i, 2, "\xE2\x80") == 0 && i + 2 < screen.size()) {
      const auto last = static_cast<unsigned char>(screen[i + 2]);
      if (last >= 0xAA && last <= 0xAE) found.push_back("bidi embedding or override");
    }
    if (screen.compare(i, 2, "\xE2\x81") == 0 && i + 2 < screen.size()) {
      const auto last = static_cast<unsigned char>(screen[i + 2]);
      if (last >= 0xA6 && last <= 0xA9) found.push_back("bidi isolate");
    }
  }
  return found;
}

// Whether a payload of kAttack shows as text. Arguments shown as JSON hold
// the escapes in their quoted, inert form ("\u001b]0;PWNED"), which is no
// leak.
bool showsPayload(const std::string& screen) {
  for (size_t at = screen.find("PWNED"); at != std::string::npos; at = screen.find("PWNED", at + 1)) {
    const size_t from = at >= 10 ? at - 10 : 0;
    if (screen.substr(from, at - from).find("\\u001b") == std::string::npos) return true;
  }
  return false;
}

class HostileRuntimeE2E : public TmuxClientTest {
 protected:
  void startClient(const json& scenario) {
    start(scenario);
    auto shown = tmux->format("#{pane_title}");
    ASSERT_TRUE(shown) << shown.error().message();
    title = *shown;
  }

  // Sends a first message, so the turn's chain is in view, and types the
  // draft that must outlive everything the runtime sends next.
  void attachAndTypeDraft() {
    send("hello");
    expectScreen("Attached · " + kChain.substr(0, 8));
    typeDraft();
  }

  void typeDraft() {
    ASSERT_TRUE(tmux->sendText(kDraft));
    expectDraftKept();
  }

  void expectDraftKept() { expectScreen("│ " + kDraft); }

  // Esc closes a panel; the next key waits for the main screen, as a key
  // right behind a lone Esc would be read as Alt and that key.
  void backToMain() {
    press({"Escape"});
    expectScreen("enter to send");
  }

  // A key typed into the composer shows, and its removal too: the loop
  // still takes keys and redraws.
  void expectAnswersKeys() {
    ASSERT_TRUE(tmux->sendText("#"));
    expectScreen("│ " + kDraft + "#");
    ASSERT_TRUE(tmux->sendKeys({"BSpace"}));
    auto back = tmux->waitFor([](const std::string& screen) {
      return shows(screen, "│ " + kDraft + " ") && !shows(screen, kDraft + "#");
    });
    EXPECT_TRUE(back) << back.error().message();
  }

  // Nothing of the runtime's escapes reached the terminal: the cells hold
  // no escape but their own colours, no control character and no payload;
  // the pane's title is the one it had and no clipboard write was made.
  void expectNothingRaw() {
    auto coloured = tmux->capture(true);
    ASSERT_TRUE(coloured) << coloured.error().message();
    EXPECT_EQ(foreignEscapes(*coloured), std::vector<std::string>{}) << *coloured;
    EXPECT_EQ(foreignControls(*coloured), std::vector<std::string>{}) << *coloured;
    auto plain = tmux->capture();
    ASSERT_TRUE(plain);
    EXPECT_FALSE(showsPayload(*plain)) << *plain;
    EXPECT_EQ(tmux->format("#{pane_title}").value_or("?"), title);
    EXPECT_EQ(tmux->pasteBuffers().value_or(std::vector<std::string>{"?"}), std::vector<std::string>{});
  }

  // A node of the chain in view, as the runtime pushes it.
  json node(int64_t sequence, const std::string& type, json content) {
    return {{"id", "h" + std::to_string(sequence)}, {"chain_id", kChain}, {"sequence", sequence},
            {"node_type", type}, {"content", std::move(content)}};
  }

  // A visible node pushed after other lines: once it shows, every line
  // before it has been read.
  void expectMarker(int64_t sequence) {
    const std::string text = "marker " + std::to_string(sequence);
    ASSERT_TRUE(runtime->pushEvent("node.appended", node(sequence, "transmission", {{"text", text}})));
    expectScreen(text);
  }

  std::string title;
};

json hostileModel() {
  return {{"id", 7},
          {"channel_name", hostile("Chan")},
          {"display_name", hostile("Modl")},
          {"model_id", hostile("mid")},
          {"enabled", true}};
}

TEST_F(HostileRuntimeE2E, EscapesInEveryDrawnTextStayInert) {
  const std::string reply = "Reply " + hostile("md") + "\n\n```sh\necho " + hostile("code") + "\n```\n";
  json steps = json::array(
      {turnStep(50, {{"node_type", "thinking"}, {"content", {{"text", hostile("Ponder")}}}}),
       turnStep(50, {{"node_type", "tool_call"}, {"content", {{"tool_name", hostile("probe")}, {"call_id", "t1"}}}}),
       turnStep(50, {{"node_type", "tool_result"},
             {"content", {{"tool_name", hostile("probe")}, {"call_id", "t1"}, {"output", hostile("Output")}}}}),
       turnStep(50, {{"node_type", "tool_call"},
             {"content", {{"tool_name", "bash"}, {"call_id", "t2"}, {"args", {{"command", hostile("run")}}}}}}),
       turnStep(50, {{"node_type", "system"},
                     {"content", {{"event_type", "chain.closed"}, {"reason", hostile("Sys")}}}}),
       turnStep(50, {{"node_type", "summary"}, {"content", {{"summary", hostile("Summ")}}}}),
       turnStep(50, {{"node_type", "transmission"}, {"content", {{"text", reply}}}})});
  json turn = agentTurn(kChain, steps);
  turn["session"]["title"] = hostile("Live");
  startClient({{"hello",
                {{"current_model", hostileModel()},
                 {"models", json::array({hostileModel()})},
                 {"workspace_context", {{"cwd", "/w"}, {"project_root", "/w"}}}}},
               {"sessions", json::array({{{"id", "s-old"}, {"chain_id", "c-old"}, {"cwd", "/w"},
                                          {"title", hostile("Old")}}})},
               {"chains", json::array({{{"id", "c-old"}, {"session_id", "s-old"}, {"status", "idle"}}})},
               {"agent_turn", turn},
               {"methods",
                {{"provider.list", {{"result", json::array({{{"id", 1}, {"name", hostile("Prov")},
                                                             {"provider", "x"}, {"enabled", true}}})}}},
                 {"config.schema", {{"error", {{"code", "denied"}, {"message", hostile("Refused")}}}}},
                 {"auth.token.status", {{"silence", true}}},
                 {"model.list", {{"result", {{"models", json::array({hostileModel()})},
                                             {"model_purposes", json::array()},
                                             {"current_model", hostileModel()}}}}}}}});
  expectScreen(shownOf("Old"));
  expectScreen(shownOf("Chan"));
  expectScreen(shownOf("Modl"));
  expectNothingRaw();

  attachAndTypeDraft();
  for (const char* label : {"Ponder", "PROBE", "run", "Sys", "Summ", "md", "code", "Live"}) {
    expectScreen(shownOf(label));
  }
  expectNothingRaw();
  expectDraftKept();

  // Pushed later: a session title, a model choice and a node.
  ASSERT_TRUE(runtime->pushEvent("session.updated", {{"id", "s-old"}, {"chain_id", "c-old"}, {"cwd", "/w"},
                                                     {"title", hostile("Renamed")}}));
  ASSERT_TRUE(runtime->pushEvent("model.selected", {{"purpose", "brain_thinking"}, {"model", hostileModel()}}));
  ASSERT_TRUE(runtime->pushEvent("node.appended", node(90, "transmission", {{"text", hostile("Pushed")}})));
  expectScreen(shownOf("Pushed"));
  expectNothingRaw();

  // The panels that draw the same texts: activity (with the tool's
  // output), sessions, providers.
  press({"C-f"});
  expectScreen(shownOf("Output"));
  expectNothingRaw();
  press({"Escape"});  // ends the search
  expectScreen("Press / to search this chain");
  backToMain();
  press({"C-r"});
  expectScreen(shownOf("Renamed"));
  expectNothingRaw();
  backToMain();
  press({"C-p"});
  expectScreen(shownOf("Prov"));
  expectNothingRaw();
  backToMain();

  // An error's message, in the status line of the main screen.
  press({"C-g"});
  expectScreen("Ozmira Settings");
  backToMain();
  expectScreen("Settings load failed: " + shownOf("Refused"));
  expectNothingRaw();

  expectDraftKept();
  expectAnswersKeys();
}

// Lines the client must skip without a word, each followed by a marker node
// that shows once they have been read.
struct SkippedLines {
  const char* name;
  std::vector<std::string> lines;
};

json nodeEvent(json data) { return {{"event", "node.appended"}, {"data", std::move(data)}}; }

std::string lineOf(const json& value) { return value.dump(); }

const std::vector<SkippedLines> kSkippedLines = {
    {"not JSON", {"garbage", "", "\r", "null", "[1,2]", "{\"event\":\"node.appended\",\"data\":{\"id\":", "}{"}},
    {"not UTF-8", {"\xff\xfe\xfd", "{\"event\":\"node.\xc0\xaf\"}", "\xed\xa0\x80"}},
    {"escapes outside any string", {"\x1b]0;PWNED\x07", "\x1b[2J\x1b[H{\"event\":\"x\"}", "\x1b]52;c;UFdORUQ=\x07"}},
    {"records of the wrong shape",
     {lineOf(nodeEvent({{"id", "w1"}, {"chain_id", "c-hostile"}, {"sequence", 200}, {"node_type", "transmission"},
                        {"content", 5}})),
      lineOf(nodeEvent({{"id", "w2"}, {"chain_id", "c-hostile"}, {"sequence", "201"}, {"node_type", "transmission"}})),
      lineOf(nodeEvent(json::array({1, 2}))), lineOf(nodeEvent("a text")), lineOf(nodeEvent(nullptr)),
      lineOf(nodeEvent({{"id", "w3"}, {"sequence", 202}, {"node_type", "transmission"},
                        {"content", {{"text", "PWNED without a chain"}}}})),
      lineOf(nodeEvent({{"id", "w4"}, {"chain_id", "c-hostile"}, {"sequence", 203}, {"node_type", 9}})),
      lineOf(nodeEvent({{"id", "w5"}, {"chain_id", json::array()}, {"sequence", 204}})),
      lineOf({{"event", "session.updated"}, {"data", {{"title", "PWNED"}, {"chain_id", 5}}}}),
      lineOf({{"event", "session.updated"}, {"data", {{"title", "a session without an id"}, {"cwd", "/w"}}}}),
      lineOf({{"event", "session.updated"}, {"data", json::array({{{"id", "s-x"}}})}}),
      lineOf({{"event", "session.updated"}, {"data", {{"id", 12}}}}),
      lineOf({{"event", "model.selected"}, {"data", {{"purpose", "brain_thinking"}, {"model", 3}}}}),
      lineOf({{"event", "model.selected"}, {"data", {{"purpose", "brain_thinking"}, {"model", {{"id", 0}}}}}}),
      lineOf({{"event", "model.selected"}, {"data", "brain_thinking"}}),
      lineOf({{"event", 5}, {"data", {}}}), lineOf({{"event", {{"name", "node.appended"}}}}),
      lineOf({{"event", "no.such.event"}, {"data", {{"text", "PWNED"}}}})}},
    {"replies nobody waits for",
     {lineOf({{"id", "999999"}, {"result", {{"ok", true}}}}), lineOf({{"id", ""}, {"error", {{"message", "PWNED"}}}}),
      lineOf({{"id", "1"}, {"result", {{"session", {{"id", "PWNED"}}}}}}), lineOf({{"id", 4}, {"result", {}}}),
      lineOf({{"result", {{"ok", true}}}}), lineOf({{"id", "-1"}, {"error", "PWNED"}})}},
};

TEST_F(HostileRuntimeE2E, BadLinesAreSkippedAndTheClientGoesOn) {
  startClient({{"agent_turn", agentTurn(kChain, json::array())}});
  attachAndTypeDraft();
  int64_t marker = 10;
  for (const auto& bad : kSkippedLines) {
    SCOPED_TRACE(bad.name);
    for (const auto& text : bad.lines) ASSERT_TRUE(runtime->sendLine(text));
    expectMarker(++marker);
    expectNothingRaw();
    expectDraftKept();
  }
  expectAnswersKeys();
}

TEST_F(HostileRuntimeE2E, RepliesForgedForTheNextIdsLoseToTheRealOnes) {
  startClient({{"agent_turn", agentTurn(kChain, json::array())},
               {"methods", {{"provider.list", {{"result", json::array({{{"id", 1}, {"name", "Real provider"}}})}}},
                            {"model.list",
                             {{"result", {{"models", json::array()}, {"model_purposes", json::array()}}}}}}}});
  attachAndTypeDraft();
  // Replies to the ids the client gives out next, before it asks: they find
  // no request waiting and go, and the requests get their own replies.
  const auto sent = runtime->requests();
  ASSERT_FALSE(sent.empty());
  const int last = std::stoi(sent.back()["id"].get<std::string>());
  for (int id = last + 1; id <= last + 4; ++id) {
    const json forged = {{"id", std::to_string(id)}, {"error", {{"code", 1}, {"message", "forged"}}}};
    ASSERT_TRUE(runtime->sendLine(lineOf(forged)));
  }
  expectMarker(20);
  press({"C-p"});
  expectScreen("Real provider");
  EXPECT_FALSE(shows(*tmux->capture(), "forged"));
  backToMain();
  expectDraftKept();
}

TEST_F(HostileRuntimeE2E, AHundredThousandEventsInABurstAreAllTaken) {
  startClient({{"agent_turn", agentTurn(kChain, json::array())}});
  attachAndTypeDraft();
  // Events the client reads and passes over, then a node: once it shows,
  // the burst is in. (Nodes cost more: each one of the chain in view
  // re-renders its entry, about a millisecond in a sanitizer build.)
  ASSERT_TRUE(runtime->pushEvent("agent.flood", {{"text", "burst " + kAttack}}, 100000));
  ASSERT_TRUE(runtime->pushEvent("node.appended", node(31, "transmission", {{"text", "after the burst"}})));
  auto done = tmux->waitForText("after the burst", 60s);
  ASSERT_TRUE(done) << done.error().message();
  expectNothingRaw();
  expectDraftKept();
  expectAnswersKeys();
}

// Input that ends the connection: the client says so, stays, keeps the
// draft, and a message sent afterwards fails and comes back to the composer.
struct EndingInput {
  const char* name;
  std::function<std::expected<void, std::string>(testruntime::TestRuntime&)> send;
  const char* shown;  // what the client drew of it before the end, if anything
};

void PrintTo(const EndingInput& input, std::ostream* out) { *out << input.name; }

class HostileRuntimeEndE2E : public HostileRuntimeE2E, public ::testing::WithParamInterface<EndingInput> {};

TEST_P(HostileRuntimeEndE2E, TheLostConnectionIsReportedAndNothingTypedIsLost) {
  startClient({{"agent_turn", agentTurn(kChain, json::array())}});
  attachAndTypeDraft();
  ASSERT_TRUE(GetParam().send(*runtime));
  expectScreen("Disconnected from Ozmira Rude plugin");
  if (*GetParam().shown) expectScreen(GetParam().shown);
  expectNothingRaw();
  expectDraftKept();
  expectAnswersKeys();

  ASSERT_TRUE(tmux->sendKeys({"Enter"}));
  expectScreen("Send failed: ");
  expectDraftKept();
  // The later failure took the status line; the header still tells.
  auto header = tmux->waitFor([](const std::string& s) { return shows(text::decodeCells(s).text(), "○ disconnected"); },
                              20s, true);
  ASSERT_TRUE(header) << header.error().message();
  // The palette's red, in the 256 colours of this terminal.
  EXPECT_EQ(cellOf(*header, "○ disconnected").foreground,
            text::SgrColor::indexed(text::toAnsi256(text::Color::hex("#FF453A").value())));
}

json lastWords() {
  // Right after the sent message: no gap in the sequence, so nothing asks
  // for the chain's history on the closed connection.
  return nodeEvent({{"id", "tail"}, {"chain_id", "c-hostile"}, {"sequence", 2}, {"node_type", "transmission"},
                    {"content", {{"text", "last words " + kAttack}}}});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileRuntimeEndE2E,
    ::testing::Values(
        EndingInput{"OversizedLine", [](auto& runtime) { return runtime.sendOversizedLine(); }, ""},
        EndingInput{"CloseInTheMiddleOfALine",
                    [](auto& runtime) {
                      const std::string whole = lineOf(lastWords());
                      if (auto sent = runtime.sendPartialLine(whole.substr(0, whole.size() / 2)); !sent) return sent;
                      return runtime.closeConnections();
                    },
                    ""},
        EndingInput{"CloseAfterALineWithoutItsLineFeed",
                    [](auto& runtime) {
                      if (auto sent = runtime.sendPartialLine(lineOf(lastWords())); !sent) return sent;
                      return runtime.closeConnections();
                    },
                    "last words"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileRuntimeE2E, AReplyAfterItsDeadlineIsDropped) {
  // The shutdown waits 5 s; its acceptance comes later and must not end
  // the client. The catalog's reply, sent later still, shows it was read.
  startClient({{"methods",
                {{"daemon.shutdown", {{"result", {{"ok", true}}}, {"delay_ms", 5300}}},
                 {"provider.list", {{"result", json::array({{{"id", 1}, {"name", "Later provider"}}})}}},
                 {"model.list", {{"result", {{"models", json::array()}, {"model_purposes", json::array()}}},
                                 {"delay_ms", 600}}}}}});
  send("/shutdown");
  expectScreen("Shut down Ozmira?");
  press({"y"});
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (requests("daemon.shutdown").empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(requests("daemon.shutdown").size(), 1u);
  press({"n"});
  typeDraft();
  auto failed = tmux->waitForText("Shutdown failed: context deadline exceeded", 20s);
  ASSERT_TRUE(failed) << failed.error().message();
  press({"C-p"});
  expectScreen("Later provider");
  backToMain();
  expectDraftKept();
  expectAnswersKeys();
  EXPECT_FALSE(shows(*tmux->capture(), "shutting down"));
}

// A message too big to draw at once: one markdown block no block start
// cuts, sent whole.
struct HugeBlock {
  const char* name;
  std::string (*text)();
  const char* body;  // words on many of its rows: shown once any of it is drawn
  const char* tail;  // its last words, on one row, shown once it is drawn to its end
};

void PrintTo(const HugeBlock& block, std::ostream* out) { *out << block.name; }

// 150,000 lines of C++ (5 MB) in one fence, block comments and strings
// running over lines, the attack in a string near its end.
std::string hugeCodeBlock() {
  std::string text = "```cpp\n";
  for (int i = 0; text.size() < (5u << 20) - 64; ++i) {
    const std::string n = std::to_string(i);
    text += "/* step " + n + " of the build:\n   read every source once */\n";
    text += "const char* name_" + n + " = \"object " + n + " \\\n  continued\";\n";
    text += "int value_" + n + " = compute(name_" + n + ", " + n + ");\n";
  }
  text += "const char* last = \"" + hostile("closing") + "\";\nreturn 0;  // the end of the huge block\n```\n";
  return text;
}

// One line of 5 MB of bold, code, italics and links, the attack near its
// end.
std::string hugeMarkupParagraph() {
  std::string text;
  while (text.size() < (5u << 20)) {
    text += "the **build step** reads `every source` file *once* and [writes](https://example.com/objects) its ";
  }
  return text + hostile("closing") + " and **the-paragraph-ends**.";
}

class HostileRuntimeHugeE2E : public HostileRuntimeE2E, public ::testing::WithParamInterface<HugeBlock> {};

// The message arrives, and while it is drawn a slice at a time the draft is
// typed, the terminal resized again and again and the view toggled. Once
// settled the screen, colours included, is what a client started at the
// last size shows after resuming the conversation and doing the same; the
// draft is intact and the keys still answer.
TEST_P(HostileRuntimeHugeE2E, AMessageTooBigToDrawAtOnceSettlesAsAFreshClientDrawsIt) {
  const json reply = {{"node_type", "transmission"}, {"role", "assistant"}, {"content", {{"text", GetParam().text()}}}};
  startClient({{"agent_turn", agentTurn(kChain, json::array({turnStep(200, reply)}))}});
  send("hello");
  auto arrived = tmux->waitForText(GetParam().body, 60s);
  ASSERT_TRUE(arrived) << arrived.error().message();
  typeDraft();
  for (const auto& [width, height] : {std::pair{100, 40}, {120, 30}, {90, 45}, {130, 24}, {110, 40}}) {
    ASSERT_TRUE(tmux->resize(width, height));
  }
  press({"C-t"});
  expectScreen("Timeline · compact conversation");
  expectDraftKept();

  auto fresh = clientOnRuntime(*runtime, 110, 40);
  ASSERT_TRUE(fresh);
  ASSERT_TRUE(fresh->sendKeys({"C-r"}));
  ASSERT_TRUE(fresh->waitForText("Talk"));
  ASSERT_TRUE(fresh->sendKeys({"Enter"}));
  ASSERT_TRUE(fresh->waitForText(GetParam().body, 60s));
  ASSERT_TRUE(fresh->sendText(kDraft));
  ASSERT_TRUE(fresh->sendKeys({"C-t"}));
  auto drawn = fresh->waitFor(
      [&](const std::string& screen) {
        return shows(screen, GetParam().tail) && shows(screen, "Timeline · compact conversation") &&
               shows(screen, "│ " + kDraft);
      },
      120s);
  ASSERT_TRUE(drawn) << drawn.error().message();

  std::string wanted;
  auto settled = tmux->waitFor(
      [&](const std::string& screen) {
        wanted = fresh->capture(true).value_or("");
        return screen == wanted;
      },
      120s, true);
  EXPECT_TRUE(settled) << settled.error().message() << "\nwanted:\n" << wanted;
  expectNothingRaw();
  expectDraftKept();
  expectAnswersKeys();
}

INSTANTIATE_TEST_SUITE_P(Blocks, HostileRuntimeHugeE2E,
                         ::testing::Values(HugeBlock{"CodeBlock", hugeCodeBlock, "read every source once",
                                                     "the end of the huge block"},
                                           HugeBlock{"MarkupParagraph", hugeMarkupParagraph,
                                                     "every source file once", "the-paragraph-ends"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ozmira::e2e
