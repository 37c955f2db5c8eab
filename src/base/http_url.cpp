#include "base/http_url.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <cctype>
#include <charconv>
#include <memory>

#include "base/format.h"

namespace ozmira::base {

namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct PartDeleter {
  void operator()(char* part) const { curl_free(part); }
};

// One part of a parsed URL, or "" when it is absent.
std::string part(CURLU* url, CURLUPart which, unsigned flags = 0) {
  char* raw = nullptr;
  if (curl_url_get(url, which, &raw, flags) != CURLUE_OK) return {};
  std::unique_ptr<char, PartDeleter> owned(raw);
  return raw;
}

}  // namespace

Result<Url> parseUrl(std::string_view text) {
  std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
  if (!handle) return fail("out of memory");
  std::string copy(text);
  // Without NON_SUPPORT_SCHEME the parser would refuse schemes this curl
  // build lacks with a less telling reason; callers check the scheme.
  CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, copy.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) return fail(lowerFirst(curl_url_strerror(rc)));

  Url url;
  url.scheme = part(handle.get(), CURLUPART_SCHEME);
  for (char& c : url.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  url.host = part(handle.get(), CURLUPART_HOST);
  if (url.host.size() >= 2 && url.host.front() == '[' && url.host.back() == ']') {
    url.host = url.host.substr(1, url.host.size() - 2);
  }
  std::string port = part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  std::from_chars(port.data(), port.data() + port.size(), url.port);
  url.path = part(handle.get(), CURLUPART_PATH);
  if (url.path.empty()) url.path = "/";
  return url;
}

std::string redactUrl(std::string_view url) {
  size_t start = 0;
  size_t schemeEnd = url.find("://");
  if (schemeEnd != std::string_view::npos && url.find_first_of("/?#") > schemeEnd) start = schemeEnd + 3;
  size_t authorityEnd = url.find_first_of("/?#", start);
  if (authorityEnd == std::string_view::npos) authorityEnd = url.size();
  size_t at = url.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
  if (at == std::string_view::npos || at < start) return std::string(url);
  size_t colon = url.find(':', start);
  if (colon == std::string_view::npos || colon > at) return std::string(url);
  std::string redacted(url.substr(0, colon + 1));
  redacted += "xxxxx";
  redacted += url.substr(at);
  return redacted;
}

bool isLoopbackHost(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  std::string name(host);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, name.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, name.c_str(), &v6) != 1) return false;
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
  return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

}  // namespace ozmira::base
