#include "base/http.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "base/local_http_server_for_tests.h"
#include "base/temp_dir_for_tests.h"

#if defined(__SANITIZE_THREAD__)
// The packaged server library is not instrumented: ThreadSanitizer sees its
// memcpy and memcmp calls but not all of its synchronisation.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libcpp-httplib.so\n"; }
#endif

namespace ozmira::base {
namespace {

using namespace std::chrono_literals;

// What a server was asked, as its handler threads recorded it.
struct Seen {
  std::string method, target, body;
  httplib::Headers headers;
};

class Recorder {
 public:
  void add(const httplib::Request& req) {
    std::lock_guard guard(mutex_);
    seen_.push_back({req.method, req.target, req.body, req.headers});
  }
  std::vector<Seen> all() const {
    std::lock_guard guard(mutex_);
    return seen_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Seen> seen_;
};

// Holds handlers until the test releases them (or a generous bound passes,
// so that a broken test cannot hang the run).
class Gate {
 public:
  void enterAndWait() {
    std::unique_lock lock(mutex_);
    ++entered_;
    cv_.notify_all();
    cv_.wait_for(lock, 30s, [this] { return open_; });
  }
  bool waitEntered() {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, 30s, [this] { return entered_ > 0; });
  }
  void release() {
    std::lock_guard guard(mutex_);
    open_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int entered_ = 0;
  bool open_ = false;
};

int unusedLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

mode_t fileMode(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

HttpRequest get(std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  return request;
}

class ConcurrentHttp : public ::testing::Test {
 protected:
  ConcurrentHttp() {
    std::signal(SIGPIPE, SIG_IGN);
    server_.server.Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      recorder_.add(req);
      res.status = 201;
      res.set_header("X-Reply", "yes");
      res.set_content("hello " + req.get_param_value("n"), "text/plain");
    });
    server_.server.Post("/submit", [this](const httplib::Request& req, httplib::Response& res) {
      recorder_.add(req);
      res.set_content("posted", "text/plain");
    });
    server_.server.Put("/submit", [this](const httplib::Request& req, httplib::Response& res) {
      recorder_.add(req);
      res.set_content("put", "text/plain");
    });
    server_.server.Get("/slow", [this](const httplib::Request& req, httplib::Response& res) {
      recorder_.add(req);
      gate_.enterAndWait();
      res.set_content("late", "text/plain");
    });
    server_.server.Get("/hundred", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(100, 'x'), "text/plain");
    });
    server_.server.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    server_.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such thing", "text/plain");
    });
    server_.server.Get("/old", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Old", "1");
      res.set_redirect("/hundred");
    });
    server_.server.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    server_.server.Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("ftp://127.0.0.1/file");
    });
    server_.start();
  }
  ~ConcurrentHttp() override { gate_.release(); }

  Recorder recorder_;
  Gate gate_;
  LocalHttpServerForTests server_;
};

TEST_F(ConcurrentHttp, ReturnsStatusHeadersAndBody) {
  HttpRequest request = get(server_.url("/echo?n=1"));
  request.headers = {{"Authorization", "Bearer tok"}, {"X-Ozmira-Token", "tok"}};
  auto response = httpDo(Context::background(), request);
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->status, 201);
  EXPECT_EQ(response->body, "hello 1");
  EXPECT_EQ(response->header("x-reply"), "yes");
  EXPECT_EQ(response->header("X-Absent"), std::nullopt);

  auto seen = recorder_.all();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].headers.find("Authorization")->second, "Bearer tok");
  EXPECT_EQ(seen[0].headers.find("X-Ozmira-Token")->second, "tok");
}

// Reads one request off a plain socket, as it came over the wire, and
// answers it: the loopback server above drops headers with empty values.
class RawServer {
 public:
  RawServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len);
    ::listen(listener_, 1);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      char buffer[4096];
      while (request_.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        request_.append(buffer, static_cast<size_t>(n));
      }
      std::string_view reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
      (void)!::write(fd, reply.data(), reply.size());
      ::close(fd);
    });
  }
  ~RawServer() {
    ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }

  int port() const { return port_; }
  // The request, once it was answered.
  std::string takeRequest() {
    thread_.join();
    return request_;
  }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::string request_;
  std::thread thread_;
};

TEST(ConcurrentHttpWire, SendsHeadersAsGivenAndNoBodyDefaults) {
  RawServer raw;
  HttpRequest request = get(fmt::format("http://127.0.0.1:{}/api/plugins/x/enable", raw.port()));
  request.method = "POST";
  request.headers = {{"X-Empty", ""}, {"X-Token", "tok"}};
  auto response = httpDo(Context::background(), request);
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->body, "ok");
  EXPECT_EQ(raw.takeRequest(), fmt::format("POST /api/plugins/x/enable HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nAccept: */*\r\n"
                                       "X-Empty:\r\nX-Token: tok\r\nContent-Length: 0\r\n\r\n",
                                       raw.port()));
}

