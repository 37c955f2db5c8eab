#include "base/http.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "base/format.h"
#include "base/http_proxy.h"
#include "base/http_url.h"

namespace ozmira::base {

namespace {

constexpr long kMaxRedirects = 10;

void initCurlOnce() {
  static const CURLcode initialized = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)initialized;
}

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool equalFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// An RFC 9110 token, as methods and header names must be.
bool isToken(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (!std::isalnum(c) && std::strchr("!#$%&'*+-.^_`|~", c) == nullptr) return false;
  }
  return true;
}

bool isHeaderValue(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) == text.npos; }

// Errors of one request: `Get "http://host/path": reason`.
class RequestErrors {
 public:
  explicit RequestErrors(const HttpRequest& request) : url_(redactUrl(request.url)) {
    op_ = request.method;
    for (size_t i = 1; i < op_.size(); ++i) op_[i] = lower(op_[i]);
  }

  Error make(std::string_view reason, ErrorKind kind = ErrorKind::Other, int errnum = 0) const {
    return Error(fmt::format("{} {:?}: {}", op_, url_, reason), kind, errnum);
  }
  Error wrap(const Error& inner) const { return make(inner.message(), inner.kind(), inner.errnum()); }

 private:
  std::string op_;
  std::string url_;
};

std::string curlReason(CURLcode code, CURL* easy) {
  long osErrno = 0;
  curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
  auto withErrno = [osErrno](const char* otherwise) {
    return osErrno != 0 ? lowerFirst(std::strerror(static_cast<int>(osErrno))) : std::string(otherwise);
  };
  switch (code) {
    case CURLE_COULDNT_CONNECT: return withErrno("could not connect");
    case CURLE_COULDNT_RESOLVE_HOST: return "no such host";
    case CURLE_COULDNT_RESOLVE_PROXY: return "proxy: no such host";
    case CURLE_OPERATION_TIMEDOUT: return "connection timed out";
    case CURLE_GOT_NOTHING: return "empty reply from server";
    case CURLE_SEND_ERROR: return withErrno("send failed");
    case CURLE_RECV_ERROR: return withErrno("receive failed");
    case CURLE_PARTIAL_FILE: return "unexpected EOF";
    case CURLE_TOO_MANY_REDIRECTS: return fmt::format("stopped after {} redirects", kMaxRedirects);
    case CURLE_UNSUPPORTED_PROTOCOL: return "redirect to an unsupported protocol scheme";
    case CURLE_SSL_CONNECT_ERROR: return "TLS handshake failed";
    case CURLE_PEER_FAILED_VERIFICATION: return "TLS certificate verification failed";
    default: return lowerFirst(curl_easy_strerror(code));
  }
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Where a body goes: memory, or for a 2xx answer of a download the file,
// opened when its first byte (or the end of an empty answer) arrives.
class Transfer {
 public:
  Transfer(const HttpRequest& request, const std::string* path, mode_t mode)
      : request_(request), path_(path), mode_(mode) {}
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() { discardFile(); }

  static size_t onHeader(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    transfer->header(std::string_view(data, size * count));
    return transfer->sinkError_ ? 0 : size * count;
  }
  static size_t onBody(char* data, size_t size, size_t count, void* self) {
    return static_cast<Transfer*>(self)->body(data, size * count) ? size * count : 0;
  }

  // Why the body callback stopped the transfer, unless it was a truncation.
  const std::optional<Error>& sinkError() const { return sinkError_; }
  bool truncated() const { return truncated_; }

  // Ends the transfer: the response, with the file closed (and kept) when
  // the answer was a 2xx download.
  Result<HttpResponse> finish(int status) {
    status_ = response_.status = status;
    if (path_ != nullptr && isSuccess()) {
      if (fd_ < 0) {
        if (auto opened = openFile(); !opened) return fail(opened.error());
      }
      int fd = std::exchange(fd_, -1);
      if (::close(fd) != 0) {
        Error error = errnoError("close " + *path_, errno);
        ::unlink(path_->c_str());
        return fail(error);
      }
    }
    return std::move(response_);
  }

 private:
  bool isSuccess() const { return status_ >= 200 && status_ <= 299; }

  void header(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      // A new response (after a redirect or an interim 1xx) replaces the last.
      size_t space = line.find(' ');
      status_ = 0;
      if (space != line.npos && line.size() >= space + 4) {
        for (char c : line.substr(space + 1, 3)) status_ = status_ * 10 + (c - '0');
      }
      response_.headers.clear();
      response_.body.clear();
      received_ = 0;
      if (fd_ >= 0 && (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)) {
        sinkError_ = errnoError("truncate " + *path_, errno);
      }
      return;
    }
    if (line.empty()) return;
    if ((line.front() == ' ' || line.front() == '\t') && !response_.headers.empty()) {
      response_.headers.back().second += ' ';
      response_.headers.back().second += trim(line);
      return;
    }
    size_t colon = line.find(':');
    if (colon == line.npos) return;
    response_.headers.emplace_back(std::string(line.substr(0, colon)), std::string(trim(line.substr(colon + 1))));
  }

  bool body(const char* data, size_t size) {
    if (sinkError_) return false;
    size_t room = request_.maxBodyBytes - std::min(received_, request_.maxBodyBytes);
    if (size > room) {
      if (!request_.truncateBody) {
        sinkError_ = Error(fmt::format("response body larger than {} bytes", request_.maxBodyBytes));
        return false;
      }
      truncated_ = true;
      size = room;
    }
    received_ += size;
    if (path_ != nullptr && isSuccess()) {
      if (fd_ < 0) {
        if (auto opened = openFile(); !opened) {
          sinkError_ = opened.error();
          return false;
        }
      }
      if (auto written = writeAll(data, size); !written) {
        sinkError_ = written.error();
        return false;
      }
    } else {
      response_.body.append(data, size);
    }
    return !truncated_;
  }

  Result<> openFile() {
    fd_ = ::open(path_->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode_);
    if (fd_ < 0) return fail(errnoError("open " + *path_, errno));
    // The file may have existed with other permissions.
    if (::fchmod(fd_, mode_) != 0) return fail(errnoError("chmod " + *path_, errno));
    return {};
  }

  Result<> writeAll(const char* data, size_t size) {
    while (size > 0) {
      ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail(errnoError("write " + *path_, errno));
      data += n;
      size -= static_cast<size_t>(n);
    }
    return {};
  }

  // Removes a file this transfer opened and did not hand over.
  void discardFile() {
    if (fd_ < 0) return;
    ::close(std::exchange(fd_, -1));
    ::unlink(path_->c_str());
  }

  static std::string_view trim(std::string_view text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == text.npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
  }

  const HttpRequest& request_;
  const std::string* path_;
  mode_t mode_;
  int fd_ = -1;
  int status_ = 0;
  size_t received_ = 0;
  bool truncated_ = false;
  std::optional<Error> sinkError_;
  HttpResponse response_;
};

