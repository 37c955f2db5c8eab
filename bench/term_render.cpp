// Renderer cost on a 200x60 screen of styled text, against writing the
// frame's bytes whole to /dev/null in the same run:
//   - a frame with one changed line writes at most 5% of the bytes of the
//     whole frame;
//   - rendering a whole frame (every line changed) costs at most twice
//     writing the frame itself.
// Rendering and then writing the bytes is timed too and its ratio printed:
// the write after a render costs more than the baseline's, as the render's
// memory traffic has pushed the kernel's path out of the caches.
// The ratios are printed after the table; the exit status is non-zero when
// a goal is missed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "recorder.h"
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

int devNull() {
  static const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  return fd;
}

void writeToDevNull(std::string_view bytes) {
  if (::write(devNull(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

std::map<std::string, double> bytesPerFrame;

void BM_WriteFrameToDevNull(benchmark::State& state) {
  const std::string frames[2] = {frame(1, -1), frame(2, -1)};
  int flip = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    writeToDevNull(frames[flip]);
    state.SetIterationTime(seconds(start));
    flip ^= 1;
  }
  bytesPerFrame["frame"] = static_cast<double>(frames[0].size());
}

// Renders frames alternating between two variants, writing the bytes to
// /dev/null when `write` is set; the copy handed to the renderer (a fresh
// view in a real program) is made outside the timing.
void renderAlternating(benchmark::State& state, int changedRow, bool write, const char* name) {
  const std::string frames[2] = {frame(1, changedRow), frame(2, changedRow)};
  ozmira::term::Renderer renderer;
  renderer.resize(kHeight);
  renderer.render(frame(0, changedRow));
  int flip = 0;
  std::size_t written = 0;
  for (auto _ : state) {
    std::string view = frames[flip];
    const auto start = Clock::now();
    const std::string& bytes = renderer.render(std::move(view));
    if (write) writeToDevNull(bytes);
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

BENCHMARK(BM_WriteFrameToDevNull)->UseManualTime();
BENCHMARK(BM_RenderFullFrame)->UseManualTime();
BENCHMARK(BM_RenderAndWriteFullFrame)->UseManualTime();
BENCHMARK(BM_RenderOneChangedLine)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();

  const auto time = [&](const char* name) {
    return recorder.nanos[std::string(name) + "/manual_time"];
  };
  const double writeOnly = time("BM_WriteFrameToDevNull");
  const double full = time("BM_RenderFullFrame");
  const double fullAndWrite = time("BM_RenderAndWriteFullFrame");
  if (writeOnly <= 0 || full <= 0 || bytesPerFrame["frame"] <= 0) return 0;  // filtered out
  const double costRatio = full / writeOnly;
  const double byteShare = bytesPerFrame["one line"] / bytesPerFrame["frame"];
  std::printf("frame: %.0f bytes; one changed line writes %.0f bytes = %.2f%% of it (goal <= 5%%)\n",
              bytesPerFrame["frame"], bytesPerFrame["one line"], 100 * byteShare);
  std::printf("full frame render / write = %.2f (goal <= 2)\n", costRatio);
  if (fullAndWrite > 0) std::printf("full frame render and write / write = %.2f\n", fullAndWrite / writeOnly);
  return byteShare <= 0.05 && costRatio <= 2.0 ? 0 : 1;
}
