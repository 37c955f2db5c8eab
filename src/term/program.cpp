/*
 * Drives a model through a single-threaded event loop that waits in one poll on signals, the inbox
 * and the terminal input. Each step turns what arrived into messages, hands them to Update one by
 * one, starts the command that comes back and draws when a frame is due. Ordinary commands run on
 * workers and return their result through the shared inbox; idle commands run on the loop's own
 * thread. The first cause to end the loop is kept and later messages are dropped. After the loop
 * the terminal is restored before the result is chosen.
 */
#include "term/program.h"

#include <cerrno>
#include <deque>
#include <csignal>
#include <optional>
#include <poll.h>

#include "base/files.h"
#include "term/alt_signal_stack.h"
#include "term/background.h"
#include "term/decoder.h"
#include "term/inbox.h"
#include "term/renderer.h"
#include "term/signals.h"
#include "term/terminal.h"
#include "term/workers.h"
#include "text/environment.h"

namespace ozmira::term {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kFrameInterval = std::chrono::microseconds(1'000'000 / 60);
constexpr std::size_t kReadSize = 64 * 1024;

// A command threw on its worker.
struct PanicMsg {};

enum class Ending { Running, Quit, Terminated, Interrupted, Panicked, Failed };

class Loop {
 public:
  Loop(Model& model, const ProgramOptions& options, std::shared_ptr<Inbox> inbox)
      : model_(model), options_(options), terminal_(options.input, options.output),
        inbox_(std::move(inbox)) {}

  base::Result<> run(SignalWatch& signals) {
    if (auto entered = terminal_.enter(); !entered) return base::fail(entered.error().wrap("enter terminal"));
    startColors();
    size_ = terminal_.size();
    renderer_.resize(size_ ? size_->height : 0);
    // Init's commands start before the first size is delivered, but their results wait in the
    // inbox or the idle queue until step(), so Update sees the size first when it is known.
    guarded([&] { start(model_.Init()); });
    dirty_ = true;
    if (size_) deliver(*size_);
    while (ending_ == Ending::Running) step(signals);
    terminal_.restore();
    text::setDefaultColorProfile(profile_);
    inbox_->close();
    switch (ending_) {
      case Ending::Interrupted: return base::fail(std::string(kInterruptedError));
      case Ending::Panicked: return base::fail(std::string(kPanicError));
      case Ending::Failed: return base::fail(failure_);
      default: return {};
    }
  }

 private:
  template <typename Fn>
  void guarded(Fn&& fn) {
    // Model code runs inside this, so an exception ends the loop instead of unwinding past the
    // call in run() that restores the terminal.
    try {
      fn();
    } catch (...) {
      end(Ending::Panicked);
    }
  }

  void end(Ending ending) {
    // The first ending wins: a Quit followed by a SIGINT still returns success.
    if (ending_ == Ending::Running) ending_ = ending;
  }

  void start(Cmd cmd) {
    if (!cmd) return;
    if (cmd.isBatch()) {
      for (auto& member : cmd.takeMembers()) start(std::move(member));
      return;
    }
    if (cmd.isIdle()) {
      idle_.push_back(std::move(cmd));
      return;
    }
    // The task owns a share of the inbox, so a command that outlives the loop still has somewhere
    // to post. An exception must not leave the worker's thread, hence the PanicMsg, which ends the
    // loop when it is delivered.
    workers_.run([inbox = inbox_, cmd = std::move(cmd)]() mutable {
      Msg msg;
      try {
        msg = cmd.run();
      } catch (...) {
        msg = PanicMsg{};
      }
      inbox->post(std::move(msg));
    });
  }

  // The colours for the terminal as its environment describes it, and the
  // question about its background, whose answer may change them.
  void startColors() {
    profile_ = text::defaultColorProfile();
    terminalBackground_ = backgroundFromEnvironment(text::processEnvironment);
    fitColors();
    text::setDefaultColorProfile(colors_.renderProfile());
    // Without colours or without a terminal at both ends nothing is asked; the deadline stays
    // unset and the first frame is not held back.
    if (profile_ == text::ColorProfile::NoColor || !::isatty(options_.input) || !::isatty(options_.output)) return;
    base::writeAllBytes(options_.output, backgroundQuery());
    backgroundDeadline_ = Clock::now() + options_.backgroundTimeout;
  }

