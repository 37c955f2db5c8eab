// A key typed into the composer with a conversation of 10,000 nodes on
// screen (the key's Update and the View after it), against the same key
// with 100 nodes in this run: typing does not render the timeline again,
// so the long conversation may cost at most 1.2 times the short one. The
// conversation holds every kind of entry the timeline draws. The exit
// status is non-zero when the goal is missed.
#include <benchmark/benchmark.h>

#include "support/conversation.h"
#include "support/goals.h"
#include "term/key.h"

namespace {

using namespace ozmira;

// A character typed and erased again: two keys per iteration, so the
// composer's text stays the same.
void BM_KeyTypedWithNodes(benchmark::State& state) {
  auto m = bench::clientWith(bench::conversation(state.range(0)));
  const term::KeyMsg typed = term::makeKey("a");
  const term::KeyMsg erased = term::makeKey("backspace");
  for (auto _ : state) {
    m->Update(typed);
    benchmark::DoNotOptimize(m->View());
    m->Update(erased);
    benchmark::DoNotOptimize(m->View());
  }
}

BENCHMARK(BM_KeyTypedWithNodes)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

void ozmira::bench::checkGoals(Goals& goals) {
  goals.timeRatioAtMost("a key typed, 10,000 / 100 nodes on screen", "BM_KeyTypedWithNodes/10000",
                        "BM_KeyTypedWithNodes/100", 1.2);
}
