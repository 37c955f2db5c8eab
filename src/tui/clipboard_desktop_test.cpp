// The clipboard against the real programs on real display servers: xclip
// and xsel on Xvfb, wl-clipboard on sway. Ctrl+V and the clipboard write
// go through the state's own update, as the program runs them.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/process.h"
#include "base/scoped_env_for_tests.h"
#include "base/temp_dir_for_tests.h"
#include "desktop/desktop_servers.h"
#include "term/key.h"
#include "tui/shell/clipboard.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using namespace std::chrono_literals;

// A 1 × 1 PNG image.
constexpr std::string_view kPNG{
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00"
    "\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x00\x05\x00\x01\xff"
    "\x89\x99\x3d\x1d\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    70};

using ScopedEnv = base::ScopedEnvForTests;

// One desktop: the programs that put a type (none: plain text) on its clipboard
// and read the clipboard back, and the writer the client is expected to use.
struct Desktop {
  // SetUp chooses the server by this name, and it also ends the test's name, so it may hold only
  // characters that are valid there.
  std::string name;
  // Expected at the end of the status line after a copy.
  std::string writer;
  // One command line per reading program. Each has to give back exactly the text that was written.
  std::vector<std::vector<std::string>> readBack;
  std::function<std::vector<std::string>(const std::string& type)> copyAs;
};

// Both xclip and xsel read the text back, which shows that a program other than the writer can get
// it too.
Desktop x11() {
  return {"X11",
          "xclip",
          {{"xclip", "-selection", "clipboard", "-o"}, {"xsel", "--clipboard", "--output"}},
          [](const std::string& type) {
            // The selection is named because xclip otherwise uses the primary selection, not the
            // clipboard that Ctrl+V reads.
            std::vector<std::string> argv{"xclip", "-selection", "clipboard"};
            if (!type.empty()) argv.insert(argv.end(), {"-t", type});
            return argv;
          }};
}

Desktop wayland() {
  // Without --no-newline wl-paste adds a newline after text, and the exact comparison would fail.
  return {"Wayland", "wl-copy", {{"wl-paste", "--no-newline"}}, [](const std::string& type) {
            std::vector<std::string> argv{"wl-copy"};
            if (!type.empty()) argv.insert(argv.end(), {"--type", type});
            return argv;
          }};
}

// Runs each test once per desktop, on a display server started for that test. The environment
// variables lead both the helper programs and the client under test to that server, so clipboard
// contents do not carry over between tests.
class RealClipboard : public ::testing::TestWithParam<Desktop> {
 protected:
  void SetUp() override {
    if (GetParam().name == "X11") {
      auto started = testdesktop::XServer::start();
      ASSERT_TRUE(started) << started.error().message();
      display_ = std::make_unique<ScopedEnv>("DISPLAY", (*started)->display());
      // The other display's variable is removed, so that the client cannot choose a desktop of the
      // machine running the tests.
      other_ = std::make_unique<ScopedEnv>("WAYLAND_DISPLAY", std::nullopt);
      // The fixture takes the server over, since it would otherwise be destroyed with the local
      // result at the end of this block.
      x_ = std::move(*started);
    } else {
      auto started = testdesktop::WaylandCompositor::start();
      ASSERT_TRUE(started) << started.error().message();
      display_ = std::make_unique<ScopedEnv>("WAYLAND_DISPLAY", (*started)->socket());
      other_ = std::make_unique<ScopedEnv>("DISPLAY", std::nullopt);
      sway_ = std::move(*started);
    }
    m.cwd = dir_.path();
    m.width = 100;
    m.height = 30;
  }

  // Each call starts a new limit of 20 seconds, so one slow program does not use up the next one's
  // time.
  base::Context limited() const { return base::Context::background().withTimeout(20s); }

  // Puts bytes of a type on the clipboard as another program would.
  void copy(const std::string& type, std::string_view bytes) {
    auto ran = base::runFeeding(limited(), GetParam().copyAs(type), bytes);
    // Two failures are told apart: the program could not be run, or it ran and reported an error.
    ASSERT_TRUE(ran) << ran.error().message();
    ASSERT_TRUE(ran->success()) << ran->text();
  }

  // Ctrl+V, its clipboard read run to its end, and the result handled.
  void pressCtrlV() {
    // Update only returns the read as a command. Running it here, in the test's own thread, and
    // passing its message back to Update stands in for the program's event loop. The function
    // returns void because the ASSERT macros require it.
    term::Cmd read = m.Update(term::makeKey("ctrl+v"));
    ASSERT_EQ(m.status, "Reading system clipboard...");
    ASSERT_EQ(testing_model::labels(read), testing_model::Labels{"clipboard"});
    (void)m.Update(read.run());
  }

  base::TempDirForTests dir_{"ozmira-real-clipboard-"};
  std::unique_ptr<testdesktop::XServer> x_;
  std::unique_ptr<testdesktop::WaylandCompositor> sway_;
  // Declared after the servers, so the old environment is restored before they are stopped.
  std::unique_ptr<ScopedEnv> display_, other_;
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_P(RealClipboard, ACopiedTextReachesTheClipboard) {
  term::Cmd write = copyTextCmd("the latest reply\nin two lines", "latest response");
  (void)m.Update(write.run());
  // The status names the program that did the write, which pins the client's choice for this
  // desktop.
  EXPECT_EQ(m.status, "Copied latest response · " + GetParam().writer);
  for (const auto& argv : GetParam().readBack) {
    base::SpawnOptions options;
    options.argv = argv;
    // Separate capture keeps a program's diagnostics out of the output being compared.
    auto read = base::run(limited(), options, "", base::Capture::Separate);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(read->output, "the latest reply\nin two lines") << argv.front();
  }
}

TEST_P(RealClipboard, CtrlVOfAnImageAttachesItsPNGFile) {
  copy("image/png", kPNG);
  pressCtrlV();
  EXPECT_EQ(m.status, "Pasted 1 clipboard attachment(s)");
  // Asserted, not just expected, because the next line reads element 0.
  ASSERT_EQ(m.attachments.size(), 1u);
  const protocol::Attachment& image = m.attachments[0];
  EXPECT_EQ(image.Category, "image");
  EXPECT_EQ(image.MIMEType, "image/png");
  EXPECT_TRUE(image.Name.starts_with("ozmira-code-clipboard-"));
  EXPECT_EQ(*base::readFile(image.Path), kPNG);
  // The attached file remains after the paste, so the test removes it itself.
  std::filesystem::remove(image.Path);
}

TEST_P(RealClipboard, CtrlVOfCopiedFilesAttachesThem) {
  std::ofstream(dir_.path() + "/notes one.md") << "# notes";
  std::filesystem::create_directory(dir_.path() + "/src");
  // The %20 must come back as a space in the attached path. Lines end in CRLF as the list format
  // has them, and the last one must not produce a third attachment.
  copy("text/uri-list", "file://" + dir_.path() + "/notes%20one.md\r\nfile://" + dir_.path() + "/src\r\n");
  pressCtrlV();
  EXPECT_EQ(m.status, "Pasted 2 clipboard attachment(s)");
  ASSERT_EQ(m.attachments.size(), 2u);
  EXPECT_EQ(m.attachments[0].Path, dir_.path() + "/notes one.md");
  EXPECT_EQ(m.attachments[1].Category, "directory");
}

TEST_P(RealClipboard, CtrlVOfTextPastesTheTextNotAnImage) {
  // xclip's owner answers a request for image/png with this text too.
  copy("", "plain words");
  pressCtrlV();
  // An answer to the image request does not prove there is an image: these words must reach the
  // input and leave no attachment.
  EXPECT_EQ(m.status, "Pasted from system clipboard");
  EXPECT_TRUE(m.attachments.empty());
  EXPECT_EQ(m.input.value(), "plain words");
}

// The generator ends each test's name with X11 or Wayland instead of an index.
INSTANTIATE_TEST_SUITE_P(Desktops, RealClipboard, ::testing::Values(x11(), wayland()),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return info.param.name; });

}  // namespace
}  // namespace ozmira::tui