// The multi handle one request runs on, reachable from the context's cancel
// callback, which may still run on another thread while the request ends.
struct Waker {
  std::mutex mutex;
  CURLM* multi = nullptr;

  void wake() {
    std::lock_guard guard(mutex);
    if (multi != nullptr) curl_multi_wakeup(multi);
  }
};

// Runs one easy handle to its end, the context's end or the request's
// timeout, whichever comes first.
Result<CURLcode> runTransfer(const Context& ctx, CURL* easy, const HttpRequest& request,
                             const RequestErrors& errors) {
  auto waker = std::make_shared<Waker>();
  waker->multi = curl_multi_init();
  if (waker->multi == nullptr) return fail(errors.make("out of memory"));
  struct Cleanup {
    Waker& waker;
    CURL* easy;
    ~Cleanup() {
      std::lock_guard guard(waker.mutex);
      curl_multi_remove_handle(waker.multi, easy);
      curl_multi_cleanup(std::exchange(waker.multi, nullptr));
    }
  } cleanup{*waker, easy};
  curl_multi_add_handle(waker->multi, easy);
  auto registration = ctx.onCancel([waker] { waker->wake(); });

  std::optional<Clock::time_point> limits[] = {
      ctx.deadline(), request.timeout ? std::optional(Clock::now() + *request.timeout) : std::nullopt};
  while (true) {
    if (auto err = ctx.err()) return fail(errors.wrap(*err));
    if (limits[1] && Clock::now() >= *limits[1]) return fail(errors.make("client timeout exceeded"));
    int running = 0;
    if (CURLMcode rc = curl_multi_perform(waker->multi, &running); rc != CURLM_OK) {
      return fail(errors.make(lowerFirst(curl_multi_strerror(rc))));
    }
    if (running == 0) break;
    // Wake at the nearer limit; curl shortens the wait for its own timers.
    auto wait = std::chrono::milliseconds(1000);
    for (const auto& limit : limits) {
      if (!limit) continue;
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*limit - Clock::now());
      wait = std::clamp(left, std::chrono::milliseconds(0), wait);
    }
    curl_multi_poll(waker->multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
  }
  int pending = 0;
  while (CURLMsg* message = curl_multi_info_read(waker->multi, &pending)) {
    if (message->msg == CURLMSG_DONE) return message->data.result;
  }
  return fail(errors.make("transfer ended without a result"));
}

