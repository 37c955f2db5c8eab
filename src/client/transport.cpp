#include "client/transport.h"

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "client/line_scanner.h"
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
  std::shared_ptr<Transport> transport(new Transport(fd));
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
  // A peer on this machine often answers within microseconds: looking for
  // the reply for a moment before sleeping saves the caller a wake-up.
  const auto spinUntil = base::Clock::now() + kReplySpin;
  while (base::Clock::now() < spinUntil) {
    if (auto reply = slot.tryReceive()) return std::move(*reply);
    std::this_thread::yield();
  }
  return slot.receive(ctx);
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
  LineScanner scanner;
  std::string chunk(64 * 1024, '\0');
  // Events of one read go into the channel together, so a receiver that
  // keeps up is woken once per read rather than once per event.
  std::vector<protocol::Response> events;
  auto handle = [&](std::string_view line) {
    auto response = decodeResponseLine(line);
    if (!response) return;
    if (!response->Event.empty()) {
      events.push_back(std::move(*response));
      return;
    }
    // Events the runtime wrote before this reply are out before it.
    flushEvents(events);
    deliverReply(std::move(*response));
  };
  while (true) {
    ssize_t n = ::recv(fd_, chunk.data(), chunk.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (auto last = scanner.finish()) handle(*last);
      break;
    }
    scanner.feed(std::string_view(chunk.data(), static_cast<size_t>(n)));
    while (auto line = scanner.next()) handle(*line);
    flushEvents(events);
    if (scanner.tooLong()) break;
  }
  flushEvents(events);
  // The socket itself stays open until Close.
  shutdown();
}

void Transport::flushEvents(std::vector<protocol::Response>& events) {
  // Unbounded: never waits for the interface.
  for (auto& event : events) events_.send(std::move(event));
  events.clear();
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
  // Wakes a reader blocked in recv and a writer blocked in send.
  ::shutdown(fd_, SHUT_RDWR);
  if (reader_.joinable()) reader_.join();
  std::lock_guard guard(writeMu_);
  fdClosed_ = true;
  if (::close(fd_) != 0) return base::fail(base::errnoError("close", errno));
  return {};
}

}  // namespace ozmira::client
