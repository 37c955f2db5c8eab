#include "base/http_url.h"

#include <gtest/gtest.h>

namespace ozmira::base {
namespace {

TEST(HttpUrl, ParsesTheParts) {
  struct Case {
    std::string url, scheme, host;
    int port;
    std::string path;
  };
  const Case cases[] = {
      {"http://127.0.0.1:1/api/health", "http", "127.0.0.1", 1, "/api/health"},
      {"HTTP://LocalHost/x?y#z", "http", "LocalHost", 80, "/x"},
      {"https://[::1]:8443", "https", "::1", 8443, "/"},
      {"https://user:secret@registry.example/v1/", "https", "registry.example", 443, "/v1/"},
      {"unknown://host/p", "unknown", "host", 0, "/p"},
  };
  for (const Case& c : cases) {
    auto url = parseUrl(c.url);
    ASSERT_TRUE(url) << c.url << ": " << url.error().message();
    EXPECT_EQ(url->scheme, c.scheme) << c.url;
    EXPECT_EQ(url->host, c.host) << c.url;
    EXPECT_EQ(url->port, c.port) << c.url;
    EXPECT_EQ(url->path, c.path) << c.url;
  }
}

TEST(HttpUrl, RefusesWhatIsNoAbsoluteUrl) {
  struct Case {
    std::string url, reason;
  };
  const Case cases[] = {
      {"", "bad scheme"},
      {"/relative", "bad scheme"},
      {"127.0.0.1:8080/x", "unsupported number of slashes following scheme"},
      {"http://h:99999/", "port number was not a decimal number between 0 and 65535"},
      {"http://a b/", "bad hostname"},
      {"http://[::1", "bad IPv6 address"},
  };
  for (const Case& c : cases) {
    auto url = parseUrl(c.url);
    ASSERT_FALSE(url) << c.url;
    EXPECT_EQ(url.error().message(), c.reason) << c.url;
  }
}

TEST(HttpUrl, RedactsOnlyThePassword) {
  struct Case {
    std::string url, shown;
  };
  const Case cases[] = {
      {"http://user:secret@host/p", "http://user:xxxxx@host/p"},
      {"http://user:p@ss@host:8080", "http://user:xxxxx@host:8080"},
      {"http://user@host:8080/", "http://user@host:8080/"},
      {"http://host/a:b@c", "http://host/a:b@c"},
      {"http://host?q=a:b@c", "http://host?q=a:b@c"},
      {"user:secret@host/x", "user:xxxxx@host/x"},
      {"http://:secret@host", "http://:xxxxx@host"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(redactUrl(c.url), c.shown) << c.url;
}

TEST(HttpUrl, KnowsLoopbackHosts) {
  struct Case {
    std::string host;
    bool loopback;
  };
  const Case cases[] = {
      {"localhost", true},   {"LOCALHOST", true},        {"127.0.0.1", true},     {"127.255.0.9", true},
      {"::1", true},         {"[::1]", true},            {"::ffff:127.0.0.2", true},
      {"128.0.0.1", false},  {"10.0.0.1", false},        {"::2", false},          {"::ffff:10.0.0.1", false},
      {"example.com", false}, {"localhost.example", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isLoopbackHost(c.host), c.loopback) << c.host;
}

}  // namespace
}  // namespace ozmira::base
