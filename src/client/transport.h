#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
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
#include "protocol/line.h"

namespace ozmira::client {

// The text every waiting Call ends with once the connection is gone.
inline constexpr std::string_view kConnectionClosed = "Ozmira Rude connection closed";

// One live connection to the runtime's plugin socket. Any number of threads
// may Call at once: each request gets the next id, its reply is routed back
// by that id, and replies may come in any order. A reader thread takes every
// line the runtime writes; pushed events go into the unbounded Events()
// channel, so the reader never waits for the interface.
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
  // How long a caller looks for its reply before it sleeps.
  static constexpr std::chrono::microseconds kReplySpin{100};

  explicit Transport(int fd) : fd_(fd) {}

  // The id, the write and the wait of one request; gives the reply's result.
  base::Result<base::json::Value> call(const base::Context& ctx, std::string_view method, std::string params);
  base::Result<> writeLine(std::string_view line);
  void removePending(const std::string& id);
  base::Result<protocol::Response> awaitReply(Slot& slot, const base::Context& ctx);
  void readLoop();
  void flushEvents(std::vector<protocol::Response>& events);
  void deliverReply(protocol::Response reply);
  // Runs once, whoever calls it first: ends every waiting Call and closes
  // the event channel.
  void shutdown();

  int fd_;
  std::mutex writeMu_;  // serialises request lines; guards fdClosed_
  bool fdClosed_ = false;

  std::mutex mu_;  // guards pending_ and shutDown_
  std::unordered_map<std::string, std::shared_ptr<Slot>> pending_;
  bool shutDown_ = false;

  std::atomic<uint64_t> nextID_{0};

  base::Channel<protocol::Response> events_;  // unbounded

  std::once_flag once_;
  std::mutex closeMu_;  // one Close at a time
  std::thread reader_;
};

}  // namespace ozmira::client
