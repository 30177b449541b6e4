#pragma once
// One http GET through libcurl, bounded in time and size. Blocking: run it off the main thread.
#include <cstddef>
#include <string>

namespace engine {

struct HttpResponse {
  bool ok = false;     // a 200 answer within the limits
  long status = 0;     // the HTTP status, 0 when none came
  std::string body;
  std::string error;   // why not ok
};

// Only http; no redirects, no proxy. `timeoutSeconds` bounds the whole exchange.
HttpResponse HttpGet(const std::string& url, double timeoutSeconds, size_t maxBytes);

}  // namespace engine
