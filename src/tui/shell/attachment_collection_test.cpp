/*
 * Checks how text becomes attachments, from one candidate up to the model's list, against real
 * files in a temporary directory. SetUp makes the files, a fifo and a bound socket and points the
 * model's cwd there; the tests then call the resolving functions directly or add through the model
 * and read m.attachments.
 */
#include "tui/shell/attachment_collection.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "base/temp_dir_for_tests.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using Paths = std::vector<std::string>;

// A working directory holding a.txt, "b c.md", "50%25.txt", sub/ and
// sub/inner.go; a fifo "pipe" and a socket "sock".
class AttachmentCollection : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.txt", "b c.md", "50%25.txt", "sub/inner.go", "it's.txt"}) touch(name);
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string sock = path("sock");
    // A socket path has to fit the small fixed array in sockaddr_un, which is also why the
    // directory is made under a short parent. The strict comparison leaves room for the closing
    // zero, which the zeroed struct supplies.
    ASSERT_LT(sock.size(), sizeof address.sun_path);
    sock.copy(address.sun_path, sock.size());
    // Binding creates the socket's entry in the file system, so "sock" exists and is refused for
    // its type, not for being missing.
    ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    m.cwd = cwd();
  }
  void TearDown() override { ::close(socket_); }

  std::string cwd() const { return dir_.path(); }
  std::string path(const std::string& name) const { return cwd() + "/" + name; }
  void touch(const std::string& name) {
    // Makes the parent first, so "sub/inner.go" also creates the directory "sub" that other cases
    // name.
    std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
    std::ofstream(path(name)) << "content of " << name << "\n";
  }
  Paths attachedPaths() const {
    Paths out;
    for (const auto& a : m.attachments) out.push_back(a.Path);
    return out;
  }

  base::TempDirForTests dir_{"ozmira-attach-", base::TempDirForTests::kShortParent};
  // TearDown runs even when SetUp stops early; closing -1 then just fails.
  int socket_ = -1;
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(AttachmentCollection, ResolvesOneCandidate) {
  struct Case {
    std::string candidate;
    std::optional<std::string> want;  // a name under the working directory
  };
  const Case cases[] = {
      {"a.txt", "a.txt"},
      {"  a.txt  ", "a.txt"},
      {"'b c.md'", "b c.md"},
      {"\"b c.md\"", "b c.md"},
      {"b\\ c.md", "b c.md"},
      {"sub", "sub"},
      {"sub/../a.txt", "a.txt"},
      {"./sub/inner.go", "sub/inner.go"},
      {"'a.txt\"", std::nullopt},  // the quotes must match
      {"missing.txt", std::nullopt},
      {"~/a.txt", std::nullopt},  // "~" is a name like any other
      {"pipe", std::nullopt},
      {"sock", std::nullopt},
      {"", std::nullopt},
      {"''", std::nullopt},
      {"file://", std::nullopt},
      {"file:///bad%zz", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = resolveAttachmentPath(c.candidate, cwd());
    // The expected names are relative, so they are joined to the working directory before they are
    // compared with the absolute result.
    EXPECT_EQ(got, c.want ? std::optional(path(*c.want)) : std::nullopt) << c.candidate;
  }
  // An absolute candidate ignores the working directory it is given.
  EXPECT_EQ(resolveAttachmentPath(path("a.txt"), "/elsewhere"), path("a.txt"));
  EXPECT_EQ(resolveAttachmentPath("file://" + path("b%20c.md"), "/"), path("b c.md"));
  // The URI is decoded once: "%2525" names the file called "50%25.txt".
  EXPECT_EQ(resolveAttachmentPath("file://" + path("50%2525.txt"), "/"), path("50%25.txt"));
}

TEST_F(AttachmentCollection, TextNamesPathsByLineOrByShellWords) {
  struct Case {
    std::string text;
    std::optional<Paths> want;
  };
  // The first case also shows that a carriage return and a blank line do not get into the paths.
  // "a.txt\nmissing.txt" fails both ways, as the shell split yields the same two words.
  const Case cases[] = {
      {"a.txt\nsub/inner.go\r\n\n'b c.md'\n", Paths{path("a.txt"), path("sub/inner.go"), path("b c.md")}},
      // One line of two paths fails as a path, and succeeds as shell words.
      {"a.txt sub/inner.go", Paths{path("a.txt"), path("sub/inner.go")}},
      {"'" + path("b c.md") + "'", Paths{path("b c.md")}},
      {"a.txt\nmissing.txt", std::nullopt},
      {"please read a.txt", std::nullopt},
      {"it's.txt a.txt", std::nullopt},  // the open quote fails the split
      {"   ", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(attachmentPathsFromText(c.text, cwd()), c.want) << c.text;
}

TEST_F(AttachmentCollection, MoreThanSixteenCandidatesAreNoList) {
  // One name repeated is enough: the limit counts candidates, not different files, and repeats are
  // dropped only when paths are added to the model.
  Paths seventeen(17, "a.txt");
  EXPECT_EQ(resolveAttachmentCandidates(seventeen, cwd()), std::nullopt);
  seventeen.pop_back();
  EXPECT_EQ(resolveAttachmentCandidates(seventeen, cwd())->size(), 16u);
  EXPECT_EQ(resolveAttachmentCandidates({}, cwd()), std::nullopt);
}

TEST_F(AttachmentCollection, AddsInspectedPathsOnceEach) {
  const attachmentsAdded added = addAttachmentText(m, "a.txt sub");
  EXPECT_EQ(added.count, 2);
  EXPECT_FALSE(added.err);
  EXPECT_EQ(attachedPaths(), (Paths{path("a.txt"), path("sub")}));
  EXPECT_EQ(m.attachments[0].Category, "text");
  EXPECT_EQ(m.attachments[1].Kind, "directory");

  const attachmentsAdded again = addAttachmentText(m, "a.txt");
  EXPECT_EQ(again.count, 0);
  EXPECT_FALSE(again.err);
  EXPECT_EQ(attachedPaths().size(), 2u);

  // A path that cannot be inspected is skipped without a word.
  const attachmentsAdded listed = addAttachmentPaths(m, {path("gone"), path("b c.md")});
  EXPECT_EQ(listed.count, 1);
  EXPECT_FALSE(listed.err);
}

TEST_F(AttachmentCollection, TextThatNamesNoPathChangesNothing) {
  const attachmentsAdded added = addAttachmentText(m, "just some prose");
  EXPECT_EQ(added.count, 0);
  EXPECT_FALSE(added.err);
  EXPECT_TRUE(m.attachments.empty());
}

TEST_F(AttachmentCollection, TheSixteenthIsTheLast) {
  for (int i = 0; i < 15; ++i) touch("f" + std::to_string(i) + ".txt");
  // Fifteen separate calls leave one free place, and the count of 1 from each shows that none was
  // skipped.
  for (int i = 0; i < 15; ++i) ASSERT_EQ(addAttachmentText(m, "f" + std::to_string(i) + ".txt").count, 1);
  // Three names are within the limit for one text, so all resolve. a.txt takes the sixteenth place
  // and "b c.md" then meets the limit, which gives a count of 1 together with an error.
  const attachmentsAdded added = addAttachmentText(m, "a.txt\nb c.md\nsub");
  EXPECT_EQ(added.count, 1);
  ASSERT_TRUE(added.err);
  EXPECT_EQ(added.err->message(), "attachment limit reached · 16 files");
  EXPECT_EQ(m.attachments.size(), 16u);
  EXPECT_EQ(m.attachments.back().Path, path("a.txt"));
  // A path already held is no new attachment, so it is no error either.
  EXPECT_FALSE(addAttachmentText(m, "a.txt").err);
}

}  // namespace
}  // namespace ozmira::tui
