/*
 * Checks the spinner's frame arithmetic, the names of the timeline views, and the command that
 * waits for events. The waiting tests run the command directly, without the program's loop, over a
 * socket pair whose far end plays the runtime: a line sent there must come back as an eventMsg,
 * and a hang-up as a disconnectedMsg once queued events are used up.
 */
#include "tui/state/model.h"

#include <thread>

#include <gtest/gtest.h>

#include "protocol/purposes.h"
#include "text/escape.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::PeerSocket;

TEST(SpinnerGlyph, CyclesThroughTenFrames) {
  PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
  struct Case {
    int64_t frame;
    std::string_view glyph;
  };
  // Frames past the ninth wrap around: 10 shows the glyph of 0, and 23 that of 3.
  for (const Case& c : {Case{0, "⠋"}, Case{1, "⠙"}, Case{9, "⠏"}, Case{10, "⠋"}, Case{23, "⠸"}}) {
    m.spinnerFrame = c.frame;
    EXPECT_EQ(spinnerGlyph(m), c.glyph) << c.frame;
  }
}

TEST(TimelineViewMode, TextForms) {
  EXPECT_EQ(String(timelineViewFull), "full");
  EXPECT_EQ(String(timelineViewCompact), "compact");
}

TEST(WaitEventCmd, YieldsThePushedEventTiedToItsTransport) {
  PeerSocket peer;
  peer.send(R"({"event":"session.updated","data":{"id":"s1"}})");
  term::Cmd cmd = waitEventCmd(peer.transport());
  const term::Msg msg = cmd.run();
  const auto* event = std::any_cast<eventMsg>(&msg);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->Event, "session.updated");
  ASSERT_TRUE(event->Data);
  // The data arrives already decoded into a session record, not as JSON for the loop to parse.
  const auto* session = std::get_if<protocol::Session>(&*event->Data);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->ID, "s1");
  EXPECT_TRUE(event->ID.empty());
  EXPECT_FALSE(event->Error);
  EXPECT_EQ(event->source, peer.transport());
}

TEST(ConcurrentWaitEventCmd, ClosingTheChannelWhileWaitingYieldsOneDisconnection) {
  PeerSocket peer;
  term::Msg msg;
  // The hang-up may come before or after the wait begins, and the result must be the same. `msg`
  // is written on the waiter's thread, so it is read only after the join.
  std::thread waiter([&, cmd = waitEventCmd(peer.transport())]() mutable { msg = cmd.run(); });
  peer.hangUp();
  waiter.join();
  const auto* lost = std::any_cast<disconnectedMsg>(&msg);
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost->source, peer.transport());

  // The channel stays closed: a later wait ends at once the same way.
  const term::Msg again = waitEventCmd(peer.transport()).run();
  EXPECT_NE(std::any_cast<disconnectedMsg>(&again), nullptr);
}

TEST(ConcurrentWaitEventCmd, EventsQueuedBeforeTheEndStillArriveFirst) {
  PeerSocket peer;
  peer.send(R"({"event":"node.appended","data":{}})");
  // Hanging up before the first wait leaves both the event and the end of the stream for the waits
  // to find, in that order.
  peer.hangUp();
  const term::Msg first = waitEventCmd(peer.transport()).run();
  ASSERT_NE(std::any_cast<eventMsg>(&first), nullptr);
  EXPECT_EQ(std::any_cast<eventMsg>(&first)->Event, "node.appended");
  const term::Msg second = waitEventCmd(peer.transport()).run();
  EXPECT_NE(std::any_cast<disconnectedMsg>(&second), nullptr);
}

}  // namespace
}  // namespace ozmira::tui
