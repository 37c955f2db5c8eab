// A key typed after "/attach " on the main screen of 130x40 (the key's
// Update and the View after it, then the key erased the same way) in a
// working directory of 100,000 entries, against the same in a directory of
// 10 entries in this run: the palette shows at most five rows either way,
// so the key may cost at most twice as much. Measured with a key whose
// prefix every entry has and with one no entry has. The folders are made
// in a temporary directory and removed at the end. The exit status is
// non-zero when a goal is missed.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/goals.h"
#include "term/key.h"
#include "term/msg.h"
#include "tui/init.h"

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

void type(Model& m, std::string_view keys) {
  for (const char ch : keys) m.Update(ozmira::term::makeKey(std::string(1, ch)));
}

// The main screen in a folder of `entries` entries with "/attach " typed
// and drawn; then `key` typed and erased, each followed by a frame.
void keyAfterAttach(benchmark::State& state, std::string_view key) {
  const std::string& cwd = folders.of(static_cast<int>(state.range(0)));
  ozmira::client::Config cfg;
  cfg.CWD = cwd;
  Model m = ozmira::tui::New(nullptr, cwd, ozmira::protocol::HelloResult{}, cfg);
  m.Update(ozmira::term::WindowSizeMsg{130, 40});
  type(m, "/attach ");
  benchmark::DoNotOptimize(m.View());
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

BENCHMARK(BM_KeyEveryEntryMatches)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyNoEntryMatches)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

void ozmira::bench::checkGoals(Goals& goals) {
  for (const std::string name : {"BM_KeyEveryEntryMatches", "BM_KeyNoEntryMatches"}) {
    goals.timeRatioAtMost(name + ": 100,000 entries / 10 entries", name + "/100000", name + "/10", kLimit);
  }
}
