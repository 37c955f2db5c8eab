// Renderer cost on a 200x60 screen of styled text, against writing the
// frame's bytes whole into a pipe that another thread drains, as a terminal
// reads what a program writes, in the same run. (A write to /dev/null is no
// baseline: it copies nothing.)
//   - a frame with one changed line writes at most 5% of the bytes of the
//     whole frame;
//   - rendering a whole frame (every line changed) costs at most twice
//     writing the frame itself.
// Rendering and then writing the bytes is timed too and its ratio printed.
// The ratios are printed after the table; the exit status is non-zero when
// a goal is missed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/goals.h"
#include "term/renderer.h"

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 60;
constexpr int kChangedRow = 30;

// One styled row, 200 cells: coloured words and some wide characters;
// `variant` changes its text.
std::string row(int index, int variant) {
  std::string line;
  int cells = 0;
  for (int word = 0; cells + 12 <= kWidth; ++word) {
    line += "\x1b[38;2;100;210;255m";
    line += word % 5 == 0 ? "日本" : "wd";
    line += "\x1b[0m ";
    std::string text = std::to_string(index) + ":" + std::to_string(variant) + ":" + std::to_string(word);
    text.resize(8, '.');
    line += text;
    cells += 12;
  }
  line.append(static_cast<std::size_t>(kWidth - cells), ' ');
  return line;
}

// The screen; only changedRow (or every row, for -1) shows `variant`.
std::string frame(int variant, int changedRow) {
  std::string out;
  for (int r = 0; r < kHeight; ++r) {
    if (r) out += '\n';
    out += row(r, changedRow < 0 || r == changedRow ? variant : 0);
  }
  return out;
}

// A pipe whose reader, a thread of its own, takes everything written.
class DrainedPipe {
 public:
  DrainedPipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
    read_ = fds[0];
    write_ = fds[1];
    reader_ = std::thread([fd = read_] {
      std::vector<char> buffer(1 << 16);
      while (::read(fd, buffer.data(), buffer.size()) > 0) {
      }
    });
  }
  ~DrainedPipe() {
    ::close(write_);
    reader_.join();
    ::close(read_);
  }
  DrainedPipe(const DrainedPipe&) = delete;
  DrainedPipe& operator=(const DrainedPipe&) = delete;

  void write(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t n = ::write(write_, bytes.data(), bytes.size());
      if (n <= 0) std::abort();
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

 private:
  int read_ = -1;
  int write_ = -1;
  std::thread reader_;
};

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

std::map<std::string, double> bytesPerFrame;

void BM_WriteFrameToPipe(benchmark::State& state) {
  const std::string frames[2] = {frame(1, -1), frame(2, -1)};
  const DrainedPipe pipe;
  int flip = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    pipe.write(frames[flip]);
    state.SetIterationTime(seconds(start));
    flip ^= 1;
  }
  bytesPerFrame["frame"] = static_cast<double>(frames[0].size());
}

// Renders frames alternating between two variants, writing the bytes into
// the pipe when `write` is set; the copy handed to the renderer (a fresh
// view in a real program) is made outside the timing.
void renderAlternating(benchmark::State& state, int changedRow, bool write, const char* name) {
  const std::string frames[2] = {frame(1, changedRow), frame(2, changedRow)};
  const DrainedPipe pipe;
  ozmira::term::Renderer renderer;
  renderer.resize(kHeight);
  renderer.render(frame(0, changedRow));
  int flip = 0;
  std::size_t written = 0;
  for (auto _ : state) {
    std::string view = frames[flip];
    const auto start = Clock::now();
    const std::string& bytes = renderer.render(std::move(view));
    if (write) pipe.write(bytes);
    benchmark::DoNotOptimize(bytes.data());
    state.SetIterationTime(seconds(start));
    written = bytes.size();
    flip ^= 1;
  }
  bytesPerFrame[name] = static_cast<double>(written);
}

void BM_RenderFullFrame(benchmark::State& state) { renderAlternating(state, -1, false, "full"); }
void BM_RenderAndWriteFullFrame(benchmark::State& state) { renderAlternating(state, -1, true, "full"); }
void BM_RenderOneChangedLine(benchmark::State& state) { renderAlternating(state, kChangedRow, true, "one line"); }

BENCHMARK(BM_WriteFrameToPipe)->UseManualTime();
BENCHMARK(BM_RenderFullFrame)->UseManualTime();
BENCHMARK(BM_RenderAndWriteFullFrame)->UseManualTime();
BENCHMARK(BM_RenderOneChangedLine)->UseManualTime();

}  // namespace

void ozmira::bench::checkGoals(Goals& goals) {
  const double frameBytes = bytesPerFrame["frame"];
  if (frameBytes > 0 && bytesPerFrame.contains("one line")) {
    std::printf("frame: %.0f bytes; one changed line writes %.0f bytes\n", frameBytes, bytesPerFrame["one line"]);
    goals.atMost("one changed line's bytes, in % of the frame's", 100 * bytesPerFrame["one line"] / frameBytes, 5);
  }
  goals.timeRatioAtMost("full frame render / write into a drained pipe", "BM_RenderFullFrame/manual_time",
                        "BM_WriteFrameToPipe/manual_time", 2.0);
  const auto fullAndWrite = goals.nanos("BM_RenderAndWriteFullFrame/manual_time");
  const auto writeOnly = goals.nanos("BM_WriteFrameToPipe/manual_time");
  if (fullAndWrite && writeOnly) {
    std::printf("full frame render and write / write = %.2f\n", *fullAndWrite / *writeOnly);
  }
}
