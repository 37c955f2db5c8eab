// Keys typed after "/attach " on the main screen of 130x40 (each key's
// Update and the View after it), in folders of 100,000 entries against the
// same in folders of 10 entries in this run; the palette shows at most five
// rows either way, so a key may cost at most twice as much. Measured with a
// key inside a folder already listed (typed and erased; a prefix every entry
// has and one no entry has), and with the key that names a new folder: "/"
// after the folder's name, then erased, each asking for a listing that a
// worker makes. That listing, as the worker makes it, is measured apart.
// The folders are made in a temporary directory and removed at the end.
// The exit status is non-zero when a goal is missed.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/goals.h"
#include "term/cmd.h"
#include "term/key.h"
#include "term/msg.h"
#include "tui/init.h"
#include "tui/shell/folder_reading.h"

namespace {

using ozmira::tui::Model;

constexpr double kLimit = 2.0;

// Folders of "file-N" entries under one temporary directory, made on first
// use and removed when the program ends.
class Folders {
 public:
  ~Folders() {
    std::error_code error;
    if (!root_.empty()) std::filesystem::remove_all(root_, error);
  }

  const std::string& of(int entries) {
    if (root_.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "attach-bench-XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr) std::perror("mkdtemp");
      root_ = pattern;
    }
    auto [it, fresh] = made_.try_emplace(entries);
    if (fresh) {
      const std::filesystem::path folder = root_ / std::to_string(entries);
      std::filesystem::create_directory(folder);
      for (int i = 0; i < entries; ++i) std::ofstream(folder / ("file-" + std::to_string(i)));
      it->second = folder.string();
    }
    return it->second;
  }

 private:
  std::filesystem::path root_;
  std::map<int, std::string> made_;
};

Folders folders;

// Runs the folder listing a command asks for, if it does, and hands its
// message to the model, as the loop does once a worker has made it.
void deliverListing(Model& m, ozmira::term::Cmd cmd) {
  if (cmd.isBatch()) {
    for (ozmira::term::Cmd& member : cmd.takeMembers()) deliverListing(m, std::move(member));
  } else if (cmd.label() == "listFolder") {
    deliverListing(m, m.Update(cmd.run()));
  }
}

// The keys typed, every listing they ask for delivered.
void type(Model& m, std::string_view keys) {
  for (const char ch : keys) deliverListing(m, m.Update(ozmira::term::makeKey(std::string(1, ch))));
}

// The main screen of 130x40 in `cwd` with `typed` in the composer, drawn.
Model typedIn(const std::string& cwd, std::string_view typed) {
  ozmira::client::Config cfg;
  cfg.CWD = cwd;
  Model m = ozmira::tui::New(nullptr, cwd, ozmira::protocol::HelloResult{}, cfg);
  m.Update(ozmira::term::WindowSizeMsg{130, 40});
  type(m, typed);
  benchmark::DoNotOptimize(m.View());
  return m;
}

// In a folder of `entries` entries with "/attach " typed: `key` typed and
// erased, each followed by a frame.
void keyAfterAttach(benchmark::State& state, std::string_view key) {
  Model m = typedIn(folders.of(static_cast<int>(state.range(0))), "/attach ");
  const ozmira::term::KeyMsg typed = ozmira::term::makeKey(key);
  const ozmira::term::KeyMsg erased = ozmira::term::makeKey("backspace");
  for (auto _ : state) {
    m.Update(typed);
    benchmark::DoNotOptimize(m.View());
    m.Update(erased);
    benchmark::DoNotOptimize(m.View());
  }
}

void BM_KeyEveryEntryMatches(benchmark::State& state) { keyAfterAttach(state, "f"); }
void BM_KeyNoEntryMatches(benchmark::State& state) { keyAfterAttach(state, "q"); }

// In the folders' parent with "/attach <folder>" typed: "/" typed, naming
// the folder of `entries` entries, and erased, naming the parent again,
// each followed by a frame. The listings they ask for are left to workers.
void BM_KeyNamingANewFolder(benchmark::State& state) {
  const std::filesystem::path folder = folders.of(static_cast<int>(state.range(0)));
  Model m = typedIn(folder.parent_path().string(), "/attach " + folder.filename().string());
  const ozmira::term::KeyMsg slash = ozmira::term::makeKey("/");
  const ozmira::term::KeyMsg erased = ozmira::term::makeKey("backspace");
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.Update(slash));
    benchmark::DoNotOptimize(m.View());
    benchmark::DoNotOptimize(m.Update(erased));
    benchmark::DoNotOptimize(m.View());
  }
}

// The listing a worker makes of a folder of `entries` entries: printed,
// not a goal, since it holds up no key.
void BM_ListFolder(benchmark::State& state) {
  const std::string& folder = folders.of(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ozmira::tui::listFolderCmd(folder, 1).run());
}

BENCHMARK(BM_KeyEveryEntryMatches)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyNoEntryMatches)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyNamingANewFolder)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListFolder)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

void ozmira::bench::checkGoals(Goals& goals) {
  for (const std::string name : {"BM_KeyEveryEntryMatches", "BM_KeyNoEntryMatches", "BM_KeyNamingANewFolder"}) {
    goals.timeRatioAtMost(name + ": 100,000 entries / 10 entries", name + "/100000", name + "/10", kLimit);
  }
}
