/*
 * Checks inspection against a real temporary folder, so links, permissions, FIFOs and sockets
 * behave as the kernel makes them. The fixture fills the folder before a test starts and loads a
 * MIME table with built-in types alone. The largest test walks a list of rows, each giving a path
 * and either the record or the exact error text it must produce; the smaller ones cover relative
 * paths, the root, system tables and sniffing. Two scope guards change state of the whole process,
 * the effective user and the working directory, and put it back when their scope ends.
 */
#include "attachmentmeta/inspect.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <optional>

#include "attachmentmeta/detect_mime.h"
#include "base/temp_dir_for_tests.h"

namespace ozmira::attachmentmeta {
namespace {

using namespace std::literals;

// The sv suffix keeps the zero bytes: made from a plain char pointer, the view would end after the
// eight signature bytes.
constexpr std::string_view kPNG = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0"sv;
// The sniffer would call these bytes application/x-gzip. The row expects application/gzip, the
// built-in answer for ".gz", and so shows that the extension wins over the content.
constexpr std::string_view kGzip = "\x1f\x8b\x08\0\0\0\0\0\0\x03\x03\0\0\0\0\0\0\0\0\0"sv;
// The literal is split after \x7f because a hex escape takes in all hex digits that follow, and
// the E would become part of it. No signature of the sniffer matches, and bytes such as 0x02 and
// 0x00 make it answer application/octet-stream.
constexpr std::string_view kBinary = "\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0>\0"sv;
// Begins with "%PDF-", which the sniffer looks for at offset 0, so a file without an extension can
// still be typed as PDF.
constexpr std::string_view kPDF = "%PDF-1.4\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n";

// The parts of a record that follow from its category alone; the rest differs from row to row.
struct Expected {
  std::string_view kind;
  std::string_view hint;
  std::vector<std::string> tools;
};

// What each category promises the agent, as sent on the wire.
const std::map<std::string, Expected, std::less<>> kByCategory = {
    {"directory",
     {"directory",
      "Inspect the directory safely with bounded listings before reading individual files; do not recurse "
      "through large or generated trees blindly.",
      {"terminal", "read_file"}}},
    {"pdf",
     {"file", "Analyze visually when layout matters; use PDF extraction or OCR for searchable text and tables.",
      {"multimodal_analyze", "pdf_to_markdown", "ocr_pdf"}}},
    {"image",
     {"image",
      "Use multimodal analysis for visual content; preserve dimensions and transparency when editing or "
      "converting.",
      {"multimodal_analyze", "converter_info", "convert_image"}}},
    {"archive",
     {"file",
      "List archive entries before extraction, reject unsafe paths, and extract only into a temporary or "
      "explicitly chosen directory.",
      {"terminal"}}},
    {"code",
     {"file", "Read with repository-aware file tools, respect encoding, and inspect related code before editing.",
      {"read_file", "terminal"}}},
    {"text",
     {"file", "Read with repository-aware file tools, respect encoding, and inspect related code before editing.",
      {"read_file", "terminal"}}},
    {"spreadsheet",
     {"file",
      "Preserve sheets, formulas, and cell structure; use document conversion or structured parsing instead of "
      "flattening blindly.",
      {"read_file", "converter_info", "convert_document"}}},
    {"binary",
     {"file",
      "Identify the format and inspect metadata before choosing a parser; do not print or embed the full binary "
      "payload.",
      {"terminal", "multimodal_analyze"}}},
};

// Builds the record a row expects from its category and the values given. A category that is not
// in kByCategory makes at() throw, so a misspelt one fails the test instead of being compared as
// empty text.
protocol::Attachment record(std::string_view category, std::string path, std::string name, std::string mime,
                  int64_t size) {
  // The map can be searched by string_view through find, but at() takes the key type itself, hence
  // the temporary string.
  const Expected& expected = kByCategory.at(std::string(category));
  return protocol::Attachment{
      .Kind = std::string(expected.kind),
      .Category = std::string(category),
      .Path = std::move(path),
      .Name = std::move(name),
      .MIMEType = std::move(mime),
      .SizeBytes = size,
      .IsDirectory = category == "directory",
      .HandlingHint = std::string(expected.hint),
      .PreferredTools = expected.tools,
  };
}

// The size of a directory depends on the file system, so rows read it at run time. EXPECT is used
// because the ASSERT macros return without a value, which a function returning a number does not
// allow.
int64_t sizeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_size;
}

// It is bind that creates the socket file, and the file stays after the descriptor is closed, so
// the path can be inspected with nothing listening on it.
void makeSocket(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, because the copy below takes one byte more than size() for the terminating NUL.
  // With the 108 bytes Linux gives sun_path, 107 characters is the longest path that passes.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ::close(fd);
}

// Runs the rest of a scope without the power to read what permissions
// forbid: as root, the effective user becomes "nobody" until the scope ends.
class WithoutPrivilege {
 public:
  // An ordinary user is already bound by permission bits, so nothing changes for one and dropped_
  // stays false, which tells the destructor to leave the user alone.
  WithoutPrivilege() : dropped_(::geteuid() == 0) {
    if (dropped_) {
      EXPECT_EQ(::seteuid(65534), 0) << std::strerror(errno);
    }
  }
  ~WithoutPrivilege() {
    if (dropped_) {
      // Root can be taken back because seteuid changed the effective user alone; the saved user id
      // is still 0.
      EXPECT_EQ(::seteuid(0), 0) << std::strerror(errno);
    }
  }

