#include "client/transport.h"

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "client/socket_address.h"
#include "client/wire.h"

namespace ozmira::client {

namespace {

base::Error connectionClosed() { return base::Error(std::string(kConnectionClosed), base::ErrorKind::Closed); }

base::Result<int> dialUnix(const std::string& path) {
  std::string context = "dial unix " + path;
  const auto address = unixAddress(path);
  if (!address) return base::fail(base::errnoError(context, ENAMETOOLONG));
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return base::fail(base::errnoError(context, errno));
  int rc;
  do {
    rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int saved = errno;
    ::close(fd);
    return base::fail(base::errnoError(context, saved));
  }
  return fd;
}

base::Result<int> dialTcp(const std::string& hostPort) {
  std::string context = "dial tcp " + hostPort;
  auto found = resolveHostPort(hostPort);
  if (!found) return base::fail(found.error().wrap(context));
  int lastErrno = ECONNREFUSED;
  int fd = -1;
  for (addrinfo* candidate = found->get(); candidate != nullptr; candidate = candidate->ai_next) {
    fd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC, candidate->ai_protocol);
    if (fd < 0) {
      lastErrno = errno;
      continue;
    }
    int rc;
    do {
      rc = ::connect(fd, candidate->ai_addr, candidate->ai_addrlen);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) break;
    lastErrno = errno;
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) return base::fail(base::errnoError(context, lastErrno));
  // Request lines go out at once instead of waiting to fill a segment.
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  return fd;
}

}  // namespace

base::Result<std::shared_ptr<Transport>> Transport::Dial(std::string_view socket) {
  const SocketEndpoint endpoint = parseSocketEndpoint(socket);
  auto fd = endpoint.tcp ? dialTcp(endpoint.address) : dialUnix(endpoint.address);
  if (!fd) return base::fail(fd.error());
  return newTransport(*fd);
}

std::shared_ptr<Transport> Transport::newTransport(int fd) {
  std::shared_ptr<Transport> transport(new Transport(fd, ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)));
  transport->reader_ = std::thread([self = transport.get()] { self->readLoop(); });
  return transport;
}

Transport::~Transport() { (void)Close(); }

base::Result<base::json::Value> Transport::call(const base::Context& ctx, std::string_view method,
                                                std::string params) {
  std::string id = std::to_string(nextID_.fetch_add(1, std::memory_order_relaxed) + 1);
  auto slot = std::make_shared<Slot>(1);
  {
    std::lock_guard guard(mu_);
    // After shutdown the request still goes out, but nothing will answer it.
    if (shutDown_) {
      slot->close();
    } else {
      pending_.emplace(id, slot);
    }
  }
  if (auto written = writeLine(encodeRequestLine(id, method, std::move(params))); !written) {
    removePending(id);
    return base::fail(written.error());
  }
  auto reply = awaitReply(*slot, ctx);
  if (!reply) {
    if (reply.error().is(base::ErrorKind::Closed)) return base::fail(connectionClosed());
    // A reply that comes later finds no entry and is dropped.
    removePending(id);
    return base::fail(reply.error());
  }
  if (reply->Error) return base::fail(reply->Error->Message);
  return std::move(reply->Result);
}

base::Result<protocol::Response> Transport::awaitReply(Slot& slot, const base::Context& ctx) {
  if (wakeFd_ < 0) return slot.receive(ctx);
  // Another caller reading the socket may have handed the reply over already.
  if (auto reply = slot.tryReceive()) return std::move(*reply);
  std::unique_lock reading(readMu_, std::try_to_lock);
  if (!reading) {
    // Whoever holds the socket hands the reply over; the reader thread
    // stays on the socket until this call has it.
    WaitingForHandOver waiting(*this);
    return slot.receive(ctx);
  }
  // Once the stream is over the slot holds the reply or is closed.
  if (readEnded_) return slot.receive(ctx);
  callerOnSocket(true);
  auto reply = readForReply(slot, ctx);
  callerOnSocket(false);
  return reply;
}

base::Result<protocol::Response> Transport::readForReply(Slot& slot, const base::Context& ctx) {
  // A cancel wakes the wait on the socket; a deadline is its time-out.
  auto wake = ctx.onCancel([this] {
    const uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof(one));
  });
  while (true) {
    if (auto reply = slot.tryReceive()) return std::move(*reply);
    if (auto ended = ctx.err()) return base::fail(*ended);
    waitReadable(true, ctx.deadline());
    if (!readAvailable()) {
      // The slot is closed now, unless the reply came with the last bytes.
      return slot.receive(ctx);
    }
  }
}

void Transport::callerOnSocket(bool reading) {
  bool wake;
  {
    std::lock_guard guard(leaveMu_);
    callerReading_ = reading;
    if (reading) ++readingCall_;
    if (!reading) callerLeft_ = base::Clock::now();
    wake = !reading && readerParked_;
  }
  if (wake) readerWake_.notify_one();
}

Transport::WaitingForHandOver::WaitingForHandOver(Transport& transport) : transport_(transport) {
  {
    std::lock_guard guard(transport_.leaveMu_);
    ++transport_.handOvers_;
  }
  transport_.readerWake_.notify_one();
}

Transport::WaitingForHandOver::~WaitingForHandOver() {
  std::lock_guard guard(transport_.leaveMu_);
  --transport_.handOvers_;
}

