#include "tui/shell/path_suggestions.h"

#include <stdlib.h>

#include <any>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/temp_dir_for_tests.h"
#include "term/cmd.h"
#include "term/key.h"
#include "tui/shell/command_palette.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using ::testing::Contains;
using Strings = std::vector<std::string>;

// A project folder with names holding blanks and quotes, a hidden file, a
// folder with a blank, and a link to a folder.
class PathSuggestionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("project/alpha.txt", "a");
    dir.write("project/Beta.md", "b");
    dir.write("project/my notes.md", "n");
    dir.write("project/it's \"quoted\".txt", "q");
    dir.write("project/.hidden", "h");
    dir.write("project/.Gitignore", "g");
    dir.write("project/sub dir/inner.txt", "i");
    dir.write("outside.txt", "o");
    std::filesystem::create_directory_symlink(dir / "project/sub dir", dir / "project/linkdir");
    m.cwd = project;
  }

  // The rows once the folder the argument points into has been listed, as
  // an update lists it.
  std::vector<commandCompletion> rowsFor(const std::string& argument) {
    if (term::Cmd listing = refreshAttachmentRows(m, argument)) {
      handleFolderListing(m, std::any_cast<folderListingMsg>(listing.run()));
      refreshAttachmentRows(m, argument);
    }
    return attachmentArgumentSuggestions(m, argument);
  }

  Strings executes(const std::string& argument) {
    Strings out;
    for (const commandCompletion& row : rowsFor(argument)) out.push_back(row.Execute);
    return out;
  }

  // The folder listing among what an update returned; none when it asks
  // for none.
  static term::Cmd listingIn(term::Cmd cmd) {
    if (cmd.label() == "listFolder") return cmd;
    for (term::Cmd& member : cmd.takeMembers()) {
      if (member.label() == "listFolder") return std::move(member);
    }
    return {};
  }

  // The listings the keys' updates asked for, none made yet.
  std::vector<term::Cmd> pressEach(const Strings& keys) {
    std::vector<term::Cmd> asked;
    for (const std::string& key : keys) {
      if (term::Cmd listing = listingIn(m.Update(term::makeKey(key)))) asked.push_back(std::move(listing));
    }
    return asked;
  }
  std::vector<term::Cmd> type(const std::string& text) {
    Strings keys;
    for (const char ch : text) keys.emplace_back(1, ch);
    return pressEach(keys);
  }
  std::vector<term::Cmd> press(const std::string& key, int times = 1) {
    return pressEach(Strings(static_cast<size_t>(times), key));
  }

  // The listing made, as a worker makes it, and its message handed back.
  void deliver(term::Cmd listing) { m.Update(listing.run()); }

  Strings labels() const {
    Strings out;
    for (const commandCompletion& row : commandSuggestions(m)) out.push_back(row.Label);
    return out;
  }

  // The rows "/attach " shows in the project.
  const Strings projectRows = {"Beta.md", "alpha.txt", R"(it's "quoted".txt)", "linkdir", "my notes.md", "sub dir/"};

  base::TempDirForTests dir;
  const std::string project = dir / "project";
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(PathSuggestionsTest, TheWorkingDirectoryWithoutHiddenEntriesSortedByName) {
  const auto rows = rowsFor("");
  const std::vector<commandCompletion> expected = {
      {"/attach Beta.md", "/attach Beta.md", "Beta.md", "local file · Beta.md"},
      {"/attach alpha.txt", "/attach alpha.txt", "alpha.txt", "local file · alpha.txt"},
      {R"(/attach "it's \"quoted\".txt")", R"(/attach "it's \"quoted\".txt")", R"(it's "quoted".txt)",
       R"(local file · it's "quoted".txt)"},
      // A link to a folder counts as a file.
      {"/attach linkdir", "/attach linkdir", "linkdir", "local file · linkdir"},
      {R"(/attach "my notes.md")", R"(/attach "my notes.md")", "my notes.md", "local file · my notes.md"},
      // Tab goes into the folder, Enter attaches it.
      {R"(/attach "sub dir/")", R"(/attach "sub dir")", "sub dir/", "directory · Tab continues or Enter attaches"},
  };
  EXPECT_EQ(rows, expected);
}