TEST_F(ConcurrentHttp, SendsMethodAndBodyWithoutADefaultContentType) {
  struct Case {
    std::string method, body, reply;
  };
  for (const Case& c : {Case{"POST", "", "posted"}, Case{"PUT", "data", "put"}}) {
    HttpRequest request = get(server_.url("/submit"));
    request.method = c.method;
    request.body = c.body;
    auto response = httpDo(Context::background(), request);
    ASSERT_TRUE(response) << response.error().message();
    EXPECT_EQ(response->body, c.reply);
  }
  auto seen = recorder_.all();
  ASSERT_EQ(seen.size(), 2u);
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].method, i == 0 ? "POST" : "PUT");
    EXPECT_EQ(seen[i].body, i == 0 ? "" : "data");
    EXPECT_EQ(seen[i].headers.count("Content-Type"), 0u);
    EXPECT_EQ(seen[i].headers.count("Expect"), 0u);
  }
}

TEST_F(ConcurrentHttp, ContextDeadlineEndsTheRequestWithItsText) {
  auto ctx = Context::background().withTimeout(200ms);
  auto response = httpDo(ctx, get(server_.url("/slow")));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message(), fmt::format("Get \"{}\": context deadline exceeded", server_.url("/slow")));
  EXPECT_TRUE(response.error().is(ErrorKind::DeadlineExceeded));
}

TEST_F(ConcurrentHttp, CancelEndsTheRequestWithItsText) {
  auto [ctx, cancel] = Context::background().withCancel();
  std::thread canceller([this, cancel = cancel] {
    gate_.waitEntered();
    cancel();
  });
  auto response = httpDo(ctx, get(server_.url("/slow")));
  canceller.join();
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message(), fmt::format("Get \"{}\": context canceled", server_.url("/slow")));
  EXPECT_TRUE(response.error().is(ErrorKind::Canceled));
}

TEST_F(ConcurrentHttp, ClientTimeoutIsItsOwnError) {
  HttpRequest request = get(server_.url("/slow"));
  request.timeout = 200ms;
  auto response = httpDo(Context::background(), request);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message(), fmt::format("Get \"{}\": client timeout exceeded", server_.url("/slow")));
  EXPECT_TRUE(response.error().is(ErrorKind::Other));
}

TEST_F(ConcurrentHttp, EndedContextSendsNothing) {
  auto [ctx, cancel] = Context::background().withCancel();
  cancel();
  auto response = httpDo(ctx, get(server_.url("/echo")));
  ASSERT_FALSE(response);
  EXPECT_TRUE(response.error().is(ErrorKind::Canceled));
  EXPECT_TRUE(recorder_.all().empty());
}

TEST_F(ConcurrentHttp, BodyCapFailsOrTruncates) {
  struct Case {
    size_t max;
    bool truncate;
    std::optional<std::string> body;  // nullopt: the request fails
  };
  for (const Case& c : {Case{100, false, std::string(100, 'x')}, Case{99, false, std::nullopt},
                        Case{10, true, std::string(10, 'x')}, Case{0, true, ""}, Case{200, true, std::string(100, 'x')}}) {
    SCOPED_TRACE(fmt::format("max {} truncate {}", c.max, c.truncate));
    HttpRequest request = get(server_.url("/hundred"));
    request.maxBodyBytes = c.max;
    request.truncateBody = c.truncate;
    auto response = httpDo(Context::background(), request);
    if (!c.body) {
      ASSERT_FALSE(response);
      EXPECT_EQ(response.error().message(),
                fmt::format("Get \"{}\": response body larger than 99 bytes", server_.url("/hundred")));
      continue;
    }
    ASSERT_TRUE(response) << response.error().message();
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, *c.body);
  }
}

TEST_F(ConcurrentHttp, FollowsRedirectsKeepingTheFinalAnswer) {
  auto response = httpDo(Context::background(), get(server_.url("/old")));
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, std::string(100, 'x'));
  EXPECT_EQ(response->header("X-Old"), std::nullopt);
}

TEST_F(ConcurrentHttp, RedirectFailures) {
  struct Case {
    std::string path, reason;
  };
  for (const Case& c : {Case{"/loop", "stopped after 10 redirects"},
                        Case{"/to-ftp", "redirect to an unsupported protocol scheme"}}) {
    auto response = httpDo(Context::background(), get(server_.url(c.path)));
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().message(), fmt::format("Get \"{}\": {}", server_.url(c.path), c.reason));
  }
}

