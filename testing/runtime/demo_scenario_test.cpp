// The demo's scenario against its project folder: what scripts/demo runs
// must answer every method the client sends, and its turns must talk about
// files that are there.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "runtime/scenario.h"

namespace ozmira::testruntime {
namespace {

// Must stay above the two paths below: variables of one file are initialized in order, and
// kProject is built from this one.
const std::string kScenarios = std::string(OZMIRA_SOURCE_DIR) + "/testing/runtime/scenarios";
const std::string kProject = kScenarios + "/demo-project";
// Just a name for the second project's folder; the tests compare it but open nothing there.
const std::string kOther = "/srv/billing";

// The file as written, with its placeholders still in place, for tests that compare the text or
// the order of turns. Malformed JSON gives a discarded value instead of an exception.
json demoDocument() {
  std::ifstream file(kScenarios + "/demo.json");
  return json::parse(file, nullptr, false);
}

// The same file through Scenario::load, with both project placeholders filled in. A load that
// fails is recorded as a test failure, and the caller goes on with an empty scenario.
Scenario demo() {
  auto scenario = Scenario::load(kScenarios + "/demo.json", {{"project", kProject}, {"other_project", kOther}});
  EXPECT_TRUE(scenario) << scenario.error();
  return scenario ? *scenario : Scenario();
}

// Keeps every byte, line feeds included, so the result can be compared with a recorded output. A
// file that cannot be opened gives an empty text.
std::string fileText(const std::string& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Every script of the demo's turns: the default one and those chosen by words.
std::vector<json> scripts(const json& document) {
  std::vector<json> out{document["agent_turn"]["steps"]};
  for (const auto& turn : document["agent_turn"]["turns"]) out.push_back(turn["steps"]);
  return out;
}

// Finds word where no letter or digit touches it. For "run" in "prune, run" the first hit has a
// "p" before it and is passed over; the second stands alone and counts.
bool mentionsWord(const std::string& text, const std::string& word) {
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // have for bytes above 127.
    const auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    // The start and the end of the text count as word boundaries.
    const bool before = at > 0 && letter(text[at - 1]);
    const bool after = at + word.size() < text.size() && letter(text[at + word.size()]);
    if (!before && !after) return true;
  }
  return false;
}

TEST(DemoScenario, TheGuideSessionListsTheWordsThatPickEachTurn) {
  const json document = demoDocument();
  // Stops here when the file did not parse, since the lookups below need an object.
  ASSERT_TRUE(document.is_object());
  // The last node of the guide session is the one that must name the words, so a node added after
  // it has to carry them too.
  const std::string guide = document["nodes"]["c-guide"].back()["content"]["text"];
  std::set<std::string> seen;
  for (const auto& turn : document["agent_turn"]["turns"]) {
    for (const auto& word : turn["words"]) {
      EXPECT_TRUE(mentionsWord(guide, word)) << word;
      // insert gives false for a word seen before, in this turn or another. Such a word would
      // leave the choice of turn unclear.
      EXPECT_TRUE(seen.insert(word.get<std::string>()).second) << word << " picks two turns";
    }
  }
  Scenario scenario = demo();
  const auto& turn = scenario.agentTurn();
  ASSERT_TRUE(turn);
  // The turn's position in the raw document is the number turnFor must give, so loading has to
  // keep the turns in order.
  for (size_t i = 0; i < document["agent_turn"]["turns"].size(); ++i) {
    const std::string word = document["agent_turn"]["turns"][i]["words"][0];
    // The word is put inside a sentence, such as "please soak it", to show that it is found among
    // others.
    EXPECT_EQ(turn->turnFor("please " + word + " it"), i) << word;
  }
}

TEST(DemoScenario, TheTurnsReadAndEditFilesOfTheProjectAndWriteANewOne) {
  const json document = demoDocument();
  for (const auto& steps : scripts(document)) {
    // A first pass collects how each call ended, because a result is a node of its own, tied to
    // its call by the id. A result without "success" counts as a success.
    std::map<std::string, bool> succeeded;  // by call id
    for (const auto& step : steps) {
      const json& content = step["node"]["content"];
      if (step["node"]["node_type"] == "tool_result") succeeded[content["call_id"]] = content.value("success", true);
    }
    for (const auto& step : steps) {
      const json& content = step["node"]["content"];
      // Calls without a path argument have no file to check.
      if (step["node"]["node_type"] != "tool_call" || !content["args"].contains("path")) continue;
      const std::string tool = content["tool_name"], path = content["args"]["path"];
      const bool exists = std::filesystem::exists(kProject + "/" + path);
      // A file to be written must be new, and a call that fails must be about a file that is
      // missing. A call without any result is looked up as false and so treated as failed.
      if (tool == "write_file" || !succeeded[content["call_id"]]) {
        EXPECT_FALSE(exists) << tool << " " << path << " should not exist yet";
        continue;
      }
      ASSERT_TRUE(exists) << tool << " " << path;
      if (tool == "edit_file") {
        std::istringstream lines(fileText(kProject + "/" + path));
        std::string line;
        // Line numbers count from 1: for 3, getline runs three times and leaves the third line,
        // without its line feed. old_text must therefore be exactly one whole line.
        for (int n = 0; n < content["args"]["line_number"].get<int>(); ++n) std::getline(lines, line);
        EXPECT_EQ(line, content["args"]["old_text"]) << path;
      }
    }
  }
  // The read shows the file as it is.
  const json& read = document["agent_turn"]["steps"][2]["node"]["content"];
  // Tied to the third step of the default turn, so a step added before it moves the index. Any
  // change to main.cpp must be copied into the recorded output.
  EXPECT_EQ(read["output"], fileText(kProject + "/src/main.cpp"));
}

TEST(DemoScenario, EveryMethodTheClientSendsIsAnswered) {
  Scenario scenario = demo();
  const json cwd = kProject;
  // One scenario answers all calls in this order. Methods without parameters get json::object(),
  // because empty braces would make a null value. A method the client starts to send needs a row
  // here and an answer in the demo.
  const std::vector<std::pair<std::string, json>> calls = {
      {"hello", {{"cwd", cwd}}},
      {"chain.list", {{"cwd", cwd}}},
      {"chain.nodes", {{"chain_id", "c-guide"}, {"limit", 500}}},
      {"chain.nodes.page", {{"chain_id", "c-guide"}, {"before_seq", 2}, {"limit", 500}}},
      {"message.send", {{"cwd", cwd}, {"text", "run it slowly: soak"}}},
      {"chain.stop", {{"chain_id", "c-demo"}, {"cwd", cwd}}},
      {"session.resume", {{"session_id", "s-billing"}, {"chain_id", "c-billing"}, {"cwd", cwd}}},
      {"model.list", json::object()},
      {"provider.list", json::object()},
      {"model.select", {{"purpose", "brain_thinking"}, {"model_id", 3}}},
      {"provider.sync", {{"provider_id", 10}}},
      {"provider.update", {{"id", 20}, {"name", "Northwind"}, {"type", "anthropic message"},
                           {"api_base", "https://api.northwind.invalid"}, {"enabled", true}}},
      {"provider.add", {{"name", "Local"}, {"type", "openai compatible"}, {"api_base", "http://127.0.0.1:8000/v1"},
                        {"api_key", ""}, {"model_id", "local-model"}, {"supports_tools", true}, {"supports_vision", false}}},
      {"workspace.context", {{"cwd", cwd}}},
      {"config.schema", json::object()},
      {"config.update", {{"key", "agent.max_turns"}, {"value", 60}}},
      {"plugins.list", json::object()},
      {"plugins.enable", {{"id", "web-fetch"}}},
      {"plugins.reload", {{"id", "web-fetch"}}},
      {"plugins.disable", {{"id", "web-fetch"}}},
      {"skills.list", json::object()},
      {"skills.activate", {{"name", "release-notes"}}},
      {"skills.deactivate", {{"name", "release-notes"}}},
      {"applications.list", json::object()},
      {"applications.open", {{"id", "notes"}}},
      {"applications.close", {{"instance", "notes-1"}}},
      {"applications.install", {{"path", kProject + "/tools/pomodoro"}}},
      {"auth.token.status", {{"reveal", true}}},
      {"auth.token.regenerate", json::object()},
      {"daemon.shutdown", json::object()},
  };
  for (const auto& [method, params] : calls) {
    auto reply = scenario.replyFor(method, params);
    // An answer needs a result and no error. The message shows the error if there is one, to tell
    // it from a reply with neither.
    EXPECT_TRUE(reply.result && !reply.error) << method << ": " << (reply.error ? reply.error->dump() : "no result");
  }
}

TEST(DemoScenario, SessionsOfTwoProjectsAndTheRulesOfThisOne) {
  Scenario scenario = demo();
  // Takes the result without a check, so it relies on "hello" being answered, which the test
  // before this one covers.
  const json hello = *scenario.replyFor("hello", {{"cwd", kProject}}).result;
  std::set<std::string> folders;
  for (const auto& session : hello["sessions"]) folders.insert(session["cwd"]);
  // Sets are compared, so several sessions may share a folder, but a third folder or a missing one
  // fails.
  EXPECT_EQ(folders, (std::set<std::string>{kProject, kOther}));
  std::vector<std::string> rules;
  for (const auto& file : hello["workspace_context"]["instruction_files"]) rules.push_back(file["path"]);
  // Compared as lists, so the order of the rule files counts as well.
  EXPECT_EQ(rules, (std::vector<std::string>{kProject + "/AGENTS.md", kProject + "/docs/STYLE.md"}));
  // The guide's session recorded the same rules; the others are older.
  for (const auto& session : hello["sessions"]) {
    // Comparing the two truth values checks both directions: the guide's session must have the
    // context and every other one must not.
    EXPECT_EQ(session.contains("workspace_context"), session["id"] == "s-guide") << session["id"];
    if (session["id"] == "s-guide") {
      EXPECT_EQ(session["workspace_context"], hello["workspace_context"]);
    }
  }
  // The provider counts its models, which the client shows.
  EXPECT_EQ(hello["providers"][0]["model_count"], 2);
  EXPECT_EQ(hello["current_model"]["model_id"], "demo-large");
}

}  // namespace
}  // namespace ozmira::testruntime
