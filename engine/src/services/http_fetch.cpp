/*
 * Performs one blocking GET with libcurl and sorts the outcome into a body or a reason for
 * failure. Received data passes through Write into the response body, with a Sink carrying the
 * size limit in and the too-large mark out.
 */
#include "http_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace engine {

namespace {

struct Sink {
  std::string* body;
  size_t maxBytes;
  bool tooLarge = false;
};

size_t Write(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t n = size * count;
  // The limit is checked before appending, so the body never exceeds maxBytes; an answer of
  // exactly that size still passes.
  if (sink->body->size() + n > sink->maxBytes) {
    sink->tooLarge = true;
    return 0;  // ends the transfer
  }
  sink->body->append(data, n);
  return n;
}

}  // namespace

HttpResponse HttpGet(const std::string& url, double timeoutSeconds, size_t maxBytes) {
  static std::once_flag init;
  // The global setup must run once before any handle is made, even when several threads make their
  // first request together.
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  HttpResponse r;
  CURL* curl = curl_easy_init();
  if (!curl) {
    r.error = "the http client could not start";
    return r;
  }
  // The lower bound matters because libcurl reads a timeout of 0 as no limit: 0.0002 s becomes 1
  // ms.
  long timeoutMs = std::lround(std::clamp(timeoutSeconds, 0.001, 60.0) * 1000.0);
  Sink sink{&r.body, maxBytes};
  char errorText[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  // Keeps libcurl from using signals for timeouts, which do not suit requests running on several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
  curl_easy_cleanup(curl);
  // Tested before the curl code, since Write's refusal also surfaces as a write error that would
  // hide the real cause.
  if (sink.tooLarge) {
    r.error = "the answer is larger than " + std::to_string(maxBytes) + " bytes";
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    r.error = "no answer within " + std::to_string(timeoutMs) + " ms";
  } else if (code != CURLE_OK) {
    r.error = errorText[0] ? errorText : curl_easy_strerror(code);
  } else if (r.status != 200) {
    r.error = "HTTP " + std::to_string(r.status);
  } else {
    r.ok = true;
  }
  // A failed request hands over no partial text and no error page.
  if (!r.ok) r.body.clear();
  return r;
}

}  // namespace engine
