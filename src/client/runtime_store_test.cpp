/*
 * Checks the profile store at two levels. The file tests work in a temporary directory and go
 * through load and save, comparing exact bytes, permission bits and symbolic links, because those
 * are what a user's disk keeps. The in-memory tests build stores directly, change them and compare
 * whole values, so an unexpected change in a field a test does not mention still fails it. Two
 * small builders supply profiles that leave the remaining fields at their defaults.
 */
#include "client/runtime_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/files.h"
#include "base/temp_dir_for_tests.h"

namespace ozmira::client {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The umask is process-wide and affects the mode of each file and folder created, so it is pinned
// to 022 for a test and put back afterwards. The mode checks then do not depend on the shell that
// started the run.
class ProfileFile : public ::testing::Test {
 protected:
  void SetUp() override { previousUmask_ = ::umask(022); }
  void TearDown() override { ::umask(previousUmask_); }

  // A failed read yields a marker that equals no expected content, so the comparison fails with a
  // readable message.
  static std::string read(const std::string& file) { return base::readFile(file).value_or("<unreadable>"); }
  static mode_t modeOf(const std::string& file) {
    struct stat info;
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    // Drops the file type bits and keeps the permissions with setuid, setgid and sticky, so a
    // plain file compares as 0600.
    return info.st_mode & 07777;
  }