TEST_F(PathSuggestionsTest, WhatTheArgumentSelects) {
  struct Case {
    const char* argument;
    Strings executes;
  };
  const Case cases[] = {
      {"b", {"/attach Beta.md"}},  // a prefix, any case
      {"  A  ", {"/attach alpha.txt"}},
      {"\"my no", {R"(/attach "my notes.md")"}},     // quotes at either end dropped
      {"'my notes.md'", {R"(/attach "my notes.md")"}},
      {"my\\ no", {R"(/attach "my notes.md")"}},    // an escaped blank
      {"it's", {R"(/attach "it's \"quoted\".txt")"}},
      {".g", {"/attach .Gitignore"}},                // hidden entries once the prefix asks for them
      {".H", {"/attach .hidden"}},
      {"sub dir/", {R"(/attach "sub dir/inner.txt")"}},
      {"\"sub dir/\"", {R"(/attach "sub dir/inner.txt")"}},  // a completed folder row lists inside it
      {"sub dir/INN", {R"(/attach "sub dir/inner.txt")"}},
      {"zzz", {}},
      {"missing/", {}},  // a folder that cannot be read
  };
  for (const Case& c : cases) EXPECT_EQ(executes(c.argument), c.executes) << c.argument;
}

TEST_F(PathSuggestionsTest, EntriesOutsideTheWorkingDirectoryShowTheirFullPath) {
  EXPECT_EQ(executes("../out"), Strings{"/attach " + (dir / "outside.txt")});
  EXPECT_EQ(executes(dir / "out"), Strings{"/attach " + (dir / "outside.txt")});
  // "." lists the parent's entries that begin with the working directory's
  // own name: the working directory itself is ".".
  const auto rows = rowsFor(".");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (commandCompletion{"/attach ./", "/attach .", "project/",
                                        "directory · Tab continues or Enter attaches"}));
  // Inside a folder of the working directory a path is relative.
  m.cwd = project + "/sub dir";
  EXPECT_EQ(executes("../al"), Strings{"/attach " + project + "/alpha.txt"});
  EXPECT_EQ(executes(""), Strings{"/attach inner.txt"});
}

TEST_F(PathSuggestionsTest, ATildeIsTheHomeFolder) {
  const std::string home = dir / "project/sub dir";
  const char* saved = ::getenv("HOME");
  const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
  ::setenv("HOME", home.c_str(), 1);
  // "~/" is the home folder itself, so its parent is listed by its name.
  const auto rows = rowsFor("~/");
  const Strings tilde = executes("~/inn");
  before ? ::setenv("HOME", before->c_str(), 1) : ::unsetenv("HOME");

  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Label, "sub dir/");
  EXPECT_EQ(rows[0].Value, R"(/attach "sub dir/")");
  EXPECT_EQ(tilde, Strings{R"(/attach "sub dir/inner.txt")"});
}

TEST_F(PathSuggestionsTest, AListingStopsAtFortyRows) {
  for (int i = 0; i < 100; ++i) dir.write("many/f" + std::to_string(100 + i), "");
  m.cwd = dir / "many";
  const auto rows = rowsFor("");
  ASSERT_EQ(rows.size(), kAttachSuggestionLimit);
  EXPECT_EQ(rows.front().Label, "f100");
  EXPECT_EQ(rows.back().Label, "f139");
}

TEST_F(PathSuggestionsTest, TheKeyNamingAFolderAsksForItsListingAndTheRowsComeWithIt) {
  type("/attach");
  term::Cmd cmd = m.Update(term::makeKey(" "));
  EXPECT_THAT(testing_model::labels(cmd), Contains("listFolder"));
  EXPECT_TRUE(commandSuggestions(m).empty());  // as for a folder with no entries, until the listing arrives
  deliver(listingIn(std::move(cmd)));
  EXPECT_EQ(labels(), projectRows);
}

TEST_F(PathSuggestionsTest, TabAndEnterWorkOnTheRowsOnceTheyArrived) {
  for (term::Cmd& listing : type("/attach sub")) deliver(std::move(listing));
  std::vector<term::Cmd> asked = press("tab");
  EXPECT_EQ(m.input.value(), R"(/attach "sub dir/")");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(highlightedCommand(m));
  deliver(std::move(asked[0]));
  const auto row = highlightedCommand(m);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->Execute, R"(/attach "sub dir/inner.txt")");
  press("enter");
  ASSERT_EQ(m.attachments.size(), 1u);
  EXPECT_EQ(m.attachments[0].Path, project + "/sub dir/inner.txt");
}

