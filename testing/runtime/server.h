#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/request_log.h"
#include "runtime/scenario.h"
#include "runtime/scheduler.h"
#include "runtime/socket.h"

namespace ozmira::testruntime {

// One accepted stream: client or control. Writes are serialised so the
// lines of replies, pushed events and control output never interleave.
class Connection {
 public:
  Connection(int fd, uint64_t number) : fd_(fd), number_(number) {}
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool send(std::string_view bytes);
  // Ends the stream both ways; the reading thread then sees its end.
  void hangUp();
  int fd() const { return fd_; }
  uint64_t number() const { return number_; }

 private:
  std::mutex writeMu_;
  int fd_;
  uint64_t number_;
};

// Serves the plugin-socket protocol on its listeners and the control
// commands on the control listener, one thread per connection.
class Server {
 public:
  Server(Scenario scenario, std::unique_ptr<RequestLog> log);
  ~Server();

  Expected<> listenUnix(const std::string& path);
  // Gives "host:port" with the port actually bound.
  Expected<std::string> listenTcp(std::string_view hostPort);
  Expected<> listenControl(const std::string& path);

  // Starts accepting on every listener.
  void start();
  // Stops accepting, hangs up every connection and joins every thread.
  void stop();

  // The client connections open now, waiting up to `wait` for a first one.
  std::vector<std::shared_ptr<Connection>> clients(std::chrono::milliseconds wait);

 private:
  enum class Role { Client, Control };
  struct Listener {
    int fd;
    Role role;
  };

  void acceptLoop(Listener listener);
  void serveClient(std::shared_ptr<Connection> connection);
  void serveControl(std::shared_ptr<Connection> connection);
  void answer(const std::shared_ptr<Connection>& connection, std::string_view line);
  // The reply's events, each sent once due, at `start` and its delay.
  void schedule(const std::shared_ptr<Connection>& connection, std::vector<PushedEvent> events,
                std::chrono::milliseconds start);

  Scenario scenario_;
  std::unique_ptr<RequestLog> log_;
  Scheduler scheduler_;
  std::vector<Listener> listeners_;
  std::vector<std::thread> acceptors_;

  std::mutex mu_;  // guards everything below
  std::condition_variable clientsChanged_;
  bool stopping_ = false;
  uint64_t nextConnection_ = 1;
  std::map<uint64_t, std::shared_ptr<Connection>> clients_;
  std::map<uint64_t, std::shared_ptr<Connection>> controls_;
  std::vector<std::thread> servers_;
};

}  // namespace ozmira::testruntime