 private:
  bool dropped_;
};

// One folder holding one of every kind of thing a user may attach.
class InspectFixture : public testing::Test {
 protected:
  // A failed ASSERT in here also keeps the test body from running, so tests can rely on the whole
  // folder being there.
  void SetUp() override {
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // reachable by the unprivileged rows
    // Rows repeat the sizes of these contents as plain numbers, so a changed text needs a changed
    // row: "hello\n" is 6 bytes and "a,b\n1,2\n" is 8.
    dir.write("notes.txt", "hello\n");
    dir.write("main.ts", "const answer: number = 42;\n");
    dir.write("data.csv", "a,b\n1,2\n");
    dir.write("photo.png", kPNG);
    // The content has no PDF signature and would sniff as plain text, so application/pdf can come
    // only from the extension, once it is lower-cased.
    dir.write("REPORT.PDF", "not really a pdf");
    dir.write("scan", kPDF);
    dir.write("backup.tar.gz", kGzip);
    dir.write("program", kBinary);
    dir.write("README", "plain words without an extension\n");
    dir.write("empty", "");
    dir.write("my notes.md", "# spaced\n");
    dir.write("line\nbreak.py", "print('hi')\n");
    // The byte 0xff never occurs in valid UTF-8, so this name shows that names pass through as raw
    // bytes.
    dir.write("bad\xff.rs", "fn main() {}\n");
    ASSERT_EQ(::mkdir((dir / "src").c_str(), 0755), 0);
    dir.write("src/lib.go", "package lib\n");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    makeSocket(dir / "sock");
    // Relative link targets are resolved from the folder that holds the link, so these work
    // whatever the working directory is.
    ASSERT_EQ(::symlink("src", (dir / "link-to-dir").c_str()), 0);
    ASSERT_EQ(::symlink("notes.txt", (dir / "alias").c_str()), 0);
    ASSERT_EQ(::symlink("pipe", (dir / "link-to-pipe").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
    // The link names itself, so following it ends in ELOOP, "Too many levels of symbolic links".
    ASSERT_EQ(::symlink("loop", (dir / "loop").c_str()), 0);
    dir.write("locked", "private words\n");
    // Mode 0 stops the content from being read but not the status, so the row still expects the
    // size, 14 bytes.
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0), 0);
    dir.write("locked.png", kPNG);
    ASSERT_EQ(::chmod((dir / "locked.png").c_str(), 0), 0);
    ASSERT_EQ(::mkdir((dir / "sealed").c_str(), 0755), 0);
    dir.write("sealed/inner.txt", "inside\n");
    // Sealed after its file is written, since an ordinary user could not create one in it
    // afterwards. Without search permission on the folder even stat on the inner file fails,
    // unlike for the locked files.
    ASSERT_EQ(::chmod((dir / "sealed").c_str(), 0), 0);
  }

