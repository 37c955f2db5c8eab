#include "base/http_proxy.h"

#include <cstdlib>
#include <string_view>

namespace ozmira::base {

namespace {

constexpr std::string_view kLoopbackHosts = "localhost,127.0.0.0/8,::1";

std::string firstSet(const char* lower, const char* upper) {
  for (const char* name : {lower, upper}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

std::string_view trim(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

}  // namespace

ProxyEnvironment ProxyEnvironment::current() {
  return {
      .httpProxy = firstSet("http_proxy", "HTTP_PROXY"),
      .httpsProxy = firstSet("https_proxy", "HTTPS_PROXY"),
      .noProxy = firstSet("no_proxy", "NO_PROXY"),
  };
}

ProxyChoice chooseProxy(const Url& url, const ProxyEnvironment& env) {
  ProxyChoice choice{.proxy = {}, .noProxy = std::string(kLoopbackHosts)};
  bool everyHost = false;
  std::string_view rest = env.noProxy;
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view entry = trim(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (entry.empty()) continue;
    if (entry == "*") {
      everyHost = true;
      continue;
    }
    // curl matches ".example.com" (and "example.com") against subdomains,
    // but knows no "*." form.
    if (entry.starts_with("*.")) entry.remove_prefix(1);
    choice.noProxy += ',';
    choice.noProxy += entry;
  }
  if (everyHost || isLoopbackHost(url.host)) return choice;
  choice.proxy = url.scheme == "https" ? env.httpsProxy : env.httpProxy;
  return choice;
}

}  // namespace ozmira::base
