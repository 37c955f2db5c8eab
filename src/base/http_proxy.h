#pragma once

#include <string>

#include "base/http_url.h"

namespace ozmira::base {

// The proxy settings of the environment; the lower-case name wins over the
// upper-case one when both are set and not empty.
struct ProxyEnvironment {
  std::string httpProxy;   // http_proxy, HTTP_PROXY
  std::string httpsProxy;  // https_proxy, HTTPS_PROXY
  std::string noProxy;     // no_proxy, NO_PROXY

  static ProxyEnvironment current();
};

// What curl is told for one request: the proxy ("" goes direct) and the
// hosts that bypass it on every hop, redirects included. Loopback hosts are
// always among them.
struct ProxyChoice {
  std::string proxy;
  std::string noProxy;

  bool operator==(const ProxyChoice&) const = default;
};

ProxyChoice chooseProxy(const Url& url, const ProxyEnvironment& env);

}  // namespace ozmira::base
