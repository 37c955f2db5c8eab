#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/context.h"
#include "base/error.h"

namespace ozmira::base {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;  // http or https
  HttpHeaders headers;
  std::string body;  // sent when not empty; POST always sends one
  // Most body bytes accepted: a longer body fails the request, unless
  // truncateBody is set; then it is cut here and the transfer ends (with 0
  // nothing of the body is read).
  size_t maxBodyBytes = 16 << 20;
  bool truncateBody = false;
  // The client's own overall limit, from connecting to the end of the body,
  // besides the context's deadline.
  std::optional<Clock::duration> timeout;
};

struct HttpResponse {
  int status = 0;
  HttpHeaders headers;  // of the final response, as they arrived
  std::string body;

  // The first header of that name, compared without regard to case.
  std::optional<std::string> header(std::string_view name) const;
};

// The error httpDo gives for a request that cannot be built (a bad method,
// URL, scheme or header), before anything is sent; nothing when it can be.
// For callers that report a request they could not build apart from one
// that got no answer.
Result<> checkRequest(const HttpRequest& request);

// Sends the request and reads the body into memory; any status is an answer.
// Redirects are followed, at most 10 and to http or https only. Proxies come
// from the environment (see http_proxy.h); loopback hosts go direct.
// Errors read `Get "http://host/path": connection refused`, never show the
// URL's password, and end with the context's own text and kind when the
// context ended the request.
Result<HttpResponse> httpDo(const Context& ctx, const HttpRequest& request);

// Like httpDo, but the body of a 2xx answer goes into the file at path
// (created or truncated, with mode) and the response's body stays empty.
// Another status leaves the file untouched and reads its body into memory.
// A failure after the file was opened removes it.
Result<HttpResponse> httpDownload(const Context& ctx, const HttpRequest& request, const std::string& path,
                                  mode_t mode = 0600);

}  // namespace ozmira::base
