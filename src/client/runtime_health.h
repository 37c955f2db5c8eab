#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/context.h"

// The health probe of a runtime's management API: "GET <base>/api/health".
namespace ozmira::client {

struct RuntimeHealth {
  bool OK = false;        // a 2xx answer came
  std::string APIBase;    // the base probed, trimmed, without trailing "/"
  int64_t StatusCode = 0; // 0 when no answer came
  // "healthy", "HTTP <status>", the error text, or "api_base is empty".
  std::string Message;
  // From the start of the probe to the answer's headers or the failure.
  base::Clock::duration Latency{0};
};

// Probes apiBase under a 3 s deadline of its own (and ctx's), with the token
// headers when the trimmed token is not empty. The answer's body is not
// read. Every failure is carried in the result.
RuntimeHealth ProbeRuntimeHealth(const base::Context& ctx, std::string_view apiBase, std::string_view apiToken);

}  // namespace ozmira::client
