#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/channel.h"
#include "base/context.h"
#include "base/error.h"
#include "base/json.h"
#include "base/record.h"
#include "client/line_scanner.h"
#include "protocol/line.h"

namespace ozmira::client {

// The text every waiting Call ends with once the connection is gone.
inline constexpr std::string_view kConnectionClosed = "Ozmira Rude connection closed";

// One live connection to the runtime's plugin socket. Any number of threads
// may Call at once: each request gets the next id, its reply is routed back
// by that id, and replies may come in any order. A reader thread takes every
// line the runtime writes, but a caller waiting for its reply reads the
// socket itself while nobody else does, so the reply wakes it directly.
// Pushed events go into the unbounded Events() channel, so no reader ever
// waits for the interface.
// Shared by reference (shared_ptr); never copied.
class Transport {
 public:
  // Connects to the socket setting: "tcp://host:port", or else a Unix socket
  // path. No time limit of its own; a failed connect gives its error.
  static base::Result<std::shared_ptr<Transport>> Dial(std::string_view socket);

  ~Transport();
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // Sends one request and waits for its reply, ctx's end or the end of the
  // connection. params is any record or JSON value our writer encodes
  // (methods without arguments pass base::json::Object{}). An error reply
  // gives an error with the reply's message alone.
  template <typename Params>
  base::Result<> Call(const base::Context& ctx, std::string_view method, const Params& params) {
    auto reply = call(ctx, method, base::json::encode(params));
    if (!reply) return base::fail(reply.error());
    return {};
  }

  // The same, decoding the reply's result into `result`, which changes only
  // when the whole result decodes (an absent or null result leaves it).
  template <typename Params, typename Target>
  base::Result<> Call(const base::Context& ctx, std::string_view method, const Params& params, Target& result) {
    auto reply = call(ctx, method, base::json::encode(params));
    if (!reply) return base::fail(reply.error());
    return base::json::decodeInto(*reply, result);
  }

  // Pushed events, in the order the runtime wrote them. Closed when the
  // transport shuts down; events already in it are still received first.
  base::Channel<protocol::Response>& Events() { return events_; }

  // Shuts the transport down (every waiting Call ends with
  // kConnectionClosed, the event channel closes), wakes the reader and
  // closes the socket. A second Close closes nothing and reports the socket
  // as already closed.
  base::Result<> Close();

  // A transport over an already connected stream socket, which it then
  // owns; starts the reader. Dial uses it; so do tests over socket pairs.
  static std::shared_ptr<Transport> newTransport(int fd);

 private:
  using Slot = base::Channel<protocol::Response>;
  // How long the reader thread leaves the socket to callers after one of
  // them last read it, at first and at most (see readLoop): calls back to
  // back then wake the thread only now and then, and events that come
  // after the last of them wait no longer than a frame of the interface.
  // A caller waiting for a hand-over never waits for this.
  static constexpr std::chrono::milliseconds kLeaveToCallers{2};
  static constexpr std::chrono::milliseconds kLeaveToCallersAtMost{16};

  explicit Transport(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {}

  // The id, the write and the wait of one request; gives the reply's result.
  base::Result<base::json::Value> call(const base::Context& ctx, std::string_view method, std::string params);
  base::Result<> writeLine(std::string_view line);
  void removePending(const std::string& id);
  base::Result<protocol::Response> awaitReply(Slot& slot, const base::Context& ctx);
  // Reads the socket until the reply is in slot; readMu_ held.
  base::Result<protocol::Response> readForReply(Slot& slot, const base::Context& ctx);
  // Notes that a caller starts or stops reading the socket.
  void callerOnSocket(bool reading);
  // While one lives, a caller waits for its reply to be handed over by
  // whoever reads the socket, and the reader thread does not leave the
  // socket to callers.
  class WaitingForHandOver {
   public:
    explicit WaitingForHandOver(Transport& transport);
    ~WaitingForHandOver();
    WaitingForHandOver(const WaitingForHandOver&) = delete;
    WaitingForHandOver& operator=(const WaitingForHandOver&) = delete;

   private:
    Transport& transport_;
  };
  void readLoop();
  // Reads what the socket holds without waiting and handles its lines;
  // readMu_ held. False once the stream is over, for good.
  bool readAvailable();
  void handleLine(std::string_view line);
  // Sleeps until the socket has bytes, the deadline passes or, when
  // wakeable, wakeFd_ is written.
  void waitReadable(bool wakeable, std::optional<base::Clock::time_point> deadline);
  void flushEvents();
  void deliverReply(protocol::Response reply);
  // Runs once, whoever calls it first: ends every waiting Call and closes
  // the event channel.
  void shutdown();

  int fd_;
  // An eventfd that wakes a caller reading for its reply when its context
  // is canceled; -1 when none could be made, and callers only wait.
  int wakeFd_;
  std::mutex writeMu_;  // serialises request lines; guards fdClosed_
  bool fdClosed_ = false;

  std::mutex mu_;  // guards pending_ and shutDown_
  std::unordered_map<std::string, std::shared_ptr<Slot>> pending_;
  bool shutDown_ = false;

  std::atomic<uint64_t> nextID_{0};

  base::Channel<protocol::Response> events_;  // unbounded

  // The right to read the socket, taken by the reader thread while it
  // handles bytes and by a caller while it waits for its reply: the reply
  // then wakes the caller straight from the socket rather than through a
  // hand-over from the reader thread, which on a busy machine waits for a
  // free core. Guards the reading state below. Taken before mu_.
  std::mutex readMu_;
  LineScanner scanner_;
  std::string chunk_ = std::string(64 * 1024, '\0');
  // Events of one read go into the channel together.
  std::vector<protocol::Response> readEvents_;
  bool readEnded_ = false;

  std::mutex leaveMu_;  // guards the six below
  // Whether a caller reads the socket, which one (counting from 1), and
  // when one last stopped; how many callers wait for a hand-over; whether
  // Close has begun. The reader thread leaves the socket to callers only
  // while neither of the last two; parked, it waits with no time-out for
  // the reading caller to leave.
  bool callerReading_ = false;
  uint64_t readingCall_ = 0;
  bool readerParked_ = false;
  base::Clock::time_point callerLeft_{};
  int handOvers_ = 0;
  bool closing_ = false;
  std::condition_variable readerWake_;

  std::once_flag once_;
  std::mutex closeMu_;  // one Close at a time
  std::thread reader_;
};

}  // namespace ozmira::client
