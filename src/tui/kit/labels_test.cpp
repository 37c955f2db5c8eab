/*
 * Checks the labels of chains and models: which field wins, what makes a field count as blank, and
 * that the result stays on one row. Two helpers build records with a few fields set. The chain
 * tests pass either a session pointer or {}, which is a null pointer and selects the path through
 * purpose and id. A parameterised test sends one text with a line break through the chain and
 * model labels.
 */
#include "tui/kit/labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ozmira::tui {
namespace {

protocol::Session session(std::string id, std::string chainID, std::string title) {
  protocol::Session s;
  s.ID = std::move(id);
  s.ChainID = std::move(chainID);
  s.Title = std::move(title);
  return s;
}

// Leaving purpose out gives nullopt, which chainLabel passes over just as it does a blank purpose.
protocol::Chain sessionChain(std::string id, std::string sessionID, std::optional<std::string> purpose = std::nullopt) {
  protocol::Chain c;
  c.ID = std::move(id);
  c.SessionID = std::move(sessionID);
  c.Purpose = std::move(purpose);
  return c;
}

TEST(ShortID, FirstEightBytes) {
  EXPECT_EQ(shortID("abcdefghij"), "abcdefgh");
  EXPECT_EQ(shortID("abc"), "abc");
  EXPECT_EQ(shortID(""), "");
}

TEST(ChainLabel, RootChainShowsTheSessionTitle) {
  const protocol::Session titled = session("s1", "root", "Fix the build");
  EXPECT_EQ(chainLabel(&titled, sessionChain("root", "s1", "ignored")), "Fix the build");
  // Even an empty title wins for the root chain.
  const protocol::Session untitled = session("s1", "root", "");
  EXPECT_EQ(chainLabel(&untitled, sessionChain("root", "s1", "purpose")), "");
  // The title is drawn, so it is sanitised.
  const protocol::Session hostile = session("s1", "root", "\x1b]0;owned\x07Title\x1b[2J");
  // Both escape sequences vanish whole, the first with its payload, and only the text between them
  // is left.
  EXPECT_EQ(chainLabel(&hostile, sessionChain("root", "s1")), "Title");
}

TEST(ChainLabel, PurposeOnOneLineClipped) {
  // Trimming removes the outer blanks, and the inner line break becomes one blank.
  EXPECT_EQ(chainLabel({}, sessionChain("c", "s", "  tidy\nimports ")), "tidy imports");
  EXPECT_EQ(chainLabel({}, sessionChain("c", "s", "a\r\nb")), "a b");
  // 60 cells exceed the limit of 52, so 49 letters and three dots remain.
  EXPECT_EQ(chainLabel({}, sessionChain("c", "s", std::string(60, 'p'))), std::string(49, 'p') + "...");
}

TEST(ChainLabel, FallsBackToTheShortID) {
  EXPECT_EQ(chainLabel({}, sessionChain("abcdefghij", "s")), "chain abcdefgh");
  EXPECT_EQ(chainLabel({}, sessionChain("abcdefghij", "s", " \n ")), "chain abcdefgh");
}

TEST(ModelName, FirstNonBlank) {
  protocol::Model m;
  m.ID = 42;
  EXPECT_EQ(modelName(m), "model 42");
  m.ModelKey = "key";
  EXPECT_EQ(modelName(m), "key");
  // The blanks around the id are trimmed by firstNonEmpty.
  m.ModelID = " gpt-x ";
  EXPECT_EQ(modelName(m), "gpt-x");
  m.DisplayName = "  ";
  EXPECT_EQ(modelName(m), "gpt-x");
  m.DisplayName = "\x1b[31m";  // nothing drawable: the next name is used
  EXPECT_EQ(modelName(m), "gpt-x");
  m.DisplayName = "GPT X";
  EXPECT_EQ(modelName(m), "GPT X");
}

// Every label is drawn on one row: a line break in any form is a blank.
class LabelsOnOneRow : public testing::TestWithParam<std::string> {};

TEST_P(LabelsOnOneRow, BreakBecomesABlank) {
  const std::string text = "a" + GetParam() + "b";
  const protocol::Session root = session("s1", "root", text);
  EXPECT_EQ(chainLabel(&root, sessionChain("root", "s1")), "a b");
  EXPECT_EQ(chainLabel({}, sessionChain("c", "s", text)), "a b");
  // The longest break in the table takes three bytes, so text has at most five and is not
  // shortened by the 8-byte cut of shortID.
  EXPECT_EQ(chainLabel({}, sessionChain(text, "s")), "chain a b");
  protocol::Model m;
  m.DisplayName = text;
  m.Provider = text;
  EXPECT_EQ(modelLabel(m), "a b / a b");
}

INSTANTIATE_TEST_SUITE_P(Breaks, LabelsOnOneRow,
                         testing::Values("\n", "\r", "\r\n", "\v", "\f", "\u0085", "\u2028", "\u2029"),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(ModelLabel, ProviderAndName) {
  protocol::Model m;
  m.ID = 7;
  EXPECT_EQ(providerNameForModel(m), "Provider");
  EXPECT_EQ(modelLabel(m), "Provider / model 7");
  m.Provider = "openai";
  m.DisplayName = "GPT";
  EXPECT_EQ(modelLabel(m), "openai / GPT");
  // The channel name goes before the provider, which is still set.
  m.ChannelName = "Work";
  EXPECT_EQ(modelLabel(m), "Work / GPT");
}

}  // namespace
}  // namespace ozmira::tui
