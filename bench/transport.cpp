// Transport cost against the same peer in the same run:
//   - sequential Call round trips reach at least half the calls per second
//     of a raw socket ping-pong exchanging the same bytes;
//   - at least 100,000 pushed events per second reach Events().
// The peer is an in-process line server on a Unix socket. The ratios are
// printed after the table; the exit status is non-zero when a goal is missed.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "client/transport.h"
#include "support/goals.h"

namespace {

constexpr int kBurst = 20000;  // events the peer pushes per "burst" request

bool sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Answers each request line {"id":"N","method":M,...} with a fixed result;
// "burst" is answered after kBurst event lines.
class LineServer {
 public:
  LineServer() {
    char folder[] = "/tmp/ozmira-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) std::abort();
    folder_ = folder;
    path_ = folder_ + "/peer.sock";
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path_.c_str());
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 8) != 0) {
      std::abort();
    }
    std::string event = R"({"event":"node.appended","data":{"id":"n1","chain_id":"c1","sequence":7,"node_type":"transmission","content":{"text":"hello there"}}})";
    for (int i = 0; i < kBurst; ++i) events_ += event + "\n";
    acceptor_ = std::thread([this] { acceptLoop(); });
  }

  ~LineServer() {
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    for (int fd : clients_) ::shutdown(fd, SHUT_RDWR);
    for (auto& thread : servers_) thread.join();
    for (int fd : clients_) ::close(fd);
    ::close(listener_);
    ::unlink(path_.c_str());
    ::rmdir(folder_.c_str());
  }

  const std::string& path() const { return path_; }

 private:
  void acceptLoop() {
    while (true) {
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      clients_.push_back(fd);
      servers_.emplace_back([this, fd] { serve(fd); });
    }
  }

  void serve(int fd) {
    std::string buffer;
    char chunk[65536];
    while (true) {
      ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
      if (n <= 0) return;
      buffer.append(chunk, static_cast<size_t>(n));
      size_t newline;
      while ((newline = buffer.find('\n')) != std::string::npos) {
        std::string_view line(buffer.data(), newline);
        // {"id":"N",... : the id sits between the 7th byte and the next quote.
        std::string_view id = line.substr(7, line.find('"', 7) - 7);
        std::string out;
        if (line.find(R"("method":"burst")") != std::string_view::npos) out = events_;
        out += fmt::format(R"({{"id":"{}","result":{{"ok":true}}}})", id) + "\n";
        if (!sendAll(fd, out)) return;
        buffer.erase(0, newline + 1);
      }
    }
  }

  std::string folder_, path_, events_;
  int listener_ = -1;
  std::thread acceptor_;
  std::vector<int> clients_;  // written by the acceptor only; read after it ended
  std::vector<std::thread> servers_;
};

LineServer& server() {
  static LineServer instance;
  return instance;
}

void BM_RawSocketPingPong(benchmark::State& state) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", server().path().c_str());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) std::abort();
  uint64_t id = 0;
  std::string buffer;
  char chunk[4096];
  for (auto _ : state) {
    std::string request = fmt::format(R"({{"id":"{}","method":"ping","params":{{}}}})", ++id) + "\n";
    if (!sendAll(fd, request)) std::abort();
    size_t newline;
    while ((newline = buffer.find('\n')) == std::string::npos) {
      ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
      if (n <= 0) std::abort();
      buffer.append(chunk, static_cast<size_t>(n));
    }
    benchmark::DoNotOptimize(buffer.data());
    buffer.erase(0, newline + 1);
  }
  ::close(fd);
}

struct Ok {
  bool ok = false;
};

inline constexpr auto jsonFields(std::type_identity<Ok>) { return std::tuple{ozmira::base::json::field("ok", &Ok::ok)}; }

void BM_TransportCall(benchmark::State& state) {
  auto transport = ozmira::client::Transport::Dial(server().path());
  if (!transport) std::abort();
  const auto ctx = ozmira::base::Context::background();
  const ozmira::base::json::Object params;
  for (auto _ : state) {
    Ok result;
    if (!(*transport)->Call(ctx, "ping", params, result) || !result.ok) std::abort();
  }
}

void BM_PushedEvents(benchmark::State& state) {
  auto transport = ozmira::client::Transport::Dial(server().path());
  if (!transport) std::abort();
  const auto ctx = ozmira::base::Context::background();
  const ozmira::base::json::Object params;
  for (auto _ : state) {
    // The events come before the reply, and all of them reach the channel.
    std::thread caller([&] {
      if (!(*transport)->Call(ctx, "burst", params)) std::abort();
    });
    for (int i = 0; i < kBurst; ++i) {
      if (!(*transport)->Events().receive(ctx)) std::abort();
    }
    caller.join();
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
}

BENCHMARK(BM_RawSocketPingPong)->UseRealTime();
BENCHMARK(BM_TransportCall)->UseRealTime();
BENCHMARK(BM_PushedEvents)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

void ozmira::bench::checkGoals(Goals& goals) {
  // Calls per second, ours over the raw exchange's.
  const auto raw = goals.nanos("BM_RawSocketPingPong/real_time");
  const auto ours = goals.nanos("BM_TransportCall/real_time");
  if (raw && ours) goals.atLeast("Call round trips / raw ping-pong, in calls per second", *raw / *ours, 0.5);
  const auto events = goals.counter("BM_PushedEvents/real_time", "items_per_second");
  goals.atLeast("pushed events reaching Events() per second", events, 100000);
}