  void fitColors() {
    colors_ = text::ScreenColors(profile_, options_.ground, terminalBackground_);
    renderer_.paint(colors_.groundSgr());
  }

  // The terminal told its background, perhaps after the first frame: the
  // next frame is fitted to it (on a cleared screen when the ground changed).
  void onBackground(text::Rgb color) {
    backgroundDeadline_.reset();
    if (terminalBackground_ == color) return;
    terminalBackground_ = color;
    fitColors();
    dirty_ = true;
  }

  void deliver(Msg msg) {
    // Messages behind a Quit in the same batch stop here, so Update is not called once an ending
    // is set.
    if (ending_ != Ending::Running) return;
    if (auto* background = std::any_cast<BackgroundColorMsg>(&msg)) return onBackground(background->color);
    if (std::any_cast<DeviceAttributesMsg>(&msg)) return backgroundDeadline_.reset();
    if (std::any_cast<QuitMsg>(&msg)) return end(Ending::Quit);
    if (std::any_cast<PanicMsg>(&msg)) return end(Ending::Panicked);
    guarded([&] { start(model_.Update(std::move(msg))); });
    dirty_ = true;
  }

  void deliverAll(std::vector<Msg>& msgs) {
    for (auto& msg : msgs) deliver(std::move(msg));
  }

  // One wait for input, signals, messages or the next due frame, and what
  // follows from it.
  void step(SignalWatch& signals) {
    // poll ignores a negative descriptor, which is how the input drops out after its end; a
    // descriptor at end of file would otherwise wake every wait at once.
    pollfd fds[3] = {{signals.fd(), POLLIN, 0}, {inbox_->fd(), POLLIN, 0}, {-1, POLLIN, 0}};
    if (inputOpen_) fds[2].fd = options_.input;
    const auto timeout = nextTimeout();
    timespec ts{};
    if (timeout) {
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(*timeout).count();
      ts.tv_sec = ns / 1'000'000'000;
      ts.tv_nsec = ns % 1'000'000'000;
    }
    const int ready = ::ppoll(fds, 3, timeout ? &ts : nullptr, nullptr);
    if (ready < 0 && errno != EINTR) {
      failure_ = base::errnoError("wait for input", errno);
      return end(Ending::Failed);
    }
    if (ready > 0 && (fds[0].revents & POLLIN)) onSignals(signals.take());
    // Bytes whose wait ran out are keys before anything read after them.
    if (escapeDeadline_ && Clock::now() >= *escapeDeadline_) flushInput();
    // Any event counts here, not just POLLIN: a hang-up may come alone, and the read is what
    // notices it and closes the input.
    if (ready > 0 && fds[2].revents) readInput();
    if (backgroundDeadline_ && Clock::now() >= *backgroundDeadline_) backgroundDeadline_.reset();
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      auto msgs = inbox_->drain();
      for (auto& msg : msgs) deliver(std::move(msg));
    }
    // Nothing else waited: the next piece of idle work.
    if (ready == 0 && !idle_.empty() && ending_ == Ending::Running) runIdle();
    if (dirty_ && ending_ == Ending::Running && !backgroundDeadline_ && Clock::now() >= nextFrame_) draw();
  }

  void runIdle() {
    Cmd cmd = std::move(idle_.front());
    idle_.pop_front();
    Msg msg;
    guarded([&] { msg = cmd.run(); });
    deliver(std::move(msg));
  }

