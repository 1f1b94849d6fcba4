// The preview's HTTP server, behind a small interface: it listens on one
// address and port and hands every GET and HEAD request's target to one
// function, which says what to send. HEAD, ranges (206 and 416), keep-alive
// and the headers are the server's; the answer gives only status, type and
// bytes. The one file that uses the HTTP library is http_server.cpp.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace dirlume {

inline constexpr int httpOk = 200;
inline constexpr int httpNotFound = 404;

struct HttpReply {
  int status = httpOk;
  std::string contentType;
  std::string body;
};

// Called from the server's threads, several at once.
using HttpAnswer = std::function<HttpReply(std::string_view target)>;

class HttpServer {
 public:
  // Listens on `address` (a numeric address or a host name) and `port`, 0
  // for any free port, and answers from threads of its own until stopped.
  // Raises RunError(permissionDenied) about "ADDRESS port PORT" when it
  // cannot listen there.
  HttpServer(const std::string& address, int port, HttpAnswer answer);
  // Stops it.
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // The port it listens on.
  int port() const;
  // Stops listening, and waits for the requests being answered.
  void stop();

 private:
  struct Running;
  std::unique_ptr<Running> running_;
};

}  // namespace dirlume