  // Under the short parent, so the socket's path fits.
  base::TempDirForTests dir{"ozmira-attach-", base::TempDirForTests::kShortParent};
  // Built-in types only, so no row depends on the machine's tables.
  const MimeTable table = MimeTable::load(dir / "no-globs2", dir / "no-mime.types");
};

TEST_F(InspectFixture, EveryKindOfPath) {
  const std::string d = dir.path();
  // When want is set the call must succeed and error is not looked at; when it is empty the call
  // must fail with exactly the text in error. Rows marked unprivileged depend on permission bits,
  // which root would bypass.
  struct Row {
    std::string label;
    std::string path;
    std::optional<protocol::Attachment> want;
    std::string error;
    bool unprivileged = false;
  };
  // A text type with a charset is the sniffer's answer, one without comes from the extension
  // table: notes.txt gives "text/plain", README gives "text/plain; charset=utf-8". The built-in
  // table has no ".go", ".py" or ".rs", yet those rows are code, so the category rests on the name
  // too. The sniffer alone would call zero bytes text, but the empty file is expected as
  // application/octet-stream. The s suffix on the NUL row keeps the characters after the zero
  // byte.
  const Row rows[] = {
      {"text", d + "/notes.txt", record("text", d + "/notes.txt", "notes.txt", "text/plain", 6), ""},
      {"typescript is code, not video", d + "/main.ts",
       record("code", d + "/main.ts", "main.ts", "text/x-typescript", 27), ""},
      {"csv", d + "/data.csv", record("spreadsheet", d + "/data.csv", "data.csv", "text/csv", 8), ""},
      {"image", d + "/photo.png", record("image", d + "/photo.png", "photo.png", "image/png", kPNG.size()), ""},
      {"pdf by its capital extension, whatever it holds", d + "/REPORT.PDF",
       record("pdf", d + "/REPORT.PDF", "REPORT.PDF", "application/pdf", 16), ""},
      {"pdf by its content", d + "/scan", record("pdf", d + "/scan", "scan", "application/pdf", kPDF.size()), ""},
      {"archive with a double ending", d + "/backup.tar.gz",
       record("archive", d + "/backup.tar.gz", "backup.tar.gz", "application/gzip", kGzip.size()), ""},
      {"binary", d + "/program",
       record("binary", d + "/program", "program", "application/octet-stream", kBinary.size()), ""},
      {"text without extension", d + "/README",
       record("text", d + "/README", "README", "text/plain; charset=utf-8", 33), ""},
      {"empty file", d + "/empty", record("binary", d + "/empty", "empty", "application/octet-stream", 0), ""},
      {"directory", d + "/src", record("directory", d + "/src", "src", "inode/directory", sizeOf(d + "/src")), ""},
      {"unclean absolute path", d + "//src/./../src/lib.go/",
       record("code", d + "/src/lib.go", "lib.go", "text/plain; charset=utf-8", 12), ""},
      {"name with a space", d + "/my notes.md",
       record("text", d + "/my notes.md", "my notes.md", "text/markdown", 9), ""},
      {"name with a newline", d + "/line\nbreak.py",
       record("code", d + "/line\nbreak.py", "line\nbreak.py", "text/plain; charset=utf-8", 12), ""},
      {"name with invalid UTF-8", d + "/bad\xff.rs",
       record("code", d + "/bad\xff.rs", "bad\xff.rs", "text/plain; charset=utf-8", 13), ""},
      {"symlink to a directory keeps its own path", d + "/link-to-dir",
       record("directory", d + "/link-to-dir", "link-to-dir", "inode/directory", sizeOf(d + "/src")), ""},
      {"symlink to a file is typed by its own name and the file's bytes", d + "/alias",
       record("text", d + "/alias", "alias", "text/plain; charset=utf-8", 6), ""},
      {"fifo", d + "/pipe", std::nullopt, "attachment is not a regular file or directory: " + d + "/pipe"},
      {"symlink to a fifo", d + "/link-to-pipe", std::nullopt,
       "attachment is not a regular file or directory: " + d + "/link-to-pipe"},
      {"socket", d + "/sock", std::nullopt, "attachment is not a regular file or directory: " + d + "/sock"},
      {"device", "/dev/null", std::nullopt, "attachment is not a regular file or directory: /dev/null"},
      {"dangling symlink", d + "/dangling", std::nullopt,
       "read attachment \"" + d + "/dangling\": No such file or directory"},
      {"symlink loop", d + "/loop", std::nullopt,
       "read attachment \"" + d + "/loop\": Too many levels of symbolic links"},
      {"missing path", d + "/missing.txt", std::nullopt,
       "read attachment \"" + d + "/missing.txt\": No such file or directory"},
      {"missing path with a newline and invalid UTF-8", d + "/gone\n\xff", std::nullopt,
       "read attachment \"" + d + "/gone\\n\\xff\": No such file or directory"},
      {"path through a file", d + "/notes.txt/child", std::nullopt,
       "read attachment \"" + d + "/notes.txt/child\": Not a directory"},
      {"path with a NUL byte", d + "/notes.txt\0.png"s, std::nullopt,
       "read attachment \"" + d + "/notes.txt\\x00.png\": Invalid argument"},
      {"unreadable file is typed by name alone", d + "/locked",
       record("binary", d + "/locked", "locked", "application/octet-stream", 14), "", true},
      {"unreadable file with a known extension", d + "/locked.png",
       record("image", d + "/locked.png", "locked.png", "image/png", kPNG.size()), "", true},
      {"unreadable folder", d + "/sealed/inner.txt", std::nullopt,
       "read attachment \"" + d + "/sealed/inner.txt\": Permission denied", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    base::Result<protocol::Attachment> got;
    if (row.unprivileged) {
      // The guard lives for this one call, so the original user is back before the checks and the
      // next row.
      WithoutPrivilege unprivileged;
      got = Inspect(row.path, table);
    } else {
      got = Inspect(row.path, table);
    }
    if (row.want) {
      // ASSERT ends the whole test at this row, because a failed result has no record to compare;
      // a mere mismatch below lets the later rows run.
      ASSERT_TRUE(got.has_value()) << got.error().message();
      EXPECT_EQ(*got, *row.want);
    } else {
      ASSERT_FALSE(got.has_value()) << got->Path;
      EXPECT_EQ(got.error().message(), row.error);
    }
  }
}

TEST_F(InspectFixture, MissingPathIsReportedAsNotExisting) {
  auto got = Inspect(dir / "missing.txt", table);
  ASSERT_FALSE(got.has_value());
  // Shows that the kind of the error survives the wrapping in Inspect, so a caller need not search
  // the message text.
  EXPECT_TRUE(got.error().is(base::ErrorKind::NotExist));
}

// Changes the working directory for the rest of a scope.
class InDirectory {
 public:
  // The old directory is saved before the body changes it. The saved path is absolute, so going
  // back works even from a directory that has been removed.
  explicit InDirectory(const std::string& path) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~InDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST_F(InspectFixture, RelativePathsResolveAgainstTheWorkingDirectory) {
  InDirectory inFixture(dir.path());
  // Going through "src/.." tests joining and cleaning at once: the record must hold the plain path
  // of notes.txt.
  auto got = Inspect("src/../notes.txt", table);
  ASSERT_TRUE(got.has_value()) << got.error().message();
  EXPECT_EQ(got->Path, dir / "notes.txt");
  EXPECT_EQ(got->Name, "notes.txt");

  got = Inspect("", table);  // the working directory itself
  ASSERT_TRUE(got.has_value()) << got.error().message();
  EXPECT_EQ(got->Path, dir.path());
  EXPECT_EQ(got->Category, "directory");

  got = Inspect("missing\tname", table);
  ASSERT_FALSE(got.has_value());
  // Once resolved, a path is reported in its absolute form, with the tab escaped as a backslash
  // and a t.
  EXPECT_EQ(got.error().message(), "read attachment \"" + dir.path() + "/missing\\tname\": No such file or directory");
}

TEST_F(InspectFixture, ARemovedWorkingDirectoryCannotResolveRelativePaths) {
  ASSERT_EQ(::mkdir((dir / "gone").c_str(), 0755), 0);
  // The order matters: the directory is entered while it exists and then removed from under the
  // process, after which asking for the working directory fails.
  InDirectory inGone(dir / "gone");
  ASSERT_EQ(::rmdir((dir / "gone").c_str()), 0);
  auto got = Inspect("notes\n.txt", table);
  ASSERT_FALSE(got.has_value());
  // Resolving fails before any status is read, so the message starts with "resolve" and quotes the
  // path as it was given, there being no absolute form.
  EXPECT_EQ(got.error().message(), "resolve attachment \"notes\\n.txt\": getwd: No such file or directory");
  // An absolute path needs no working directory.
  EXPECT_TRUE(Inspect(dir / "notes.txt", table).has_value());
}

TEST_F(InspectFixture, TheRootDirectory) {
  auto got = Inspect("/", table);
  ASSERT_TRUE(got.has_value()) << got.error().message();
  EXPECT_EQ(got->Path, "/");
  // The root has no last element, so its name is the path itself.
  EXPECT_EQ(got->Name, "/");
  EXPECT_EQ(got->Kind, "directory");
}

TEST_F(InspectFixture, UsesTheSystemTableByDefault) {
  auto got = Inspect(dir / "main.ts");
  ASSERT_TRUE(got.has_value()) << got.error().message();
  // Holds on any machine, because the built-in entry for ".ts" wins over whatever the system files
  // say.
  EXPECT_EQ(got->MIMEType, "text/x-typescript");
  EXPECT_EQ(got->Category, "code");
}

TEST_F(InspectFixture, SystemTablesAnswerExtensionsTheBuiltInTableLacks) {
  // Here ".rs" is answered by the glob file and ".go" by mime.types, while the glob for ".ts"
  // loses to the built-in entry. With the fixture's own table the first two would be left to the
  // sniffer.
  MimeTable withSystem = MimeTable::load(dir.write("globs2", "50:text/rust:*.rs\n50:video/mp2t:*.ts\n"),
                                         dir.write("mime.types", "text/x-go go\n"));
  dir.write("tool.go", "package main\n");
  auto rust = Inspect(dir / "bad\xff.rs", withSystem);
  auto go = Inspect(dir / "tool.go", withSystem);
  auto ts = Inspect(dir / "main.ts", withSystem);
  ASSERT_TRUE(rust && go && ts);
  EXPECT_EQ(rust->MIMEType, "text/rust");
  EXPECT_EQ(go->MIMEType, "text/x-go");
  EXPECT_EQ(ts->MIMEType, "text/x-typescript");
  EXPECT_EQ(ts->Category, "code");
}

// Between the status check and the open a file can be swapped for a FIFO
// with no writer; sniffing must give up at once rather than wait.
TEST_F(InspectFixture, SniffingAFifoDoesNotBlock) {
  // Pairing a regular file's status with the FIFO's path recreates the swap, as detectMIME sees a
  // status that says regular. README holds 33 bytes, so the answer below cannot be due to an empty
  // file.
  struct stat regular {};
  ASSERT_EQ(::stat((dir / "README").c_str(), &regular), 0);
  ::alarm(60);  // a blocking open would otherwise hang the run instead of failing it
  EXPECT_EQ(detectMIME(dir / "pipe", regular, table), "application/octet-stream");
  ::alarm(0);
}

}  // namespace
}  // namespace ozmira::attachmentmeta
