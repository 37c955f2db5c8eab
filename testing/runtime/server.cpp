/*
 * Accepts client and control connections and serves each on its own thread, reading one JSON
 * message per line. Listeners are added first, then start gives each an accepting thread. A
 * client's line goes to the scenario, and the reply and its events are sent at once or through the
 * scheduler, whose tasks share ownership of the connection. mu_ guards the connection maps, the
 * serving threads and the stopping flag; stop ends the accepting threads, the scheduler and the
 * serving threads, in that order.
 */
#include "runtime/server.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "runtime/control.h"

namespace ozmira::testruntime {

Connection::~Connection() { ::close(fd_); }

bool Connection::send(std::string_view bytes) {
  // The serving thread and the scheduler's thread both write here; the lock keeps their lines from
  // mixing.
  std::lock_guard guard(writeMu_);
  return sendAll(fd_, bytes);
}

// Shuts the socket down without closing it, which wakes a blocked reader while the descriptor
// stays valid until the last owner of the connection is gone.
void Connection::hangUp() { ::shutdown(fd_, SHUT_RDWR); }

Server::Server(Scenario scenario, std::unique_ptr<RequestLog> log)
    : scenario_(std::move(scenario)), log_(std::move(log)) {}

Server::~Server() {
  stop();
  for (const auto& listener : listeners_) ::close(listener.fd);
}

Expected<> Server::listenUnix(const std::string& path) {
  auto fd = testruntime::listenUnix(path);
  if (!fd) return std::unexpected(fd.error());
  listeners_.push_back({*fd, Role::Client});
  return {};
}

Expected<std::string> Server::listenTcp(std::string_view hostPort) {
  auto listener = testruntime::listenTcp(hostPort);
  if (!listener) return std::unexpected(listener.error());
  listeners_.push_back({listener->fd, Role::Client});
  // Keeps the host part up to the last colon and appends the port the listener reports.
  return std::string(hostPort.substr(0, hostPort.rfind(':'))) + ":" + std::to_string(listener->port);
}

Expected<> Server::listenControl(const std::string& path) {
  auto fd = testruntime::listenUnix(path);
  if (!fd) return std::unexpected(fd.error());
  listeners_.push_back({*fd, Role::Control});
  return {};
}

void Server::start() {
  for (const auto& listener : listeners_) acceptors_.emplace_back([this, listener] { acceptLoop(listener); });
}

void Server::stop() {
  {
    std::lock_guard guard(mu_);
    if (stopping_) return;
    stopping_ = true;
  }
  // Shutting a listener down makes its blocked accept return.
  for (const auto& listener : listeners_) ::shutdown(listener.fd, SHUT_RDWR);
  // Joined before the serving threads are collected, so that no new one can be added after the
  // swap below.
  for (auto& thread : acceptors_) thread.join();
  scheduler_.stop();
  std::vector<std::thread> servers;
  {
    std::lock_guard guard(mu_);
    for (auto& [number, connection] : clients_) connection->hangUp();
    for (auto& [number, connection] : controls_) connection->hangUp();
    // Swapped out so they can be joined without the lock: each serving thread takes mu_ to remove
    // its connection before it ends, and joining under the lock would deadlock.
    servers.swap(servers_);
  }
  for (auto& thread : servers) thread.join();
}

void Server::acceptLoop(Listener listener) {
  while (true) {
    int fd = acceptConnection(listener.fd);
    if (fd < 0) return;
    std::lock_guard guard(mu_);
    // Tested under the lock, so a connection accepted during the stop is closed instead of getting
    // a thread.
    if (stopping_) {
      ::close(fd);
      return;
    }
    auto connection = std::make_shared<Connection>(fd, nextConnection_++);
    if (listener.role == Role::Client) {
      clients_.emplace(connection->number(), connection);
      clientsChanged_.notify_all();
      servers_.emplace_back([this, connection] { serveClient(connection); });
    } else {
      controls_.emplace(connection->number(), connection);
      servers_.emplace_back([this, connection] { serveControl(connection); });
    }
  }
}

std::vector<std::shared_ptr<Connection>> Server::clients(std::chrono::milliseconds wait) {
  std::unique_lock lock(mu_);
  // Also returns when the time runs out, so the list may be empty.
  clientsChanged_.wait_for(lock, wait, [&] { return !clients_.empty() || stopping_; });
  std::vector<std::shared_ptr<Connection>> open;
  for (const auto& [number, connection] : clients_) open.push_back(connection);
  return open;
}

void Server::serveClient(std::shared_ptr<Connection> connection) {
  LineReader reader(connection->fd());
  while (auto line = reader.next()) answer(connection, *line);
  std::lock_guard guard(mu_);
  clients_.erase(connection->number());
}

namespace {

// Without an indent, dump writes a single line, and the newline ends the message. Invalid UTF-8 is
// replaced, where the default handler would throw.
std::string lineOf(const json& object) { return object.dump(-1, ' ', false, json::error_handler_t::replace) + "\n"; }

std::string eventLine(const std::string& event, const json& data) { return lineOf({{"event", event}, {"data", data}}); }

}  // namespace

void Server::answer(const std::shared_ptr<Connection>& connection, std::string_view line) {
  json request = json::parse(line, nullptr, false);
  if (log_) log_->append(connection->number(), line, request);
  // A line that is no request gets no answer, but it has been logged by then.
  if (!request.is_object() || !request.contains("method") || !request["method"].is_string()) return;

  Reply reply = scenario_.replyFor(request["method"].get<std::string>(), request.value("params", json::object()));
  if (reply.silent) return;
  json out{{"id", request.value("id", json())}};
  if (reply.result) out["result"] = *reply.result;
  if (reply.error) out["error"] = *reply.error;
  if (reply.timing == EventTiming::BeforeReply) {
    for (auto& event : reply.events) {
      if (auto data = event.data()) connection->send(eventLine(event.event, *data));
    }
  }
  std::string text = lineOf(out);
  if (reply.delay.count() == 0) {
    connection->send(text);
  } else {
    scheduler_.after(reply.delay, [connection, text = std::move(text)] { connection->send(text); });
  }
  if (reply.timing != EventTiming::BeforeReply) {
    // With a reply delay of 200 ms and an event delay of 50 ms, the event is due after 50 ms when
    // timed from the request, otherwise after 250 ms.
    schedule(connection, std::move(reply.events),
             reply.timing == EventTiming::FromRequest ? std::chrono::milliseconds(0) : reply.delay);
  }
  // As a runtime that shuts down: once its answer is out, it ends, and its
  // clients lose their connections.
  if (reply.endsRuntime) ::kill(::getpid(), SIGTERM);
}

void Server::schedule(const std::shared_ptr<Connection>& connection, std::vector<PushedEvent> events,
                      std::chrono::milliseconds start) {
  for (auto& event : events) {
    scheduler_.after(start + event.delay, [connection, event = std::move(event)] {
      // The data is asked for when the event is due, not when it is queued; an event that has none
      // by then is not sent.
      if (auto data = event.data()) connection->send(eventLine(event.event, *data));
    });
  }
}

void Server::serveControl(std::shared_ptr<Connection> connection) {
  LineReader reader(connection->fd());
  while (auto line = reader.next()) {
    json command = json::parse(*line, nullptr, false);
    json result = runControlCommand(*this, command);
    // A failed send ends the loop, and the connection is then removed as it is after its last
    // line.
    if (!connection->send(lineOf(result))) break;
  }
  std::lock_guard guard(mu_);
  controls_.erase(connection->number());
}

}  // namespace ozmira::testruntime
