/*
 * Drives the result handlers through the model's update with hand-made messages and checks the
 * model afterwards. The messages carry the transport of the fixture's peer socket, as the model
 * would otherwise ignore them, and returned commands are compared by label without being run. The
 * first fixture covers sends, resumes, stops, history, chain lists and shutdown; the second covers
 * clipboard reads and writes over a temporary folder with real files. Both give the model a window
 * size first, so that viewport content and height can be checked.
 */
#include "tui/shell/result_handlers.h"

#include <fstream>

#include <gtest/gtest.h>

#include "base/temp_dir_for_tests.h"

#include "term/key.h"
#include "term/msg.h"
#include "text/escape.h"
#include "tui/shell/composer.h"
#include "tui/shell/conversation_focus.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/model_test_support.h"
#include "tui/state/node_test_support.h"
#include "tui/update.h"

namespace ozmira::tui {
namespace {

using testing_model::labels;
using testing_model::Labels;

// The chain is stored in the session as well as in the result, so tests pass the same id twice.
protocol::Session session(std::string id, std::string chain) {
  protocol::Session s;
  s.ID = std::move(id);
  s.ChainID = std::move(chain);
  return s;
}

protocol::Attachment attachment(std::string path) {
  protocol::Attachment a;
  a.Path = std::move(path);
  return a;
}

// The peer is declared before the model because members are built in that order and the model
// takes its transport.
class ResultHandlersTest : public ::testing::Test {
 protected:
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());

  void SetUp() override { m.Update(term::WindowSizeMsg{100, 30}); }