TEST_F(PathSuggestionsTest, AFolderIsListedOncePerFolderTyped) {
  // Keys typed while its listing is on its way ask for no other.
  std::vector<term::Cmd> asked = type("/attach ");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(type("al").empty());
  EXPECT_TRUE(labels().empty());
  deliver(std::move(asked[0]));
  EXPECT_EQ(labels(), Strings{"alpha.txt"});

  // Keys and frames after it arrived use it: an entry made meanwhile is not
  // there, nor does drawing look at the folder.
  dir.write("project/added.txt", "n");
  EXPECT_TRUE(press("backspace").empty());
  m.View();
  EXPECT_EQ(labels(), Strings{"alpha.txt"});
  EXPECT_TRUE(press("backspace").empty());
  EXPECT_EQ(labels(), projectRows);

  // Another folder typed, then this one again: it is listed afresh.
  asked = type("sub dir/");
  ASSERT_EQ(asked.size(), 1u);
  deliver(std::move(asked[0]));
  EXPECT_EQ(labels(), Strings{"inner.txt"});
  asked = press("backspace", 8);
  EXPECT_EQ(m.input.value(), "/attach ");
  ASSERT_EQ(asked.size(), 1u);
  deliver(std::move(asked[0]));
  EXPECT_EQ(labels(), (Strings{"Beta.md", "added.txt", "alpha.txt", R"(it's "quoted".txt)", "linkdir", "my notes.md",
                               "sub dir/"}));

  // Leaving "/attach" drops the listing; coming back lists it again.
  dir.write("project/again.txt", "g");
  EXPECT_TRUE(press("backspace", 8).empty());
  EXPECT_FALSE(m.attachFolder);
  EXPECT_FALSE(m.attachRows);
  asked = type("/attach ag");
  ASSERT_EQ(asked.size(), 1u);
  deliver(std::move(asked[0]));
  EXPECT_EQ(labels(), Strings{"again.txt"});
}

TEST_F(PathSuggestionsTest, AListingNoLongerAwaitedIsDropped) {
  // For a folder typed before the one typed now, whenever it arrives.
  std::vector<term::Cmd> project = type("/attach ");
  std::vector<term::Cmd> sub = type("sub dir/");
  ASSERT_EQ(project.size(), 1u);
  ASSERT_EQ(sub.size(), 1u);
  deliver(std::move(project[0]));
  EXPECT_FALSE(m.attachFolder);
  EXPECT_TRUE(labels().empty());
  deliver(std::move(sub[0]));
  EXPECT_EQ(labels(), Strings{"inner.txt"});

  // For the palette closed since, even when it opens on the folder again.
  press("backspace", 16);
  project = type("/attach ");
  ASSERT_EQ(project.size(), 1u);
  press("backspace", 8);
  const term::Msg late = project[0].run();
  m.Update(late);
  EXPECT_FALSE(m.attachFolder);
  EXPECT_FALSE(m.attachRows);
  std::vector<term::Cmd> reopened = type("/attach ");
  ASSERT_EQ(reopened.size(), 1u);
  m.Update(late);
  EXPECT_TRUE(labels().empty());
  deliver(std::move(reopened[0]));
  EXPECT_EQ(labels(), projectRows);
}

TEST(QuoteCommandPath, QuotesOnlyWhatASplitWouldBreak) {
  struct Case {
    const char* path;
    const char* quoted;
  };
  const Case cases[] = {
      {"", ""},
      {"src/main.cpp", "src/main.cpp"},
      {"/abs/path", "/abs/path"},
      {"a b", R"("a b")"},
      {"a\tb", "\"a\tb\""},
      {"a\nb", "\"a\nb\""},
      {"it's", R"("it's")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(back\slash)", R"(back\slash)"},
  };
  for (const Case& c : cases) EXPECT_EQ(quoteCommandPath(c.path), c.quoted) << c.path;
}

}  // namespace
}  // namespace ozmira::tui
