/*
 * Runs the clipboard code against small shell scripts that play wl-paste, wl-copy and xclip, so no
 * desktop is needed. The fixture makes a fresh folder and points PATH and TMPDIR into it; each
 * script appends its call to a log, from which the tests learn which attempts ran and in what
 * order. Scripts that sleep exercise the time limits, and one test waits out the real deadline, so
 * a full run takes at least eight seconds. The last two tests check URI parsing and path filtering
 * directly, without a script.
 */
#include "tui/shell/clipboard.h"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/scoped_env_for_tests.h"
#include "base/temp_dir_for_tests.h"

namespace ozmira::tui {
namespace {

using namespace std::chrono_literals;
using Paths = std::vector<std::string>;

constexpr std::string_view kPNGStart = "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR";

using ScopedEnv = base::ScopedEnvForTests;

// The clipboard programs are stand-in scripts in a folder that is the whole
// search path; each notes how it was called in calls.log.
class StandInClipboard : public ::testing::Test {
 protected:
  // PATH and TMPDIR already name these folders by now, as the members are built before SetUp runs;
  // the programs are looked up only later, in the test bodies.
  void SetUp() override {
    std::filesystem::create_directories(bin());
    std::filesystem::create_directories(tmp());
  }

  std::string bin() const { return dir_.path() + "/bin"; }
  std::string tmp() const { return dir_.path() + "/tmp"; }
  std::string file(const std::string& name) const { return dir_.path() + "/" + name; }

  // A program of that name running the shell body, after it noted its call.
  void standIn(const std::string& name, const std::string& body) {
    const std::string script = "#!/bin/sh\nPATH=/usr/bin:/bin\necho \"${0##*/} $*\" >> '" + file("calls.log") +
                               "'\n" + body + "\n";
    // Opening the file truncates it, so a second call with the same name replaces the script in
    // the middle of a test.
    std::ofstream(bin() + "/" + name) << script;
    // Includes the execute bit, without which the script could not be started.
    std::filesystem::permissions(bin() + "/" + name, std::filesystem::perms::owner_all);
  }
  // wl-paste and xclip answering every read attempt by the body.
  void readers(const std::string& wlPaste, const std::string& xclip) {
    standIn("wl-paste", wlPaste);
    standIn("xclip", xclip);
  }
  // One entry per program that really started, oldest first. Without a log file the stream does
  // not open and the list is empty, which is how a test sees that nothing ran.
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    std::ifstream in(file("calls.log"));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // Long enough that tests which are not about time should not meet it.
  base::Context limited() const { return base::Context::background().withTimeout(30s); }

  // Must stay the first member: path_ and tmpdir_ call bin() and tmp() while they are being built,
  // and those read dir_. It is also destroyed last, after both environment settings.
  base::TempDirForTests dir_{"ozmira-clipboard-"};
  ScopedEnv path_{"PATH", bin()};
  ScopedEnv tmpdir_{"TMPDIR", tmp()};
};

TEST_F(StandInClipboard, ReadTriesFilesThenImagesThenTextOnEachProgram) {
  // Each script logs its call before it fails, so a read that finds nothing leaves the whole table
  // of attempts in the log.
  readers("exit 1", "exit 1");
  auto read = readLinuxClipboard(limited());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message(), "clipboard unavailable; install wl-paste or xclip");
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         "wl-paste --no-newline --type text/uri-list",
                         "wl-paste --no-newline --type x-special/gnome-copied-files",
                         "xclip -selection clipboard -t text/uri-list -o",
                         "xclip -selection clipboard -t x-special/gnome-copied-files -o",
                         "wl-paste --no-newline --type image/png",
                         "xclip -selection clipboard -t image/png -o",
                         "wl-paste --no-newline",
                         "xclip -selection clipboard -o",
                     }));
}

TEST_F(StandInClipboard, WithoutProgramsReadAndWriteTellWhy) {
  // The program folder is empty, so each lookup fails. The read answers with its one general
  // message, while the write gives the reason for each program.
  auto read = readLinuxClipboard(limited());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message(), "clipboard unavailable; install wl-paste or xclip");
  auto written = writeSystemClipboard(limited(), "text");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message(),
            "clipboard unavailable: wl-copy: exec: \"wl-copy\": executable file not found in $PATH; "
            "xclip: exec: \"xclip\": executable file not found in $PATH");
}

