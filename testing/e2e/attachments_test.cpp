// Attachments in the real ozmira binary in tmux, against the test runtime:
// a bracketed paste of paths, the limit, the list and details panels with
// their removals, and the attachments the next message carries.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "e2e/tmux_client.h"

namespace ozmira::e2e {
namespace {

using nlohmann::json;

class AttachmentsE2E : public TmuxClientTest {
 protected:
  // A file in the session's folder holding its own name; its path.
  std::string file(const std::string& name) {
    const std::string path = tmux->dir() + "/" + name;
    std::ofstream(path) << name;
    return path;
  }
};

TEST_F(AttachmentsE2E, APastedPairIsReviewedTrimmedAndSentWithTheMessage) {
  start({{"agent_turn", agentTurn("c-att", json::array())}});
  const std::string one = file("one.txt"), two = file("two.go"), three = file("three.md");
  ASSERT_TRUE(tmux->paste(one + " " + two));
  expectScreen("Attached 2 file(s)");
  expectScreen("≡  one.txt  ·  text  ·  7B   click for details");
  expectScreen("⌘  two.go  ·  code  ·  6B   click for details");

  send("/attach " + three);
  expectScreen("Attached 1 file(s)");
  send("/attachments");
  expectScreen("Review everything that will be sent with the next message");
  expectScreen("1/3");
  press({"Down"});
  expectScreen("2/3");
  press({"Enter"});
  expectScreen("Attachment Details");
  expectScreen(" code    6B   text/");  // the kind chip, size and media type
  expectScreen("RECOMMENDED HANDLING");
  expectScreen("Read with repository-aware file tools");
  expectScreen("read_file · terminal");  // wrapped, so one blank each side
  press({"d"});  // back in the list, which keeps the others, on the next one
  expectScreen("2/2");
  expectScreen("three.md");
  press({"d"});
  expectScreen("1/1");
  press({"Escape"});
  expectGone("Review everything that will be sent");
  expectScreen("Attachment removed");

  send("read this");
  expectScreen("Attached · c-att");
  const auto sent = requests("message.send");
  ASSERT_EQ(sent.size(), 1u);
  const json& attachments = sent[0]["params"]["attachments"];
  ASSERT_EQ(attachments.size(), 1u);
  EXPECT_EQ(attachments[0]["path"], one);
  EXPECT_EQ(attachments[0]["name"], "one.txt");
  EXPECT_EQ(attachments[0]["kind"], "file");
  EXPECT_EQ(attachments[0]["category"], "text");
  EXPECT_EQ(attachments[0]["preferred_tools"], json::array({"read_file", "terminal"}));
  auto gone = tmux->waitFor([](const std::string& s) { return !shows(s, "click for details"); });
  EXPECT_TRUE(gone) << gone.error().message();  // the sent attachment left the composer
}

TEST_F(AttachmentsE2E, TheSeventeenthAttachmentIsRefused) {
  start(json::object());
  std::string lines;
  for (int i = 1; i <= 16; ++i) lines += file("f" + std::to_string(i) + ".txt") + "\n";
  ASSERT_TRUE(tmux->paste(lines));
  expectScreen("Attached 16 file(s)");
  expectScreen("+ 14 more attachments  ·  click or /attachments to review");
  send("/attach " + file("f17.txt"));
  expectScreen("attachment limit reached · 16 files");
  send("/attachments");
  expectScreen("1/16");
  press({"Up"});  // wraps to the last
  expectScreen("16/16");
  press({"Enter"});
  expectScreen("Attachment Details");
  expectScreen("f16.txt");
  press({"Escape"});
  expectGone("Attachment Details");
  expectScreen("16/16");
  press({"q"});
  expectScreen("+ 14 more attachments");
}

}  // namespace
}  // namespace ozmira::e2e