base::Result<> Transport::writeLine(std::string_view line) {
  std::lock_guard guard(writeMu_);
  if (fdClosed_) return base::fail(base::errnoError("write", EBADF));
  while (!line.empty()) {
    // MSG_NOSIGNAL: a peer that went away gives EPIPE, not a fatal SIGPIPE.
    ssize_t n = ::send(fd_, line.data(), line.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return base::fail(base::errnoError("write", errno));
    }
    line.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

void Transport::removePending(const std::string& id) {
  std::lock_guard guard(mu_);
  pending_.erase(id);
}

void Transport::readLoop() {
  while (true) {
    {
      // Calls back to back read the socket themselves: leave it to them
      // while one reads and until none has for a moment, so that their
      // replies never wake this thread, unless a call waits for a hand-over
      // or Close has begun. A caller that leaves does not wake this thread
      // (that would cost every call a wake-up); the thread looks again
      // after a moment, and each look that finds calls still at it doubles
      // the moment, up to kLeaveToCallersAtMost. When one call reads for a
      // whole moment the thread parks until that call leaves, so a long
      // call costs no wake-ups either.
      std::unique_lock leaving(leaveMu_);
      auto moment = kLeaveToCallers;
      uint64_t seen = 0;  // the reading call at the last look
      while (handOvers_ == 0 && !closing_) {
        const auto now = base::Clock::now();
        if (callerReading_ && readingCall_ == seen) {
          readerParked_ = true;
          readerWake_.wait(leaving);
          readerParked_ = false;
          continue;
        }
        if (!callerReading_ && now >= callerLeft_ + moment) break;
        if (callerReading_) seen = readingCall_;
        readerWake_.wait_until(leaving, (callerReading_ ? now : callerLeft_) + moment);
        moment = std::min(2 * moment, kLeaveToCallersAtMost);
      }
    }
    // The socket stays free to callers while this thread waits on it.
    waitReadable(false, std::nullopt);
    std::lock_guard reading(readMu_);
    if (readEnded_ || !readAvailable()) return;
  }
}

bool Transport::readAvailable() {
  ssize_t n;
  do {
    n = ::recv(fd_, chunk_.data(), chunk_.size(), MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  if (n > 0) {
    scanner_.feed(std::string_view(chunk_.data(), static_cast<size_t>(n)));
    while (auto line = scanner_.next()) handleLine(*line);
    flushEvents();
    if (!scanner_.tooLong()) return true;
  } else if (auto last = scanner_.finish()) {
    handleLine(*last);
    flushEvents();
  }
  readEnded_ = true;
  // The socket itself stays open until Close.
  shutdown();
  return false;
}

void Transport::handleLine(std::string_view line) {
  auto response = decodeResponseLine(line);
  if (!response) return;
  if (!response->Event.empty()) {
    readEvents_.push_back(std::move(*response));
    return;
  }
  // Events the runtime wrote before this reply are out before it.
  flushEvents();
  deliverReply(std::move(*response));
}

void Transport::waitReadable(bool wakeable, std::optional<base::Clock::time_point> deadline) {
  pollfd watched[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  timespec timeout{};
  if (deadline) {
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - base::Clock::now());
    left = std::max(left, std::chrono::nanoseconds::zero());
    timeout.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
    timeout.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
  }
  // EINTR only sends the caller round its checks again.
  (void)::ppoll(watched, wakeable ? 2 : 1, deadline ? &timeout : nullptr, nullptr);
  if (wakeable && (watched[1].revents & POLLIN) != 0) {
    uint64_t count;
    (void)!::read(wakeFd_, &count, sizeof(count));
  }
}

void Transport::flushEvents() {
  // Unbounded: never waits for the interface. One wake-up for the lot, so a
  // receiver that keeps up is woken once per read rather than per event.
  if (!readEvents_.empty()) events_.sendAll(readEvents_);
}

void Transport::deliverReply(protocol::Response reply) {
  std::shared_ptr<Slot> slot;
  {
    std::lock_guard guard(mu_);
    auto it = pending_.find(reply.ID);
    if (it == pending_.end()) return;  // never sent, already answered, or given up
    slot = std::move(it->second);
    pending_.erase(it);
  }
  // One place, written once: this never waits.
  slot->send(std::move(reply));
}

void Transport::shutdown() {
  std::call_once(once_, [this] {
    // Events already taken stay readable; then receivers learn of the end.
    events_.close();
    std::unordered_map<std::string, std::shared_ptr<Slot>> waiting;
    {
      std::lock_guard guard(mu_);
      shutDown_ = true;
      waiting.swap(pending_);
    }
    for (auto& [id, slot] : waiting) slot->close();
  });
}

base::Result<> Transport::Close() {
  std::lock_guard closing(closeMu_);
  shutdown();
  {
    std::lock_guard guard(writeMu_);
    if (fdClosed_) return base::fail(base::errnoError("close", EBADF));
  }
  // Wakes whoever reads, the reader thread or a caller, to find the end, and
  // a writer blocked in send.
  ::shutdown(fd_, SHUT_RDWR);
  {
    std::lock_guard guard(leaveMu_);
    closing_ = true;
  }
  readerWake_.notify_one();
  if (reader_.joinable()) reader_.join();
  {
    // A caller still reading lets go of the socket before it is closed.
    std::lock_guard reading(readMu_);
  }
  if (wakeFd_ >= 0) ::close(wakeFd_);
  std::lock_guard guard(writeMu_);
  fdClosed_ = true;
  if (::close(fd_) != 0) return base::fail(base::errnoError("close", errno));
  return {};
}

}  // namespace ozmira::client