// The request's URL, once its method, URL and headers are known to make a
// request that can be sent.
Result<Url> checkedUrl(const HttpRequest& request, const RequestErrors& errors) {
  if (!isToken(request.method)) return fail(errors.make(fmt::format("invalid method {:?}", request.method)));
  auto url = parseUrl(request.url);
  if (!url) return fail(errors.wrap(url.error()));
  if (url->scheme != "http" && url->scheme != "https") {
    return fail(errors.make(fmt::format("unsupported protocol scheme {:?}", url->scheme)));
  }
  for (const auto& [name, value] : request.headers) {
    if (!isToken(name)) return fail(errors.make(fmt::format("invalid header field name {:?}", name)));
    if (!isHeaderValue(value)) return fail(errors.make(fmt::format("invalid header field value for {:?}", name)));
  }
  return url;
}

// The request's own header lines, with curl's defaults for a body removed
// unless the caller set them.
Result<std::unique_ptr<curl_slist, ListDeleter>> headerList(const HttpRequest& request, bool sendsBody,
                                                            const RequestErrors& errors) {
  std::unique_ptr<curl_slist, ListDeleter> list;
  auto append = [&list](const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) return false;
    list.release();
    list.reset(grown);
    return true;
  };
  bool hasContentType = false;
  for (const auto& [name, value] : request.headers) {
    hasContentType = hasContentType || equalFold(name, "Content-Type");
    // "Name;" is curl's form for a header with an empty value.
    if (!append(value.empty() ? name + ";" : name + ": " + value)) return fail(errors.make("out of memory"));
  }
  if (!append("Expect:")) return fail(errors.make("out of memory"));
  if (sendsBody && !hasContentType && !append("Content-Type:")) return fail(errors.make("out of memory"));
  return list;
}

Result<HttpResponse> perform(const Context& ctx, const HttpRequest& request, const std::string* path, mode_t mode) {
  initCurlOnce();
  RequestErrors errors(request);
  auto url = checkedUrl(request, errors);
  if (!url) return fail(url.error());
  if (auto err = ctx.err()) return fail(errors.wrap(*err));

  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return fail(errors.make("out of memory"));
  CURL* h = easy.get();
  bool sendsBody = !request.body.empty() || request.method == "POST";
  auto headers = headerList(request, sendsBody, errors);
  if (!headers) return fail(headers.error());
  ProxyChoice proxy = chooseProxy(*url, ProxyEnvironment::current());
  Transfer transfer(request, path, mode);

  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // A request made over https never follows a redirect down to plain http.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, url->scheme == "https" ? "https" : "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(h, CURLOPT_PROXY, proxy.proxy.c_str());
  curl_easy_setopt(h, CURLOPT_NOPROXY, proxy.noProxy.c_str());
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers->get());
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  if (request.method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (request.method == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
  } else if (request.method != "GET" || sendsBody) {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (sendsBody) {
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
  }

  auto code = runTransfer(ctx, h, request, errors);
  if (!code) return fail(code.error());
  if (*code == CURLE_WRITE_ERROR && transfer.sinkError()) return fail(errors.wrap(*transfer.sinkError()));
  if (*code != CURLE_OK && !(*code == CURLE_WRITE_ERROR && transfer.truncated())) {
    return fail(errors.make(curlReason(*code, h)));
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  auto response = transfer.finish(static_cast<int>(status));
  if (!response) return fail(errors.wrap(response.error()));
  return response;
}

}  // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equalFold(key, name)) return value;
  }
  return std::nullopt;
}

Result<> checkRequest(const HttpRequest& request) {
  auto url = checkedUrl(request, RequestErrors(request));
  if (!url) return fail(url.error());
  return {};
}

Result<HttpResponse> httpDo(const Context& ctx, const HttpRequest& request) {
  return perform(ctx, request, nullptr, 0);
}

Result<HttpResponse> httpDownload(const Context& ctx, const HttpRequest& request, const std::string& path,
                                  mode_t mode) {
  return perform(ctx, request, &path, mode);
}

}  // namespace ozmira::base