TEST_F(StandInClipboard, CopiedFilesBecomePaths) {
  // The blank in the name makes the test depend on %20 being decoded.
  std::ofstream(file("a b.txt")) << "a";
  std::ofstream(file("c.txt")) << "c";
  // The file manager's list from xclip: an operation line, then file URIs.
  readers("exit 1", "case \"$*\" in *gnome-copied-files*) printf '%s\\n' copy 'file://" + file("a%20b.txt") +
                        "' 'file://" + file("c.txt") + "' ;; *) exit 1 ;; esac");
  auto read = readLinuxClipboard(limited());
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->Paths, (Paths{file("a b.txt"), file("c.txt")}));
  EXPECT_EQ(read->Text, "");
  // The accepted answer comes from the fourth row of the table; the three attempts before it exit
  // with status 1.
  EXPECT_EQ(calls().size(), 4u);  // nothing after the list that was taken
}

TEST_F(StandInClipboard, FilesThatAreGoneLeaveTheTurnToTheText) {
  // The URI list parses but names nothing on disk. The request for x-special/gnome-copied-files
  // matches neither special pattern and prints "words", which holds no file URI, so it passes the
  // turn as well.
  readers("case \"$*\" in *uri-list*) echo file:///nowhere/at/all ;; *image*) exit 1 ;; *) printf 'words' ;; esac",
          "exit 1");
  auto read = readLinuxClipboard(limited());
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_TRUE(read->Paths.empty());
  EXPECT_EQ(read->Text, "words");
}

TEST_F(StandInClipboard, AnImageIsSavedToATemporaryPNGFile) {
  std::ofstream(file("shot.png"), std::ios::binary) << kPNGStart;
  readers("case \"$*\" in *image/png*) cat '" + file("shot.png") + "' ;; *) exit 1 ;; esac", "exit 1");
  auto read = readLinuxClipboard(limited());
  ASSERT_TRUE(read) << read.error().message();
  ASSERT_EQ(read->Paths.size(), 1u);
  const std::string& saved = read->Paths[0];
  EXPECT_EQ(std::filesystem::path(saved).parent_path(), tmp());
  EXPECT_TRUE(std::filesystem::path(saved).filename().string().starts_with("ozmira-code-clipboard-"));
  EXPECT_TRUE(saved.ends_with(".png"));
  EXPECT_EQ(*base::readFile(saved), kPNGStart);
  struct stat info{};
  ASSERT_EQ(::stat(saved.c_str(), &info), 0);
  // mkstemps creates the file for its owner only, and saving must not widen that, as a copied
  // image may be private.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(StandInClipboard, AnImageAnswerThatIsNoPNGIsText) {
  // An X11 owner asked for image/png answers with its text.
  readers("exit 1", "printf 'not an image'");
  auto read = readLinuxClipboard(limited());
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_TRUE(read->Paths.empty());
  EXPECT_EQ(read->Text, "not an image");
  // The signature is checked before a temporary file is made, so nothing is left behind.
  EXPECT_TRUE(std::filesystem::is_empty(tmp()));
}

TEST_F(StandInClipboard, TextIsTakenAsPrinted) {
  // The pattern matches only when --no-newline is the sole argument, which is the plain text
  // attempt; requests with a type exit with status 1.
  readers("case \"$*\" in '--no-newline') printf '  two\\nlines\\n' ;; *) exit 1 ;; esac", "exit 1");
  auto read = readLinuxClipboard(limited());
  ASSERT_TRUE(read) << read.error().message();
  // The leading blanks and the last line break survive, unlike in paths, which are trimmed.
  EXPECT_EQ(read->Text, "  two\nlines\n");
}