  // Picks the earliest of the next frame and the two deadlines; no value waits without limit, and
  // queued idle work turns the wait into a quick look. A frame held back for the background does
  // not count, or the loop would spin until the answer.
  std::optional<Clock::duration> nextTimeout() const {
    if (!idle_.empty()) return Clock::duration::zero();
    std::optional<Clock::time_point> wake;
    if (dirty_ && !backgroundDeadline_) wake = nextFrame_;
    for (const auto& deadline : {escapeDeadline_, backgroundDeadline_}) {
      if (deadline && (!wake || *deadline < *wake)) wake = deadline;
    }
    if (!wake) return std::nullopt;
    // A deadline already past gives zero, because ppoll rejects a negative timeout and that would
    // end the loop as Failed.
    return std::max(*wake - Clock::now(), Clock::duration::zero());
  }

  void onSignals(const std::vector<int>& signals) {
    bool resized = false;
    for (int sig : signals) {
      if (sig == SIGINT) end(Ending::Interrupted);
      if (sig == SIGTERM || sig == SIGHUP) end(Ending::Terminated);
      if (sig == SIGWINCH) resized = true;
    }
    if (!resized) return;
    auto size = terminal_.size();
    if (!size || size == size_) return;
    size_ = size;
    renderer_.resize(size->height);
    deliver(*size);
  }

  void readInput() {
    char buf[kReadSize];
    const ssize_t n = ::read(options_.input, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
      inputOpen_ = false;  // end of input: keep running on the other sources
      return;
    }
    const std::string_view fresh(buf, static_cast<std::size_t>(n));
    // Bytes kept from earlier reads are passed apart from the fresh ones, so the decoder can tell
    // an Escape that came alone from one that came with its next key. The consumed count covers
    // both together, which is why it is cut only after the append.
    auto decoded = decodeRead(pending_, fresh);
    pending_.append(fresh);
    pending_.erase(0, decoded.consumed);
    escapeDeadline_.reset();
    if (!pending_.empty()) escapeDeadline_ = Clock::now() + options_.escapeTimeout;
    deliverAll(decoded.msgs);
  }

  // No more bytes came for a cut-off sequence: resolve it as keys. An open
  // paste stays until its end arrives with the next read.
  void flushInput() {
    escapeDeadline_.reset();
    auto decoded = decodeInput(pending_, true);
    pending_.erase(0, decoded.consumed);
    deliverAll(decoded.msgs);
  }

  void draw() {
    dirty_ = false;
    // The interval of 16,666 microseconds runs from before View, so the time spent drawing counts
    // towards it.
    nextFrame_ = Clock::now() + kFrameInterval;
    std::string frame;
    guarded([&] { frame = model_.View(); });
    if (ending_ != Ending::Running) return;
    if (colors_.adapts()) frame = colors_.adapt(frame);
    const std::string& bytes = renderer_.render(std::move(frame));
    if (auto written = base::writeAll(options_.output, bytes, "terminal"); !written) {
      failure_ = written.error();
      end(Ending::Failed);
    }
  }

  Model& model_;
  const ProgramOptions& options_;
  Terminal terminal_;
  std::shared_ptr<Inbox> inbox_;
  Workers workers_;
  std::deque<Cmd> idle_;  // run by the loop when nothing else waits
  Renderer renderer_;
  std::optional<WindowSizeMsg> size_;
  std::string pending_;  // input bytes of a sequence not yet complete
  std::optional<Clock::time_point> escapeDeadline_;
  text::ColorProfile profile_ = text::ColorProfile::TrueColor;  // the terminal's
  std::optional<text::Rgb> terminalBackground_;
  text::ScreenColors colors_;
  // Until then the first frame waits for the terminal's background.
  std::optional<Clock::time_point> backgroundDeadline_;
  bool inputOpen_ = true;
  bool dirty_ = false;
  Clock::time_point nextFrame_{};
  Ending ending_ = Ending::Running;
  base::Error failure_;
};

}  // namespace

// The crash stack and the signal watch outlive the loop, as locals are destroyed in reverse order.
base::Result<> Program::Run() {
  AltSignalStack crashStack;
  auto signals = SignalWatch::install();
  if (!signals) return base::fail(signals.error());
  auto inbox = Inbox::create();
  if (!inbox) return base::fail(inbox.error());
  Loop loop(model_, options_, std::move(*inbox));
  return loop.run(**signals);
}

}  // namespace ozmira::term