  // A successful answer on the model's own transport, for session "s1".
  sendResultMsg sent(std::string chainID) {
    return sendResultMsg{{session("s1", chainID), chainID}, std::nullopt, peer.transport()};
  }
};

// One model runs through all the cases, so each outcome also has to replace what the previous one
// left behind.
TEST_F(ResultHandlersTest, EveryStatusTextWithItsPrefix) {
  const base::Error boom("boom");
  protocol::Model model;
  model.ID = 7;
  model.ChannelName = "Local";
  model.DisplayName = "Qwen";
  struct Case {
    const char* name;
    term::Msg msg;
    std::string status;
  };
  const auto t = peer.transport();
  // The ten-character chain id shows the shortening to eight, "01234567", while "abc" is short
  // enough to stay whole. The model's label joins channel and display name.
  const std::vector<Case> cases = {
      {"send failed", sendResultMsg{{}, boom, t}, "Send failed: boom"},
      {"sent", sendResultMsg{{session("s1", "0123456789"), "0123456789"}, std::nullopt, t}, "Attached · 01234567"},
      {"resume failed", resumeResultMsg{{}, boom, t}, "Resume failed: boom"},
      {"resumed", resumeResultMsg{{session("s1", "abc"), "abc"}, std::nullopt, t}, "Resumed · abc"},
      {"stop failed", stopResultMsg{{}, boom, t}, "Stop failed: boom"},
      {"already idle", stopResultMsg{{}, std::nullopt, t}, "Chain is already idle"},
      {"stopped", stopResultMsg{{{"a", "b"}}, std::nullopt, t}, "Stopped 2 chain(s) · next message resumes"},
      {"history failed", historyResultMsg{"c", {}, boom, t}, "History failed: boom"},
      {"earlier history failed", olderHistoryResultMsg{"c", {}, false, boom, t}, "Earlier history failed: boom"},
      {"shutdown failed", shutdownResultMsg{boom, t}, "Shutdown failed: boom"},
      {"shutting down", shutdownResultMsg{std::nullopt, t}, "Ozmira is shutting down..."},
      {"model selection failed", modelSelectResultMsg{{}, boom, t}, "Model selection failed: boom"},
      {"model selected", modelSelectResultMsg{{"multimodal", model}, std::nullopt, t}, "Multimodal · Local / Qwen"},
  };
  for (const auto& c : cases) {
    // A known text, so that a handler which sets no status fails its case instead of passing on an
    // older value.
    m.status = "before";
    m.busy = true;
    m.Update(c.msg);
    EXPECT_EQ(m.status, c.status) << c.name;
  }
}

// Neither answer may end the running action, change the status or store nodes, and neither yields
// a follow-up command.
TEST_F(ResultHandlersTest, ResultsOfAReplacedTransportAreIgnored) {
  // A second socket gives a transport that differs from the one the model holds.
  testing_model::PeerSocket old;
  m.busy = true;
  m.status = "Sending...";
  EXPECT_FALSE(updateInner(m, sendResultMsg{{session("s1", "c"), "c"}, std::nullopt, old.transport()}));
  EXPECT_FALSE(updateInner(m, historyResultMsg{"c", {testing_node::node("c", "a", 1)}, std::nullopt, old.transport()}));
  EXPECT_TRUE(m.busy);
  EXPECT_EQ(m.status, "Sending...");
  // Checked with contains, because indexing the map would itself create the entry.
  EXPECT_FALSE(m.nodes.contains("c"));
}

// "/later" stands for an attachment added after the message went out: it is not among the pending
// ones, so it has to survive the answer.
TEST_F(ResultHandlersTest, ASentMessageAttachesLoadsAndKeepsLaterAttachments) {
  m.attachments = {attachment("/a"), attachment("/later")};
  m.pendingAttachments = {attachment("/a")};
  m.pendingDraftKey = draftKey(m);
  m.pendingPrompt = "hi";
  claimBusy(m, busyAction::send);
  // "s1" is already known with another chain, so the answer has to update the second entry and not
  // append a third.
  m.sessions = {session("s0", "x"), session("s1", "old")};

  EXPECT_EQ(labels(updateInner(m, sent("c"))), (Labels{"loadHistory", "loadChains"}));
  EXPECT_FALSE(m.busy);
  ASSERT_EQ(m.attachments.size(), 1u);
  EXPECT_EQ(m.attachments[0].Path, "/later");
  EXPECT_EQ(m.chainID, "c");
  ASSERT_TRUE(m.session);
  EXPECT_EQ(m.session->ID, "s1");
  EXPECT_TRUE(m.working["c"]);
  EXPECT_TRUE(m.pendingDraftKey.empty());
  ASSERT_EQ(m.sessions.size(), 2u);
  EXPECT_EQ(m.sessions[1].ChainID, "c");  // replaced in place
}

// Covers both orders of events: nodes that finish the turn before the answer, and a turn still
// open when the answer comes. In both, the nodes decide the working mark and the answer leaves it
// alone.
TEST_F(ResultHandlersTest, ASendAnsweredAfterItsReplyLeavesTheChainIdle) {
  m.pendingDraftKey = draftKey(m);
  claimBusy(m, busyAction::send);
  // The runtime pushes the whole turn before it answers the send.
  m.Update(testing_node::appended(testing_node::node("c", "p", 1, "perception"), peer.transport()));
  // This second node ends the turn, so the chain is idle before the send is answered.
  m.Update(testing_node::appended(testing_node::node("c", "r", 2, "transmission"), peer.transport()));
  EXPECT_FALSE(m.working.contains("c"));
  m.Update(sent("c"));
  EXPECT_FALSE(m.working.contains("c"));
  EXPECT_FALSE(anyActivity(m));

  // A turn still running when the answer comes stays marked.
  m.pendingDraftKey = draftKey(m);
  claimBusy(m, busyAction::send);
  // Only the opening node this time. The chain counts as having reported, so the mark checked
  // below comes from this node and not from the send handler.
  m.Update(testing_node::appended(testing_node::node("c", "p2", 3, "perception"), peer.transport()));
  m.Update(sent("c"));
  EXPECT_TRUE(m.working["c"]);
}

// The input starts empty, so the text found in it afterwards can only come from the pending
// prompt, which is used up by being restored.
TEST_F(ResultHandlersTest, AFailedSendPutsThePromptBack) {
  m.pendingDraftKey = draftKey(m);
  m.pendingPrompt = "hello";
  claimBusy(m, busyAction::send);
  m.Update(sendResultMsg{{}, base::Error("no"), peer.transport()});
  EXPECT_EQ(m.input.value(), "hello");
  EXPECT_FALSE(m.busy);
  EXPECT_TRUE(m.pendingPrompt.empty());
}

TEST_F(ResultHandlersTest, AFullHistoryPageMergesAndRecordsItsBounds) {
  struct Case {
    int64_t first;
    bool complete;
  };
  // The two cases sit on either side of the limit: an oldest Sequence of 1 is complete, 2 is not.
  for (const Case& c : {Case{1, true}, Case{2, false}}) {
    // Without this the second case would merge into the first one's nodes and still have 1 as its
    // oldest.
    m.nodes.clear();
    // The later node comes first in the message, so the check of the front also shows that merging
    // sorts by Sequence.
    m.Update(historyResultMsg{"h", {testing_node::node("h", "b", c.first + 1), testing_node::node("h", "a", c.first)},
                              std::nullopt, peer.transport()});
    EXPECT_EQ(m.nodes["h"].front().Sequence, c.first);
    EXPECT_EQ(m.historyComplete["h"], c.complete) << c.first;
    EXPECT_EQ(m.historyOldest["h"], c.first);
  }
  m.nodes.clear();
  m.Update(historyResultMsg{"h", {}, std::nullopt, peer.transport()});
  // The case before left this false, so the empty answer is what turns it true.
  EXPECT_TRUE(m.historyComplete["h"]);
}

// Follows one chain through two answers: the first uses up the dirty mark and loads again, the
// second finds no mark and goes on to older pages.
TEST_F(ResultHandlersTest, AReloadAskedForMeanwhileLoadsOnceMore) {
  m.historySyncing["c"] = true;
  m.historyDirty["c"] = true;
  EXPECT_EQ(labels(updateInner(m, historyResultMsg{"c", {}, std::nullopt, peer.transport()})), Labels{"loadHistory"});
  // Set again by the repeat load, after the handler had erased it for the answered one.
  EXPECT_TRUE(m.historySyncing["c"]);
  EXPECT_FALSE(m.historyDirty.contains("c"));
  // That one's answer pages instead (the chain in view, at the top).
  m.chainID = "c";
  // An oldest node of 30 leaves earlier ones to fetch, and the chain is in view at offset 0, so an
  // older page is asked for.
  EXPECT_EQ(labels(updateInner(m, historyResultMsg{"c", {testing_node::node("c", "a", 30)}, std::nullopt, peer.transport()})),
            Labels{"loadOlderHistory"});

  // A failure forgets both marks.
  m.historySyncing["d"] = true;
  // A reload was asked for here too, but after a failure it is dropped and not started.
  m.historyDirty["d"] = true;
  m.Update(historyResultMsg{"d", {}, base::Error("x"), peer.transport()});
  EXPECT_FALSE(m.historySyncing.contains("d"));
  EXPECT_FALSE(m.historyDirty.contains("d"));
}

// Chain "o" is not in the answer and serves as the control: its mark and its "running" status have
// to stay.
TEST_F(ResultHandlersTest, AStopClearsTheMarksOfEveryStoppedChain) {
  protocol::Chain a, b, other;
  a.ID = "a";
  b.ID = "b";
  other.ID = "o";
  other.Status = "running";
  m.chains = {a, b, other};
  m.working = {{"a", true}, {"b", true}, {"o", true}};
  EXPECT_EQ(labels(updateInner(m, stopResultMsg{{{"a", "b"}}, std::nullopt, peer.transport()})), Labels{"loadChains"});
  EXPECT_EQ(m.working.size(), 1u);
  EXPECT_EQ(m.chains[0].Status, "completed");
  EXPECT_EQ(m.chains[1].Status, "completed");
  EXPECT_EQ(m.chains[2].Status, "running");
  // A stop that found nothing running still reloads the chain list.
  EXPECT_EQ(labels(updateInner(m, stopResultMsg{{}, std::nullopt, peer.transport()})), Labels{"loadChains"});
}

// The list is loaded in the background, so its failure may not touch the status line, the busy
// mark or the chains already shown.
TEST_F(ResultHandlersTest, TheChainListIsReplacedAndItsFailuresIgnored) {
  protocol::Chain a;
  a.ID = "a";
  m.Update(chainsResultMsg{{a}, std::nullopt, peer.transport()});
  ASSERT_EQ(m.chains.size(), 1u);
  m.status = "kept";
  m.busy = true;
  m.Update(chainsResultMsg{{}, base::Error("x"), peer.transport()});
  EXPECT_EQ(m.chains.size(), 1u);
  EXPECT_EQ(m.status, "kept");
  EXPECT_TRUE(m.busy);
}

// The command is checked by label only, so the test does not wait for the delay.
TEST_F(ResultHandlersTest, AnAcceptedShutdownQuitsAfterItsTick) {
  m.busy = true;
  EXPECT_EQ(labels(updateInner(m, shutdownResultMsg{std::nullopt, peer.transport()})), Labels{"shutdownQuit"});
  EXPECT_TRUE(m.shuttingDown);
  // A failure after an accepted shutdown has to take the flag back.
  m.Update(shutdownResultMsg{base::Error("x"), peer.transport()});
  EXPECT_FALSE(m.shuttingDown);
}

// Unlike a send, a resume loads only the history, not the chain list.
TEST_F(ResultHandlersTest, AResumeAttachesWithoutMarkingTheChainWorking) {
  m.mode = modeResume;
  EXPECT_EQ(labels(updateInner(m, resumeResultMsg{{session("s", "r"), "r"}, std::nullopt, peer.transport()})),
            Labels{"loadHistory"});
  EXPECT_EQ(m.mode, modeMain);
  EXPECT_EQ(m.chainID, "r");
  EXPECT_FALSE(m.working.contains("r"));
}

// Both chains have nodes stored before the resume, so the view can switch without waiting for the
// history load.
TEST_F(ResultHandlersTest, AResumedChainWithStoredNodesIsDrawnAtOnce) {
  const auto words = [](std::string text) { return base::json::Object{{"text", std::move(text)}}; };
  m.nodes["a"].appendNode(testing_node::node("a", "a1", 1, "transmission", words("words of the chain before")));
  m.nodes["r"].appendNode(testing_node::node("r", "r1", 1, "transmission", words("words of the resumed chain")));
  setConversation(m, session("s0", "a"), "a");
  refreshViewport(m);
  // Makes sure the old chain was really drawn; otherwise its absence later would prove nothing.
  // Escape sequences are stripped so that the words can be found as plain text.
  ASSERT_NE(text::strip(m.viewport.view()).find("words of the chain before"), std::string::npos);

  m.Update(resumeResultMsg{{session("s", "r"), "r"}, std::nullopt, peer.transport()});
  // Reads the viewport anew at each call, so it can be used again after later updates.
  const auto shows = [&](std::string_view text) {
    return text::strip(m.viewport.view()).find(text) != std::string::npos;
  };
  EXPECT_TRUE(shows("words of the resumed chain"));
  EXPECT_FALSE(shows("words of the chain before"));
  // Its history load failing leaves it drawn.
  m.Update(historyResultMsg{"r", {}, base::Error("gone"), peer.transport()});
  EXPECT_TRUE(shows("words of the resumed chain"));
  EXPECT_FALSE(shows("words of the chain before"));
}

}  // namespace
}  // namespace ozmira::tui

