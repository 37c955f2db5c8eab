#include "base/http_proxy.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ozmira::base {
namespace {

Url urlOf(std::string scheme, std::string host) { return {.scheme = scheme, .host = host, .port = 0, .path = "/"}; }

TEST(HttpProxy, ChoosesByScheme) {
  ProxyEnvironment env{.httpProxy = "http://p1:3128", .httpsProxy = "http://p2:3128", .noProxy = ""};
  EXPECT_EQ(chooseProxy(urlOf("http", "example.com"), env).proxy, "http://p1:3128");
  EXPECT_EQ(chooseProxy(urlOf("https", "example.com"), env).proxy, "http://p2:3128");
  EXPECT_EQ(chooseProxy(urlOf("https", "example.com"), {}).proxy, "");
}

TEST(HttpProxy, LoopbackAndAStarNeverGoThroughTheProxy) {
  ProxyEnvironment env{.httpProxy = "http://p:1", .httpsProxy = "http://p:1", .noProxy = ""};
  for (std::string host : {"localhost", "127.0.0.1", "127.3.2.1", "::1"}) {
    EXPECT_EQ(chooseProxy(urlOf("http", host), env).proxy, "") << host;
  }
  env.noProxy = "a.example, *";
  EXPECT_EQ(chooseProxy(urlOf("http", "example.com"), env).proxy, "");
}

TEST(HttpProxy, PassesNoProxyEntriesAfterTheLoopbackOnes) {
  struct Case {
    std::string noProxy, passed;
  };
  const Case cases[] = {
      {"", "localhost,127.0.0.0/8,::1"},
      {" a.example , .b.example,,*.c.example ", "localhost,127.0.0.0/8,::1,a.example,.b.example,.c.example"},
      {"10.0.0.0/8", "localhost,127.0.0.0/8,::1,10.0.0.0/8"},
  };
  for (const Case& c : cases) {
    ProxyEnvironment env{.httpProxy = "http://p:1", .httpsProxy = "", .noProxy = c.noProxy};
    EXPECT_EQ(chooseProxy(urlOf("http", "example.com"), env),
              (ProxyChoice{.proxy = "http://p:1", .noProxy = c.passed}))
        << c.noProxy;
  }
}

TEST(HttpProxy, EnvironmentPrefersLowerCaseWhenSet) {
  const char* names[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"};
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* name : names) {
    if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
  }
  struct Case {
    const char* lower;  // nullptr: unset
    const char* upper;
    std::string chosen;
  };
  const Case cases[] = {
      {"lower", "upper", "lower"}, {nullptr, "upper", "upper"}, {"", "upper", "upper"},
      {"lower", nullptr, "lower"}, {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < std::size(names); i += 2) {
      for (auto [name, value] : {std::pair{names[i], c.lower}, std::pair{names[i + 1], c.upper}}) {
        if (value) {
          ::setenv(name, value, 1);
        } else {
          ::unsetenv(name);
        }
      }
    }
    auto env = ProxyEnvironment::current();
    EXPECT_EQ(env.httpProxy, c.chosen);
    EXPECT_EQ(env.httpsProxy, c.chosen);
    EXPECT_EQ(env.noProxy, c.chosen);
  }
  for (const char* name : names) ::unsetenv(name);
  for (const auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace
}  // namespace ozmira::base