TEST_F(StandInClipboard, AnImageThatCannotBeSavedEndsTheRead) {
  std::ofstream(file("shot.png"), std::ios::binary) << kPNGStart;
  // Text is on offer to every other request, so a read that went on after the failed save would
  // succeed and fail the test.
  readers("case \"$*\" in *image/png*) cat '" + file("shot.png") + "' ;; *) printf text ;; esac", "exit 1");
  // Takes the place of the fixture's TMPDIR until the test ends; the folder does not exist, so
  // mkstemps fails.
  ScopedEnv missing("TMPDIR", file("missing"));
  auto read = readLinuxClipboard(limited());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message(), "create clipboard image: open " + file("missing") +
                                        "/ozmira-code-clipboard-*.png: No such file or directory");
  EXPECT_EQ(calls().back(), "wl-paste --no-newline --type image/png");
}

TEST_F(StandInClipboard, TheDeadlineKillsAHangingReaderAndEndsTheRead) {
  // exec turns the shell itself into sleep, so killing the started process leaves no sleeping
  // child. xclip would answer at once, so a second line in the log would mean a program was
  // started after the deadline.
  readers("exec sleep 60", "printf text");
  const auto started = std::chrono::steady_clock::now();
  auto read = readLinuxClipboard(base::Context::background().withTimeout(300ms));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message(), "clipboard unavailable; install wl-paste or xclip");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_EQ(calls().size(), 1u);  // every later attempt fails at once
}

TEST_F(StandInClipboard, WriteOffersTheTextToWlCopyThenXclip) {
  standIn("wl-copy", "cat > '" + file("wl-copy.in") + "'");
  standIn("xclip", "cat > '" + file("xclip.in") + "'");
  auto written = writeSystemClipboard(limited(), "copied\ntext");
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_EQ(*written, "wl-copy");
  EXPECT_EQ(*base::readFile(file("wl-copy.in")), "copied\ntext");
  // xclip is installed as well and must not appear once wl-copy has taken the text.
  EXPECT_EQ(calls(), (std::vector<std::string>{"wl-copy "}));

  // Replaces the script from the first half. The log keeps growing, so only its last line is
  // compared below.
  standIn("wl-copy", "exit 1");
  written = writeSystemClipboard(limited(), "second");
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_EQ(*written, "xclip");
  EXPECT_EQ(*base::readFile(file("xclip.in")), "second");
  EXPECT_EQ(calls().back(), "xclip -selection clipboard");
}

TEST_F(StandInClipboard, WriteFailuresNameEachProgram) {
  standIn("wl-copy", "exit 1");
  // The shell kills itself, so it ends by a signal and has no exit status; the message has to tell
  // the two apart.
  standIn("xclip", "kill -9 $$");
  auto written = writeSystemClipboard(limited(), "text");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message(), "clipboard unavailable: wl-copy: exit status 1; xclip: signal: killed");
}

TEST_F(StandInClipboard, AnEmptyTextRunsNoProgram) {
  // This writer would succeed, so the refusal can only come from the check on the text.
  standIn("wl-copy", "exit 0");
  auto written = writeSystemClipboard(limited(), "");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message(), "copy text is empty");
  EXPECT_TRUE(calls().empty());
}

TEST_F(StandInClipboard, AWriterThatLeavesAClipboardOwnerRunningIsDoneWhenItExits) {
  // wl-copy and xclip fork a child that serves the clipboard, holding
  // whatever streams it was given.
  standIn("wl-copy", "cat > /dev/null; sleep 60 & echo $! > '" + file("owner.pid") + "'");
  const auto started = std::chrono::steady_clock::now();
  auto written = writeSystemClipboard(limited(), "text");
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  std::ifstream in(file("owner.pid"));
  pid_t owner = 0;
  ASSERT_TRUE(in >> owner);
  // Signal 0 delivers nothing and only tests that the process exists; the SIGKILL after it keeps
  // the sleeper from outliving the test.
  EXPECT_EQ(::kill(owner, 0), 0);  // still serving
  ::kill(owner, SIGKILL);
}

TEST_F(StandInClipboard, TheDeadlineKillsAHangingWriter) {
  standIn("wl-copy", "exec sleep 60");
  // Would succeed if it were started, so its failure in the message comes from the deadline that
  // wl-copy used up.
  standIn("xclip", "cat > /dev/null");
  auto written = writeSystemClipboard(base::Context::background().withTimeout(300ms), "text");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message(),
            "clipboard unavailable: wl-copy: context deadline exceeded; xclip: context deadline exceeded");
  EXPECT_EQ(calls().size(), 1u);
}