  base::TempDirForTests dir_{"ozmira-runtimes-"};
  mode_t previousUmask_ = 0;
};

// Equality covers all fields, so a profile from here also asserts that token, socket, SSH fields
// and ports are unset.
Runtime profile(std::string name, std::string apiBase) {
  Runtime r;
  r.Name = std::move(name);
  r.APIBase = std::move(apiBase);
  return r;
}

// Leaves APIBase empty on purpose: filling it in is the work of normalisation, and tests set the
// expected base themselves.
Runtime tunnel(std::string name, std::string host, int64_t remotePort, int64_t localPort) {
  Runtime r;
  r.Name = std::move(name);
  r.SSHHost = std::move(host);
  r.RemoteAPIPort = remotePort;
  r.LocalPort = localPort;
  return r;
}

struct LoadCase {
  std::string name;
  std::string file;
  RuntimeStore want;
};

// Every case writes a file, loads it and compares the whole store. The first three expected
// profiles follow the port rule: neither port set gives 8000, remote 9000 gives 9000, and local
// 18000 wins over remote 9000.
TEST_F(ProfileFile, LoadNormalises) {
  Runtime sshDefault = tunnel("a", "box", 0, 0);
  sshDefault.APIBase = "http://127.0.0.1:8000";
  Runtime sshRemote = tunnel("b", "box", 9000, 0);
  sshRemote.APIBase = "http://127.0.0.1:9000";
  Runtime sshLocal = tunnel("c", "box", 9000, 18000);
  sshLocal.APIBase = "http://127.0.0.1:18000";
  // The helper leaves all three ports at 0, which is what -5, -1 and -2 from the file must become.
  Runtime negativePort = profile("p", "http://h");
  Runtime trimmedAll;
  trimmedAll.Name = "t";
  // The slash stays because normalisation trims only blanks; the health probe strips slashes on
  // its own. This profile has an SSH host too, and its given base must not be replaced by a tunnel
  // address.
  trimmedAll.APIBase = "http://h/";
  trimmedAll.APIToken = "tok";
  trimmedAll.SocketPath = "/s";
  trimmedAll.SSHHost = "host";
  trimmedAll.SSHUser = "me";

  const LoadCase cases[] = {
      {"first of a name wins; active found ignoring case keeps its case",
       R"({"active":"DEV","runtimes":[{"name":"Dev","api_base":"http://one"},{"name":"dev","api_base":"http://two"}]})",
       {"DEV", {profile("Dev", "http://one")}}},
      {"unknown active becomes the first profile",
       R"({"active":"gone","runtimes":[{"name":"x","api_base":"http://x"},{"name":"y","api_base":"http://y"}]})",
       {"x", {profile("x", "http://x"), profile("y", "http://y")}}},
      {"empty active becomes the first profile", R"({"runtimes":[{"name":"x","api_base":"http://x"}]})",
       {"x", {profile("x", "http://x")}}},
      {"active is trimmed", R"({"active":"  x ","runtimes":[{"name":"x","api_base":"http://x"}]})",
       {"x", {profile("x", "http://x")}}},
      {"no profiles, no active", R"({"active":"local","runtimes":[]})", {"", {}}},
      {"ssh host alone gets the default tunnel base", R"({"runtimes":[{"name":"a","ssh_host":"box"}]})",
       {"a", {sshDefault}}},
      {"remote port names the base", R"({"runtimes":[{"name":"b","ssh_host":"box","remote_api_port":9000}]})",
       {"b", {sshRemote}}},
      {"local port names the base",
       R"({"runtimes":[{"name":"c","ssh_host":"box","remote_api_port":9000,"local_port":18000}]})",
       {"c", {sshLocal}}},
      {"negative ports become 0",
       R"({"runtimes":[{"name":"p","api_base":"http://h","ssh_port":-5,"remote_api_port":-1,"local_port":-2}]})",
       {"p", {negativePort}}},
      {"texts are trimmed, the trailing slash stays",
       R"({"runtimes":[{"name":" t ","api_base":" http://h/ ","api_token":" tok ","socket_path":" /s ",)"
       R"("ssh_host":" host ","ssh_user":" me "}]})",
       {"t", {trimmedAll}}},
      {"incomplete profiles are dropped",
       R"({"runtimes":[{"name":"","api_base":"http://h"},{"name":"  ","api_base":"http://h"},)"
       R"({"name":"nobase"},{"name":"blankhost","ssh_host":"  "},{"name":"ok","api_base":"http://ok"}]})",
       {"ok", {profile("ok", "http://ok")}}},
      {"other keys are ignored", R"({"extra":1,"runtimes":[{"name":"x","api_base":"http://x","colour":"red"}]})",
       {"x", {profile("x", "http://x")}}},
      {"null is an empty store", "null", {"", {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases reuse one file name, so each load must see the content just written.
    auto store = LoadRuntimeStore(dir_.write("runtimes.json", c.file));
    ASSERT_TRUE(store.has_value()) << store.error().message();
    EXPECT_EQ(*store, c.want);
  }
}

// A caller may take an empty store to mean a first run, so only absence may produce it. A
// directory in the file's place and text that does not decode both have to surface as errors.
TEST_F(ProfileFile, OnlyAMissingFileIsAnEmptyStore) {
  auto missing = LoadRuntimeStore(dir_ / "nothing/runtimes.json");
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(*missing, RuntimeStore{});

  std::filesystem::create_directory(dir_ / "dir.json");
  auto directory = LoadRuntimeStore(dir_ / "dir.json");
  ASSERT_FALSE(directory.has_value());
  EXPECT_EQ(directory.error().message(), "read " + dir_ / "dir.json" + ": Is a directory");

  // One broken syntax and three well-formed texts of the wrong shape: a number as a name, a
  // boolean as the active name, and an array where the object belongs.
  for (std::string_view bad : {"{", R"({"runtimes":[{"name":7}]})", R"({"active":true})", "[]"}) {
    SCOPED_TRACE(bad);
    auto store = LoadRuntimeStore(dir_.write("bad.json", bad));
    ASSERT_FALSE(store.has_value());
    // Compared with the decoder's own message, so the load must add no wrapping of its own.
    EXPECT_EQ(store.error().message(), base::json::decodeText<RuntimeStore>(bad).error().message());
  }
}

// Pins the file's exact text: key order, indentation, which empty fields are left out, and the
// final line feed. Two saves to one path cover a new file and the replacement of an existing one.
TEST_F(ProfileFile, SaveWritesTheGoldenFormatWithOwnerOnlyModes) {
  RuntimeStore seeded;
  EnsureLocalRuntime(&seeded, Config{});
  // None of the folders below the temporary directory exist yet, so the save has to create each
  // level, and the mode of both named ones is checked.
  std::string file = dir_ / "home/.ozmira/code/runtimes.json";
  ASSERT_TRUE(SaveRuntimeStore(file, seeded).has_value());
  EXPECT_EQ(read(file),
            "{\n"
            "  \"active\": \"local\",\n"
            "  \"runtimes\": [\n"
            "    {\n"
            "      \"name\": \"local\",\n"
            "      \"api_base\": \"http://127.0.0.1:8000\"\n"
            "    }\n"
            "  ]\n"
            "}\n");
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(modeOf(dir_ / "home/.ozmira/code"), 0700u);
  EXPECT_EQ(modeOf(dir_ / "home/.ozmira"), 0700u);

  // Sets every field, so each key appears once in its fixed order. The base holds "<", ">" and "&"
  // to pin how the encoder escapes them.
  Runtime full;
  full.Name = "remote";
  full.APIBase = "http://h<1>&";
  full.APIToken = "tok";
  full.SocketPath = "tcp://h:1";
  full.SSHHost = "box";
  full.SSHUser = "me";
  full.SSHPort = 2222;
  full.RemoteAPIPort = 9000;
  full.LocalPort = 18000;
  // Needs normalising before it is fit to write: the empty base becomes the tunnel address with
  // port 8000, and the SSH port of -5 becomes 0, which leaves its key out.
  Runtime lean = profile("lean", "");
  lean.SSHHost = "box";
  lean.SSHPort = -5;
  RuntimeStore store{"remote", {full, lean}};
  ASSERT_TRUE(SaveRuntimeStore(file, store).has_value());
  EXPECT_EQ(read(file),
            "{\n"
            "  \"active\": \"remote\",\n"
            "  \"runtimes\": [\n"
            "    {\n"
            "      \"name\": \"remote\",\n"
            "      \"api_base\": \"http://h\\u003c1\\u003e\\u0026\",\n"
            "      \"api_token\": \"tok\",\n"
            "      \"socket_path\": \"tcp://h:1\",\n"
            "      \"ssh_host\": \"box\",\n"
            "      \"ssh_user\": \"me\",\n"
            "      \"ssh_port\": 2222,\n"
            "      \"remote_api_port\": 9000,\n"
            "      \"local_port\": 18000\n"
            "    },\n"
            "    {\n"
            "      \"name\": \"lean\",\n"
            "      \"api_base\": \"http://127.0.0.1:8000\",\n"
            "      \"ssh_host\": \"box\"\n"
            "    }\n"
            "  ]\n"
            "}\n");
  // The caller's store is not normalised by the save.
  EXPECT_EQ(store.Runtimes[1].SSHPort, -5);
  EXPECT_EQ(store.Runtimes[1].APIBase, "");

  auto back = LoadRuntimeStore(file);
  ASSERT_TRUE(back.has_value());
  // The loaded store equals the normalised form, not the original, since the file holds the
  // filled-in base and the cleared port.
  RuntimeStore normalised = store;
  normalised.normalize();
  EXPECT_EQ(*back, normalised);
}

// The list key is written even when empty, unlike the optional profile fields.
TEST_F(ProfileFile, AnEmptyStoreIsWrittenWithAnEmptyList) {
  ASSERT_TRUE(SaveRuntimeStore(dir_ / "runtimes.json", RuntimeStore{}).has_value());
  EXPECT_EQ(read(dir_ / "runtimes.json"), "{\n  \"active\": \"\",\n  \"runtimes\": []\n}\n");
}

TEST_F(ProfileFile, SaveTightensALooserExistingFile) {
  std::string file = dir_.write("runtimes.json", R"({"active":"x","runtimes":[{"name":"x","api_base":"http://x"}]})");
  // Set explicitly, so the test starts from a mode that is too loose whatever the helper created.
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  // The second profile shows that the content was replaced, and not just the mode changed.
  ASSERT_TRUE(SaveRuntimeStore(file, RuntimeStore{"x", {profile("x", "http://x"), profile("y", "http://y")}}));
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_THAT(read(file), HasSubstr("\"y\""));
}

// A profile file kept elsewhere (a dotfiles folder) behind symbolic links:
// the links stay and the file they end in takes the profiles.
TEST_F(ProfileFile, SaveWritesThroughSymbolicLinks) {
  namespace fs = std::filesystem;
  const RuntimeStore store{"x", {profile("x", "http://x")}};
  // A relative target counts from the folder of its link. In the chain, "code/runtimes.json" leads
  // to "dotfiles/current.json", whose own target "deep/runtimes.json" then means
  // "dotfiles/deep/runtimes.json".
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it points to
    std::string target;  // where the profiles end up
  } cases[] = {
      {"relative", {{"code/runtimes.json", "../dotfiles/runtimes.json"}}, "dotfiles/runtimes.json"},
      {"absolute", {{"code/runtimes.json", dir_ / "dotfiles/runtimes.json"}}, "dotfiles/runtimes.json"},
      {"chain",
       {{"code/runtimes.json", "../dotfiles/current.json"}, {"dotfiles/current.json", "deep/runtimes.json"}},
       "dotfiles/deep/runtimes.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share paths, and creating a symbolic link fails when the name is taken, so both
    // folders are cleared first.
    fs::remove_all(dir_ / "code");
    fs::remove_all(dir_ / "dotfiles");
    // The target starts with another profile and mode 0644, so both the new content and the
    // tightened mode can be told from what was there.
    dir_.write(c.target, R"({"active":"old","runtimes":[{"name":"old","api_base":"http://old"}]})");
    ASSERT_EQ(::chmod((dir_ / c.target).c_str(), 0644), 0);
    for (const auto& [link, pointsTo] : c.links) {
      fs::create_directories(fs::path(dir_ / link).parent_path());
      fs::create_symlink(pointsTo, dir_ / link);
    }
    // Proves that the links resolve before the save is tried; otherwise a wrongly built chain
    // could look like a fault of the save.
    ASSERT_EQ(LoadRuntimeStore(dir_ / "code/runtimes.json").value().Active, "old");

    ASSERT_TRUE(SaveRuntimeStore(dir_ / "code/runtimes.json", store));
    for (const auto& [link, pointsTo] : c.links) {
      // Renaming a new file over the path itself would leave a regular file here, and the user's
      // dotfiles would silently stop being updated. Each link of the chain must survive with its
      // target text unchanged.
      ASSERT_TRUE(fs::is_symlink(dir_ / link)) << link;
      EXPECT_EQ(fs::read_symlink(dir_ / link), pointsTo) << link;
    }
    EXPECT_EQ(modeOf(dir_ / c.target), 0600u);
    EXPECT_EQ(LoadRuntimeStore(dir_ / "code/runtimes.json").value(), store);
  }
}

// Only the link's folder exists here. The save must find the target through a link that leads
// nowhere yet and create both missing folder levels, with mode 0700 for the one that holds the
// file.
TEST_F(ProfileFile, SaveThroughADanglingLinkCreatesItsTarget) {
  namespace fs = std::filesystem;
  fs::create_directories(dir_ / "code");
  fs::create_symlink("../dotfiles/ozmira/runtimes.json", dir_ / "code/runtimes.json");
  const RuntimeStore store{"x", {profile("x", "http://x")}};
  ASSERT_TRUE(SaveRuntimeStore(dir_ / "code/runtimes.json", store));
  EXPECT_TRUE(fs::is_symlink(dir_ / "code/runtimes.json"));
  EXPECT_EQ(modeOf(dir_ / "dotfiles/ozmira/runtimes.json"), 0600u);
  EXPECT_EQ(modeOf(dir_ / "dotfiles/ozmira"), 0700u);
  EXPECT_EQ(LoadRuntimeStore(dir_ / "code/runtimes.json").value(), store);
}

// Covers the most harmful sequence: a load fails, the caller carries on with a fresh store, and
// the save would then replace real profiles with a lone "local" entry.
TEST_F(ProfileFile, SaveNeverOverwritesAFileThatCannotBeRead) {
  // Cut off after the first profile, so the text is invalid JSON but still holds data that a user
  // could rescue by hand.
  const std::string broken = R"({"active":"x","runtimes":[{"name":"x","api_base":"http://x"},)";
  std::string file = dir_.write("runtimes.json", broken);
  ASSERT_FALSE(LoadRuntimeStore(file).has_value());

  // What a caller that went on with an empty store after the failed read
  // would save.
  RuntimeStore fallback;
  EnsureLocalRuntime(&fallback, Config{});
  auto saved = SaveRuntimeStore(file, fallback);
  ASSERT_FALSE(saved.has_value());
  EXPECT_THAT(saved.error().message(), StartsWith("not overwriting unreadable profile file " + file + ": invalid JSON"));
  // Byte equality shows that the refusal came before any write to the file.
  EXPECT_EQ(read(file), broken);

  // A path that cannot be read at all is refused like one that cannot be decoded, and the message
  // carries the read error after the prefix.
  std::filesystem::create_directory(dir_ / "dir.json");
  auto overDirectory = SaveRuntimeStore(dir_ / "dir.json", fallback);
  ASSERT_FALSE(overDirectory.has_value());
  EXPECT_EQ(overDirectory.error().message(), "not overwriting unreadable profile file " + dir_ / "dir.json" +
                                                  ": read " + dir_ / "dir.json" + ": Is a directory");
}

TEST_F(ProfileFile, ABlankPathMeansTheDefaultUnderHome) {
  const char* previous = std::getenv("HOME");
  // Copied into a string, because the pointer from getenv may no longer be valid once setenv
  // changes the variable.
  std::string saved = previous ? previous : "";
  ASSERT_EQ(::setenv("HOME", dir_.path().c_str(), 1), 0);
  EXPECT_EQ(DefaultRuntimesPath(), dir_ / ".ozmira/code/runtimes.json");
  // A path of spaces and an empty one must reach the same file. The store is saved without an
  // active name, so "x" in the loaded one comes from normalisation.
  ASSERT_TRUE(SaveRuntimeStore("  ", RuntimeStore{"", {profile("x", "http://x")}}).has_value());
  auto store = LoadRuntimeStore("");
  // Put back before the loaded store is asserted on, since a failing ASSERT leaves the test at
  // once and would skip this.
  if (previous) ::setenv("HOME", saved.c_str(), 1);
  else ::unsetenv("HOME");
  ASSERT_TRUE(store.has_value());
  EXPECT_EQ(store->Active, "x");
  EXPECT_EQ(modeOf(dir_ / ".ozmira/code/runtimes.json"), 0600u);
}

// An empty home gives a path relative to the working directory, and a home that ends in a slash
// does not produce a double one.
TEST(RuntimesPath, IsRelativeWithoutAHome) {
  EXPECT_EQ(runtimesPathUnder(""), ".ozmira/code/runtimes.json");
  EXPECT_EQ(runtimesPathUnder("/home/u/"), "/home/u/.ozmira/code/runtimes.json");
}

// Lookup returns the profile with its stored spelling, whatever case was asked for. A blank name
// finds nothing, and neither does the active lookup of an empty store.
TEST(RuntimeStore, GetIgnoresCaseAndBlanks) {
  RuntimeStore store{"Dev", {profile("Dev", "http://one"), profile("prod", "http://two")}};
  EXPECT_EQ(store.Get("dev"), profile("Dev", "http://one"));
  EXPECT_EQ(store.Get("  PROD "), profile("prod", "http://two"));
  EXPECT_EQ(store.Get("staging"), std::nullopt);
  EXPECT_EQ(store.Get("  "), std::nullopt);
  EXPECT_EQ(store.ActiveRuntime(), profile("Dev", "http://one"));
  EXPECT_EQ(RuntimeStore{}.ActiveRuntime(), std::nullopt);
  EXPECT_EQ(store.List(), store.Runtimes);
}

// The steps build on one store: the first add also sets Active, the second only appends, and the
// third replaces.
TEST(RuntimeStore, AddTrimsReplacesInPlaceAndSeedsActive) {
  RuntimeStore store;
  ASSERT_TRUE(store.Add(profile("  local ", " http://127.0.0.1:8000/ ")));
  EXPECT_EQ(store, (RuntimeStore{"local", {profile("local", "http://127.0.0.1:8000/")}}));

  ASSERT_TRUE(store.Add(profile("prod", "http://prod")));
  // "LOCAL" matches "local", so the profile at index 0 is replaced and takes the new spelling,
  // while Active keeps the old one. That still resolves, as lookup ignores case.
  Runtime replaced = profile("LOCAL", "http://other");
  replaced.APIToken = "tok";
  ASSERT_TRUE(store.Add(replaced));
  EXPECT_EQ(store, (RuntimeStore{"local", {replaced, profile("prod", "http://prod")}}));

  Runtime ssh = tunnel("tunnel", "box", 0, 0);
  ASSERT_TRUE(store.Add(ssh));
  EXPECT_EQ(store.Runtimes.back().APIBase, "http://127.0.0.1:8000");

  // A refused add must leave no trace, so the store is compared with a copy taken before both
  // refusals.
  RuntimeStore before = store;
  auto noName = store.Add(profile("  ", "http://x"));
  ASSERT_FALSE(noName.has_value());
  EXPECT_EQ(noName.error().message(), "runtime name is required");
  // A host of blanks does not count as a tunnel, so no base is derived and the add is refused.
  auto noBase = store.Add(tunnel("x", "  ", 0, 0));
  ASSERT_FALSE(noBase.has_value());
  EXPECT_EQ(noBase.error().message(), "runtime api_base is required (or set ssh_host for tunnelled remotes)");
  EXPECT_EQ(store, before);
}

// The refusals run first and must each leave the store unchanged. They also fix what is quoted:
// the trimmed request when nothing matches, with inner quotes escaped, but the stored "Dev" when
// "DEV" names the active profile.
TEST(RuntimeStore, RemoveRefusesTheActiveWhileOthersExist) {
  RuntimeStore store{"Dev", {profile("Dev", "http://one"), profile("prod", "http://two")}};
  const struct {
    std::string name;
    std::string error;
  } refusals[] = {
      {"  ", "runtime name is required"},
      {" staging ", R"(runtime "staging" not found)"},
      {"say\"hi\"", R"(runtime "say\"hi\"" not found)"},
      {"DEV", R"(cannot remove active runtime "Dev"; switch first with /runtime use <name>)"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    RuntimeStore before = store;
    auto removed = store.Remove(r.name);
    ASSERT_FALSE(removed.has_value());
    EXPECT_EQ(removed.error().message(), r.error);
    EXPECT_EQ(store, before);
  }

  // The order matters: once "prod" is gone, "Dev" is the last profile and may be removed although
  // active, which also clears Active.
  ASSERT_TRUE(store.Remove(" PROD "));
  EXPECT_EQ(store, (RuntimeStore{"Dev", {profile("Dev", "http://one")}}));
  ASSERT_TRUE(store.Remove("dev"));
  EXPECT_EQ(store, RuntimeStore{});
}

TEST(RuntimeStore, RemoveKeepsTheOthersInOrder) {
  RuntimeStore store{"a", {profile("a", "http://a"), profile("b", "http://b"), profile("c", "http://c")}};
  ASSERT_TRUE(store.Remove("b"));
  EXPECT_EQ(store, (RuntimeStore{"a", {profile("a", "http://a"), profile("c", "http://c")}}));
}

TEST(RuntimeStore, SetActiveTakesTheStoredName) {
  // Active starts in a spelling other than the stored one, so the change to "Dev" shows that the
  // name comes from the profile. A failed switch then leaves it alone.
  RuntimeStore store{"DEV", {profile("Dev", "http://one"), profile("prod", "http://two")}};
  ASSERT_TRUE(store.SetActive("dev"));
  EXPECT_EQ(store.Active, "Dev");
  auto missing = store.SetActive("  nope ");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), R"(runtime "nope" not found)");
  EXPECT_EQ(store.Active, "Dev");
}

TEST(RuntimeStore, EnsureLocalRuntimeSeedsOnlyAnEmptyStore) {
  Config config;
  // A base of spaces counts as missing and gives way to the built-in loopback address, while token
  // and socket are still taken from the configuration.
  config.APIBase = "   ";
  config.APIToken = "tok";
  config.SocketPath = "/run/s.sock";
  RuntimeStore store;
  EnsureLocalRuntime(&store, config);
  Runtime local = profile("local", "http://127.0.0.1:8000");
  local.APIToken = "tok";
  local.SocketPath = "/run/s.sock";
  EXPECT_EQ(store, (RuntimeStore{"local", {local}}));

  config.APIBase = " http://remote:9 ";
  RuntimeStore fromConfig;
  EnsureLocalRuntime(&fromConfig, config);
  EXPECT_EQ(fromConfig.Runtimes.at(0).APIBase, "http://remote:9");

  // One stored profile is enough to stop the seeding, even when the configuration names another
  // address.
  RuntimeStore other{"x", {profile("x", "http://x")}};
  RuntimeStore before = other;
  EnsureLocalRuntime(&other, config);
  EXPECT_EQ(other, before);
  EnsureLocalRuntime(nullptr, config);
}

TEST(RuntimeStore, ApplyToConfigCopiesTheActiveProfile) {
  Config config;
  config.APIBase = "http://config";
  config.APIToken = "from-file";
  config.SocketPath = "/config.sock";

  // Shows the two rules side by side: the empty token replaces "from-file", but the blank socket
  // path leaves "/config.sock" in place.
  Runtime noToken = profile("a", "http://a");
  noToken.SocketPath = "  ";
  RuntimeStore store{"a", {noToken}};
  Config applied = config;
  store.ApplyToConfig(&applied);
  EXPECT_EQ(applied.APIBase, "http://a");
  EXPECT_EQ(applied.APIToken, "");
  EXPECT_EQ(applied.SocketPath, "/config.sock");

  store.Runtimes[0].SocketPath = "tcp://a:1";
  store.ApplyToConfig(&applied);
  EXPECT_EQ(applied.SocketPath, "tcp://a:1");

  Config untouched = config;
  // Without an active profile nothing is copied, so the configured base and token are not blanked.
  RuntimeStore{}.ApplyToConfig(&untouched);
  EXPECT_EQ(untouched, config);
  store.ApplyToConfig(nullptr);
}

TEST(RuntimeStore, TheProfileAConfigurationCameFrom) {
  RuntimeStore store;
  Runtime work = profile("work", "http://work.test");
  work.APIToken = "work-token";
  // The first profile added becomes active, so "work" is the one that configurations are compared
  // with below.
  ASSERT_TRUE(store.Add(work));
  ASSERT_TRUE(store.Add(profile("other", "http://other.test")));
  struct Case {
    std::string name;
    std::string apiBase, apiToken;
    std::string want;
  };
  // Base and token must both match the active profile. The last case uses the base of the stored
  // profile "other" and still gets an empty name, because inactive profiles are not searched.
  const Case cases[] = {
      {"the active profile's base and token", "http://work.test", "work-token", "work"},
      {"a token from the environment or a flag", "http://work.test", "flag-token", ""},
      {"another base", "http://other.test", "work-token", ""},
  };
  for (const Case& c : cases) {
    Config config;
    config.APIBase = c.apiBase;
    config.APIToken = c.apiToken;
    config.SocketPath = "/flag.sock";  // the plugin socket does not name the runtime's API
    EXPECT_EQ(ConfigProfileName(store, config), c.want) << c.name;
  }
  EXPECT_EQ(ConfigProfileName(RuntimeStore{}, Config{}), "local");
}

// These profiles skip normalisation, so their blanks are still there and each derived text has to
// trim for itself.
TEST(Runtime, DerivedTexts) {
  Runtime r = tunnel("t", " box ", 0, 0);
  r.APIBase = "http://127.0.0.1:8000";
  r.SSHUser = " me ";
  r.APIToken = "tok";
  EXPECT_TRUE(r.UsesSSHTunnel());
  EXPECT_EQ(r.SSHTarget(), "me@box");
  EXPECT_EQ(r.DisplayMeta(), "http://127.0.0.1:8000 · ssh me@box → 8000 · token");
  r.SocketPath = " /s.sock ";
  EXPECT_EQ(r.DisplayMeta(), "http://127.0.0.1:8000 · ssh me@box → 8000 · token · /s.sock");

  // A token of blanks reads as no token, and a user without a host does not make a tunnel, so the
  // summary has no ssh part even though SSHTarget gives "me@".
  Runtime direct = profile("d", " http://d ");
  direct.APIToken = "  ";
  direct.SSHUser = "me";
  EXPECT_FALSE(direct.UsesSSHTunnel());
  EXPECT_EQ(direct.SSHTarget(), "me@");
  EXPECT_EQ(direct.DisplayMeta(), "http://d · no token");
  EXPECT_EQ(Runtime{}.DisplayMeta(), "no token");

  Runtime hostOnly = tunnel("h", "box", 9000, 0);
  EXPECT_EQ(hostOnly.SSHTarget(), "box");
  EXPECT_EQ(hostOnly.DisplayMeta(), "ssh box → 9000 · no token");
}

TEST(Runtime, PortsAndTunnelBase) {
  // Negative ports must behave like 0. An unset local port stays 0 as the effective one, while the
  // tunnel address falls back to the remote port and then to 8000.
  const struct {
    int64_t ssh, remote, local;
    int64_t effectiveSSH, effectiveRemote, effectiveLocal;
    std::string tunnelBase;
  } cases[] = {
      {0, 0, 0, 22, 8000, 0, "http://127.0.0.1:8000"},
      {-1, -1, -1, 22, 8000, 0, "http://127.0.0.1:8000"},
      {2222, 9000, 0, 2222, 9000, 0, "http://127.0.0.1:9000"},
      {0, 9000, 18000, 22, 9000, 18000, "http://127.0.0.1:18000"},
  };
  for (const auto& c : cases) {
    Runtime r;
    r.SSHPort = c.ssh;
    r.RemoteAPIPort = c.remote;
    r.LocalPort = c.local;
    EXPECT_EQ(r.EffectiveSSHPort(), c.effectiveSSH);
    EXPECT_EQ(r.EffectiveRemoteAPIPort(), c.effectiveRemote);
    EXPECT_EQ(r.EffectiveLocalPort(), c.effectiveLocal);
    EXPECT_EQ(r.TunnelAPIBase(), c.tunnelBase);
  }
}

// Blank texts are passed over rather than returned, the first real one comes back trimmed, and
// later ones are ignored. An empty list gives an empty string, as a list of blanks does.
TEST(FirstNonEmptyString, SkipsBlanksAndTrims) {
  EXPECT_EQ(firstNonEmptyString({"", "  ", " b ", "c"}), "b");
  EXPECT_EQ(firstNonEmptyString({" ", ""}), "");
  EXPECT_EQ(firstNonEmptyString({}), "");
}

}  // namespace
}  // namespace ozmira::client
