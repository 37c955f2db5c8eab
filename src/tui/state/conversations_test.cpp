/*
 * Checks the lookups against small hand-made lists: that they follow edits, copies and switches of
 * the attached session, and how they treat duplicate ids and mismatched roots. Many expectations
 * compare addresses, which shows which list and which of two equal ids was found.
 */
#include "tui/state/conversations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tui/kit/screen_test_helpers.h"

namespace ozmira::tui {
namespace {

using testing_cells::chain;
using testing_cells::session;
using Ids = std::vector<std::string>;

Ids ids(const chainList& list) {
  Ids out;
  for (const protocol::Chain& c : list) out.push_back(c.ID);
  return out;
}

protocol::Chain child(std::string id, std::string sessionID, std::string parent) {
  protocol::Chain c = chain(std::move(id), std::move(sessionID));
  c.ParentChainID = std::move(parent);
  return c;
}

// The views read a const state, as here; every change below goes through
// the lists themselves, and the next read sees it.
TEST(Conversations, TheIndexFollowsEveryChangeOfTheLists) {
  Model m;
  const Model& view = m;
  m.sessions = {session("s1", "c1", "One")};
  m.chains = {chain("c1", "s1"), child("c2", "s1", "c1")};
  ASSERT_NE(chainWithID(view, "c2"), nullptr);
  EXPECT_EQ(chainWithID(view, "c2")->ParentChainID, "c1");
  EXPECT_EQ(rootSessionOf(view, view.chains[0]), &view.sessions[0]);
  EXPECT_EQ(ids(resumeRootChoices(view)), (Ids{"c1"}));

  m.sessions.push_back(session("s2", "c3", "Two"));
  m.chains.push_back(chain("c3", "s2"));
  EXPECT_EQ(ids(resumeRootChoices(view)), (Ids{"c1", "c3"}));

  m.sessions[0].ChainID = "c2";  // in place: c2 is the root now
  EXPECT_EQ(ids(resumeRootChoices(view)), (Ids{"c2", "c3"}));
  // c1 still names s1, but s1 no longer names c1 back; a root needs both.
  EXPECT_EQ(rootSessionOf(view, view.chains[0]), nullptr);

  // Changes the sort key itself: the old id must stop matching as the new one starts.
  m.chains[0].ID = "renamed";
  EXPECT_EQ(chainWithID(view, "c1"), nullptr);
  EXPECT_EQ(chainWithID(view, "renamed"), &view.chains[0]);

  // c3 is still the root of s2; IsMain alone takes it out.
  m.chains.back().IsMain = true;
  EXPECT_EQ(ids(resumeRootChoices(view)), (Ids{"c2"}));

  m.chains.clear();
  EXPECT_TRUE(resumeRootChoices(view).empty());
  EXPECT_EQ(chainWithID(view, "c2"), nullptr);
}

TEST(Conversations, ACopyReadsItsOwnLists) {
  Model m;
  m.sessions = {session("s1", "c1", "One")};
  m.chains = {chain("c1", "s1")};
  ASSERT_NE(chainWithID(m, "c1"), nullptr);  // the index is built

  Model copy = m;
  EXPECT_EQ(chainWithID(copy, "c1"), &copy.chains[0]);
  // c1 moves from position 0 to 1 in the copy alone; x is left out of the roots since s1 names c1.
  copy.chains = {chain("x", "s1"), chain("c1", "s1")};
  EXPECT_EQ(chainWithID(copy, "c1"), &copy.chains[1]);
  EXPECT_EQ(chainWithID(m, "c1"), &m.chains[0]);
  EXPECT_EQ(ids(resumeRootChoices(copy)), (Ids{"c1"}));
}

TEST(Conversations, DuplicateIDsFindTheFirst) {
  Model m;
  protocol::Chain first = chain("a", "s1", "old"), second = chain("a", "s1", "new");
  m.chains = {first, second, chain("b", "s1")};
  EXPECT_EQ(chainWithID(m, "a"), &m.chains[0]);
  // Two sessions of one id with a root each: both roots are listed.
  m.sessions = {session("s1", "a", "First"), session("s1", "b", "Second"), session("s1", "b", "Third")};
  // Both chains called a match First, while b matches Second and Third yet is listed once, as the
  // walk goes over chains.
  EXPECT_EQ(ids(resumeRootChoices(m)), (Ids{"a", "a", "b"}));
  EXPECT_EQ(rootSessionOf(m, m.chains[2]), &m.sessions[1]);
  EXPECT_EQ(chainLabel(m, m.chains[2]), "Second");
}

TEST(Conversations, RootOfAnotherSessionDoesNotCount) {
  Model m;
  m.sessions = {session("s2", "root", "Other")};
  // The chain's id matches the session's root but the session ids differ, so the label falls back
  // to the purpose.
  protocol::Chain c = chain("root", "s1");
  c.Purpose = "tidy";
  m.chains = {c};
  EXPECT_EQ(rootSessionOf(m, m.chains[0]), nullptr);
  EXPECT_EQ(chainLabel(m, m.chains[0]), "tidy");
  EXPECT_TRUE(resumeRootChoices(m).empty());
}

TEST(Conversations, TheTreeIsTheAttachedSessions) {
  Model m;
  m.sessions = {session("s1", "r1"), session("s2", "r2")};
  // Lists the child k1 before its parent and mixes the two sessions, so the tree's order cannot
  // come from list order.
  m.chains = {child("k1", "s1", "r1"), chain("r2", "s2"), chain("r1", "s1"), child("k2", "s2", "r2")};
  EXPECT_TRUE(currentSessionChains(m).empty()) << "no session attached";

  m.session = m.sessions[0];
  const chainList tree = currentSessionChains(m);
  EXPECT_EQ(ids(tree), (Ids{"r1", "k1"}));
  EXPECT_EQ(tree.find("k1"), &m.chains[0]);
  EXPECT_EQ(tree.find("k2"), nullptr) << "another session's chain";

  m.session = m.sessions[1];
  EXPECT_EQ(ids(currentSessionChains(m)), (Ids{"r2", "k2"}));
  EXPECT_EQ(ids(tree), (Ids{"r1", "k1"})) << "a list taken before stays what it was";
  // The session stays the same, so only the chain list's new revision can cause a new tree. The
  // older list is not read after this, as a change of m.chains ends its validity.
  m.chains.push_back(child("k3", "s2", "k2"));
  EXPECT_EQ(ids(currentSessionChains(m)), (Ids{"r2", "k2", "k3"}));
}

}  // namespace
}  // namespace ozmira::tui