namespace ozmira::tui {
namespace {

// Clipboard reads over a working directory holding a.txt and b.txt.
class ClipboardResultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.Update(term::WindowSizeMsg{100, 30});
    m.cwd = dir_.path();
    // The temporary stream closes at the end of the statement, so each file is complete on disk
    // before a read looks for it.
    for (const char* name : {"a.txt", "b.txt"}) std::ofstream(path(name)) << name;
  }
  std::string path(const std::string& name) const { return dir_.path() + "/" + name; }
  // Clipboard messages carry no transport, unlike the request results above.
  void read(clipboardPayload payload, std::optional<base::Error> err = std::nullopt) {
    m.Update(clipboardResultMsg{std::move(payload), std::move(err)});
  }

  base::TempDirForTests dir_{"ozmira-clipboard-result-"};
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

// The payloads list the text first and the paths second. The cases walk down the handler's order:
// error, paths, text naming files, plain text, nothing.
TEST_F(ClipboardResultTest, EachKindOfRead) {
  struct Case {
    const char* name;
    clipboardPayload payload;
    std::optional<base::Error> err;
    std::string status;
    size_t attachments;
    std::string composer;
  };
  const std::vector<Case> cases = {
      {"failed", {}, base::Error("no programs"), "Paste failed: no programs", 0, ""},
      {"files", {"", {path("a.txt"), path("b.txt")}}, {}, "Pasted 2 clipboard attachment(s)", 2, ""},
      {"text naming files", {path("a.txt") + "\n" + path("b.txt"), {}}, {}, "Pasted 2 clipboard attachment(s)",
       2, ""},
      {"text", {"some words", {}}, {}, "Pasted from system clipboard", 0, "some words"},
      // None of the paths could be added: the text is taken instead.
      {"paths gone, text", {"words", {path("gone")}}, {}, "Pasted from system clipboard", 0, "words"},
      {"paths gone", {"", {path("gone")}}, {}, "Clipboard is empty", 0, ""},
      {"nothing", {}, {}, "Clipboard is empty", 0, ""},
  };
  for (const auto& c : cases) {
    // Attachments and input are emptied for each case, since the counts and the composer text are
    // compared as totals.
    m.attachments.clear();
    m.input.setValue("");
    read(c.payload, c.err);
    EXPECT_EQ(m.status, c.status) << c.name;
    EXPECT_EQ(m.attachments.size(), c.attachments) << c.name;
    EXPECT_EQ(m.input.value(), c.composer) << c.name;
  }
}

TEST_F(ClipboardResultTest, PastedTextGoesInAtTheCursorAndEndsHistoryBrowsing) {
  m.promptHistory = {"old"};
  m.input.setValue("before after");
  // Five steps left from the end put the cursor just before "after".
  for (int i = 0; i < 5; ++i) m.input.update(term::makeKey("left"));
  m.historyIndex = 0;
  m.historyScratch = "scratch";
  read({"inserted ", {}});
  EXPECT_EQ(m.input.value(), "before inserted after");
  // One past the only entry, which means no history entry is selected any more.
  EXPECT_EQ(m.historyIndex, 1);
  EXPECT_EQ(m.historyScratch, "");
}

TEST_F(ClipboardResultTest, TheLimitIsReportedAloneAndAttachmentsGrowTheComposer) {
  const int64_t before = m.viewport.height();
  read({"", {path("a.txt")}});
  EXPECT_EQ(m.viewport.height(), before - 1);  // one attachment row above the composer
  // Fifteen held attachments and a.txt make sixteen, so b.txt is the one that goes over the limit.
  for (int i = 0; i < 15; ++i) {
    protocol::Attachment held;
    held.Path = "/held/" + std::to_string(i);
    m.attachments.push_back(held);
  }
  read({"", {path("b.txt")}});
  // The read has no text, so going on after the error would have replaced this with the status for
  // an empty clipboard.
  EXPECT_EQ(m.status, "attachment limit reached · 16 files");
}

TEST_F(ClipboardResultTest, WriteResults) {
  m.Update(clipboardWriteResultMsg{"latest response", "xclip", std::nullopt});
  EXPECT_EQ(m.status, "Copied latest response · xclip");
  // On failure the label and the backend stay out of the status; only the error's message is
  // shown.
  m.Update(clipboardWriteResultMsg{"latest response", "", base::Error("copy text is empty")});
  EXPECT_EQ(m.status, "Copy failed: copy text is empty");
}

}  // namespace
}  // namespace ozmira::tui