TEST_F(ConcurrentHttp, ManyThreadsShareNothingButTheServer) {
  std::vector<std::thread> threads;
  std::vector<std::string> bodies(8);
  for (size_t i = 0; i < bodies.size(); ++i) {
    threads.emplace_back([this, i, &bodies] {
      for (int n = 0; n < 5; ++n) {
        auto response = httpDo(Context::background(), get(server_.url(fmt::format("/echo?n={}", i))));
        bodies[i] += response ? response->body : response.error().message();
        bodies[i] += ';';
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (size_t i = 0; i < bodies.size(); ++i) {
    std::string one = fmt::format("hello {};", i);
    EXPECT_EQ(bodies[i], one + one + one + one + one);
  }
}

TEST_F(ConcurrentHttp, TlsToAPlainServerFailsTheHandshake) {
  std::string url = fmt::format("https://127.0.0.1:{}/echo", server_.port());
  auto response = httpDo(Context::background(), get(url));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message(), fmt::format("Get \"{}\": TLS handshake failed", url));
}

class ConcurrentHttpDownload : public ConcurrentHttp {
 protected:
  TempDirForTests dir_{"ozmira-http-"};
  std::string path_ = dir_ / "file";
};

TEST_F(ConcurrentHttpDownload, StreamsASuccessfulBodyIntoTheFile) {
  struct Case {
    std::string path;
    mode_t mode;
    std::string content;
  };
  for (const Case& c : {Case{"/hundred", 0600, std::string(100, 'x')}, Case{"/old", 0700, std::string(100, 'x')},
                        Case{"/empty", 0600, ""}}) {
    SCOPED_TRACE(c.path);
    std::filesystem::remove(path_);
    auto response = httpDownload(Context::background(), get(server_.url(c.path)), path_, c.mode);
    ASSERT_TRUE(response) << response.error().message();
    EXPECT_EQ(response->body, "");
    EXPECT_EQ(contentsOf(path_), c.content);
    EXPECT_EQ(fileMode(path_), c.mode);
  }
}

TEST_F(ConcurrentHttpDownload, ReplacesAnExistingFileAndItsMode) {
  std::ofstream(path_) << "an older and longer content than the new one, by far";
  ::chmod(path_.c_str(), 0644);
  auto response = httpDownload(Context::background(), get(server_.url("/echo?n=2")), path_);
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(contentsOf(path_), "hello 2");
  EXPECT_EQ(fileMode(path_), 0600);
}

TEST_F(ConcurrentHttpDownload, AnotherStatusLeavesTheFileAlone) {
  auto response = httpDownload(Context::background(), get(server_.url("/missing")), path_);
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->status, 404);
  EXPECT_EQ(response->body, "no such thing");
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(ConcurrentHttpDownload, AFailedTransferRemovesTheFile) {
  HttpRequest request = get(server_.url("/hundred"));
  request.maxBodyBytes = 50;
  auto response = httpDownload(Context::background(), request, path_);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message(),
            fmt::format("Get \"{}\": response body larger than 50 bytes", server_.url("/hundred")));
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(ConcurrentHttpDownload, AFileThatCannotBeOpenedIsTheError) {
  std::string path = dir_ / "no/such/dir/file";
  auto response = httpDownload(Context::background(), get(server_.url("/hundred")), path);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message(), fmt::format("Get \"{}\": open {}: No such file or directory",
                                                    server_.url("/hundred"), path));
}

TEST(Http, RefusedConnectionAndPasswordsInItsText) {
  int port = unusedLoopbackPort();
  struct Case {
    std::string url, shown;
  };
  for (const Case& c : {
           Case{fmt::format("http://127.0.0.1:{}/api/health", port), fmt::format("http://127.0.0.1:{}/api/health", port)},
           Case{fmt::format("http://user:secret@127.0.0.1:{}/", port), fmt::format("http://user:xxxxx@127.0.0.1:{}/", port)},
       }) {
    auto response = httpDo(Context::background(), get(c.url));
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().message(), fmt::format("Get \"{}\": connection refused", c.shown));
  }
}

TEST(Http, RequestsThatCannotBeBuilt) {
  struct Case {
    HttpRequest request;
    std::string error;
  };
  auto with = [](std::string method, std::string url, HttpHeaders headers = {}) {
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers = std::move(headers);
    return request;
  };
  const Case cases[] = {
      {with("GET", "ftp://u:p@127.0.0.1/"), R"(Get "ftp://u:xxxxx@127.0.0.1/": unsupported protocol scheme "ftp")"},
      {with("GET", "127.0.0.1:8080/x"), R"(Get "127.0.0.1:8080/x": unsupported number of slashes following scheme)"},
      {with("POST", "http://127.0.0.1:99999/"),
       R"(Post "http://127.0.0.1:99999/": port number was not a decimal number between 0 and 65535)"},
      {with("GE T", "http://127.0.0.1/"), R"(Ge t "http://127.0.0.1/": invalid method "GE T")"},
      {with("GET", "http://127.0.0.1/", {{"Bad Name", "x"}}),
       R"(Get "http://127.0.0.1/": invalid header field name "Bad Name")"},
      {with("GET", "http://127.0.0.1/", {{"X-Token", "a\r\nInjected: yes"}}),
       R"(Get "http://127.0.0.1/": invalid header field value for "X-Token")"},
      {with("GET", "http://a:b@[::1/"), R"(Get "http://a:xxxxx@[::1/": bad IPv6 address)"},
  };
  for (const Case& c : cases) {
    auto response = httpDo(Context::background(), c.request);
    ASSERT_FALSE(response) << c.error;
    EXPECT_EQ(response.error().message(), c.error);
    auto checked = checkRequest(c.request);
    ASSERT_FALSE(checked) << c.error;
    EXPECT_EQ(checked.error().message(), c.error);
  }
  // Only building is checked: nothing listens on port 1, and no ended
  // context or proxy is consulted.
  EXPECT_TRUE(checkRequest(with("POST", "https://127.0.0.1:1/x", {{"X-Token", "t"}, {"Empty", ""}})));
}

// The proxy variables, cleared for the test and restored after it.
class ProxyVariables {
 public:
  ProxyVariables() {
    for (const char* name : kNames) {
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
      ::unsetenv(name);
    }
  }
  ~ProxyVariables() {
    for (const char* name : kNames) ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  static constexpr const char* kNames[] = {"http_proxy", "HTTP_PROXY", "https_proxy",
                                           "HTTPS_PROXY", "no_proxy", "NO_PROXY"};
  std::vector<std::pair<std::string, std::string>> saved_;
};

// A server that answers every request itself, as a proxy that reaches
// nothing beyond this machine.
class ConcurrentHttpProxy : public ::testing::Test {
 protected:
  ConcurrentHttpProxy() {
    proxy_.server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      proxyRecorder_.add(req);
      if (req.target == "http://example.invalid/redirect") {
        res.set_redirect(target_.url("/direct"));
      } else {
        res.set_content("from proxy", "text/plain");
      }
      return httplib::Server::HandlerResponse::Handled;
    });
    target_.server.Get("/direct", [this](const httplib::Request& req, httplib::Response& res) {
      targetRecorder_.add(req);
      res.set_content("from target", "text/plain");
    });
    // The target first: the proxy's threads read its port.
    target_.start();
    proxy_.start();
    ::setenv("http_proxy", proxy_.url("").c_str(), 1);
  }

  ProxyVariables variables_;
  Recorder proxyRecorder_, targetRecorder_;
  LocalHttpServerForTests proxy_, target_;
};

TEST_F(ConcurrentHttpProxy, CarriesOtherHosts) {
  auto response = httpDo(Context::background(), get("http://example.invalid/thing"));
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->body, "from proxy");
  auto seen = proxyRecorder_.all();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, "http://example.invalid/thing");
}

TEST_F(ConcurrentHttpProxy, LoopbackGoesDirect) {
  ::setenv("HTTP_PROXY", proxy_.url("").c_str(), 1);
  auto response = httpDo(Context::background(), get(target_.url("/direct")));
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->body, "from target");
  EXPECT_TRUE(proxyRecorder_.all().empty());
}

TEST_F(ConcurrentHttpProxy, ARedirectToLoopbackLeavesTheProxy) {
  auto response = httpDo(Context::background(), get("http://example.invalid/redirect"));
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->body, "from target");
  EXPECT_EQ(proxyRecorder_.all().size(), 1u);
  EXPECT_EQ(targetRecorder_.all().size(), 1u);
}

// An IPv4 address of this machine other than loopback, if it has one:
// traffic to it stays on the machine.
std::optional<std::string> localNonLoopbackAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::string> found;
  for (ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    char text[INET_ADDRSTRLEN];
    auto* addr = reinterpret_cast<sockaddr_in*>(entry->ifa_addr);
    if (::inet_ntop(AF_INET, &addr->sin_addr, text, sizeof text) != nullptr) found = text;
  }
  ::freeifaddrs(list);
  return found;
}

TEST_F(ConcurrentHttpProxy, NoProxyNamesHostsThatGoDirect) {
  auto address = localNonLoopbackAddress();
  if (!address) GTEST_SKIP() << "no non-loopback address on this machine";
  LocalHttpServerForTests local(*address);
  local.server.Get("/here", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("from local", "text/plain");
  });
  local.start();

  auto response = httpDo(Context::background(), get(local.url("/here")));
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->body, "from proxy");

  ::setenv("no_proxy", fmt::format("other.invalid, {}", *address).c_str(), 1);
  response = httpDo(Context::background(), get(local.url("/here")));
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->body, "from local");
  EXPECT_EQ(proxyRecorder_.all().size(), 1u);
}

}  // namespace
}  // namespace ozmira::base
