// A plain HTTP/1.1 client for the tests of `dirlume serve`: one request on
// a connection of its own to 127.0.0.1, its target sent exactly as given
// (so that encoded and unencoded dots and slashes reach the server as
// written), and the whole answer read with a time limit.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace dirlume {

struct HttpResponse {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string header(const std::string& name) const;
};

// `method` `target` on 127.0.0.1:`port`, with the extra header lines
// `headers` ("Range: bytes=0-4\r\n"); nothing when no whole answer came
// within `limit`.
std::optional<HttpResponse> httpRequest(int port, const std::string& method, const std::string& target,
                                      const std::string& headers = {},
                                      std::chrono::milliseconds limit = std::chrono::seconds(5));

// A socket listening on 127.0.0.1 at a free port, to take a port away from
// the program; closed when the object goes.
class TakenPort {
 public:
  TakenPort();
  ~TakenPort();
  TakenPort(const TakenPort&) = delete;
  TakenPort& operator=(const TakenPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace dirlume