// The commands take kClipboardDeadline themselves: a hanging program is
// killed after 8 seconds.
TEST_F(StandInClipboard, CommandsGiveUpAfterEightSeconds) {
  readers("exec sleep 60", "exec sleep 60");
  standIn("wl-copy", "exec sleep 60");
  term::Cmd read = clipboardCmd();
  term::Cmd write = copyTextCmd("text", "latest response");
  EXPECT_EQ(read.label(), "clipboard");
  EXPECT_EQ(write.label(), "copyText");
  const auto started = std::chrono::steady_clock::now();
  std::optional<term::Msg> writeMsg;
  // The two commands wait side by side, so the test takes about eight seconds and not sixteen.
  // writeMsg is read only after the join.
  std::thread writer([&] { writeMsg = write.run(); });
  const term::Msg readMsg = read.run();
  writer.join();
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, 8s);
  // Stays below sixteen seconds, so two attempts that each took a full deadline would be noticed.
  EXPECT_LT(took, 15s);
  const auto* readResult = std::any_cast<clipboardResultMsg>(&readMsg);
  ASSERT_NE(readResult, nullptr);
  ASSERT_TRUE(readResult->err);
  const auto* writeResult = std::any_cast<clipboardWriteResultMsg>(&*writeMsg);
  ASSERT_NE(writeResult, nullptr);
  EXPECT_EQ(writeResult->label, "latest response");
  EXPECT_EQ(writeResult->backend, "");
  ASSERT_TRUE(writeResult->err);
  EXPECT_EQ(writeResult->err->message(),
            "clipboard unavailable: wl-copy: context deadline exceeded; xclip: context deadline exceeded");
}

TEST(ParseClipboardURIList, LocalPathsOfFileURIs) {
  struct Case {
    std::string listed;
    Paths want;
  };
  // "50%2525" must be decoded once, to "50%25", and not again to "50%". The row that wants nothing
  // mixes four rejections: another scheme, no scheme, a bad escape and a missing path.
  const Case cases[] = {
      {"file:///a\r\nfile:///b%20c\n", {"/a", "/b c"}},
      {"copy\nfile:///x\n", {"/x"}},
      {"cut\nfile:///x", {"/x"}},
      {"# a comment\n  file:///x  \n\n", {"/x"}},
      {"file:///50%2525", {"/50%25"}},
      {"file://localhost/x", {"/x"}},
      {"file://box/share/x", {"//box/share/x"}},
      {"http://example.invalid/x\n/plain\nfile:///bad%zz\nfile://box", {}},
      {"file:///x\nfile:///x", {"/x", "/x"}},
  };
  // The input is printed on a mismatch, which tells the rows apart.
  for (const Case& c : cases) EXPECT_EQ(parseClipboardURIList(c.listed), c.want) << c.listed;
}

TEST(NormalizeClipboardPaths, ExistingDistinctAbsoluteAtMostSixteen) {
  base::TempDirForTests dir("ozmira-clipboard-paths-");
  Paths twenty;
  for (int i = 0; i < 20; ++i) {
    const std::string name = dir.path() + "/f" + std::to_string(i);
    std::ofstream(name) << i;
    twenty.push_back(name);
  }
  // The limit keeps the first ones in list order, f0 to f15.
  const Paths sixteen(twenty.begin(), twenty.begin() + 16);
  EXPECT_EQ(normalizeClipboardPaths(twenty), sixteen);

  const std::string f0 = twenty[0];
  std::filesystem::create_directory(dir.path() + "/folder");
  // Quoted, padded with blanks and with a doubled leading slash, f0 comes out once. The folder
  // loses its "/./" and its last slash; the empty entry, the missing file and the device are
  // dropped.
  EXPECT_EQ(normalizeClipboardPaths({"\"" + f0 + "\"", "  " + f0 + "  ", "", dir.path() + "/missing",
                                     dir.path() + "/./folder/", "/" + f0, "/dev/null"}),
            (Paths{f0, dir.path() + "/folder"}));
}

}  // namespace
}  // namespace ozmira::tui
