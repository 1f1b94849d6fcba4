/*
 * Sends one request to a local server and reads until the server closes the connection, so that
 * the end of the stream marks the end of the answer. The collected bytes are then split into
 * status, headers and body. A failure to connect, send, read in time or parse gives an empty
 * result, so a caller never sees half an answer. A separate class occupies a port chosen by the
 * system.
 */
#include "support/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace dirlume {
namespace {

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

std::string lower(std::string text) {
  // Taken as unsigned char because tolower is undefined for negative values, which a plain char
  // can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The answer in `raw`, read to the end of the connection; a HEAD answer has
// no body whatever its Content-Length says.
std::optional<HttpResponse> parsed(const std::string& raw, bool head) {
  const std::size_t headEnd = raw.find("\r\n\r\n");
  if (headEnd == std::string::npos || !raw.starts_with("HTTP/1.1 ")) return std::nullopt;
  HttpResponse answer;
  // The prefix checked above is 9 characters long and atoi stops after the digits, so "HTTP/1.1
  // 206 Partial Content" gives 206.
  answer.status = std::atoi(raw.c_str() + 9);
  // Skips the status line; with no headers this already lies past headEnd and the loop does not
  // run.
  std::size_t at = raw.find("\r\n") + 2;
  while (at < headEnd) {
    const std::size_t end = raw.find("\r\n", at);
    const std::string line = raw.substr(at, end - at);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::size_t value = colon + 1;
      while (value < line.size() && line[value] == ' ') ++value;
      // Names are stored in lower case to match the lookup in header(); a repeated header keeps
      // its last value.
      answer.headers[lower(line.substr(0, colon))] = line.substr(value);
    }
    at = end + 2;
  }
  answer.body = raw.substr(headEnd + 4);
  if (!head) {
    const std::string length = answer.header("content-length");
    // A body cut short or too long is no whole answer: 3 bytes under a Content-Length of 5 give
    // nothing.
    if (!length.empty() && answer.body.size() != std::stoul(length)) return std::nullopt;
  }
  return answer;
}

}  // namespace

std::string HttpResponse::header(const std::string& name) const {
  const auto found = headers.find(lower(name));
  return found == headers.end() ? std::string() : found->second;
}

std::optional<HttpResponse> httpRequest(int port, const std::string& method, const std::string& target,
                                      const std::string& headers, std::chrono::milliseconds limit) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  const sockaddr_in address = loopback(port);
  std::string raw;
  bool whole = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    // The caller's header lines must each end in "\r\n", as the next header is joined straight on.
    // "Connection: close" makes the server end the connection, which the read loop waits for.
    const std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
                                "Connection: close\r\n\r\n";
    // MSG_NOSIGNAL turns a connection closed by the server into a send error instead of a SIGPIPE
    // that would end the test.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      // One deadline covers the whole answer, and each poll gets just the time left, so an answer
      // arriving in small pieces cannot stretch the limit.
      const auto deadline = std::chrono::steady_clock::now() + limit;
      char buffer[4096];
      for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
          // Zero bytes mean an orderly close; a receive error leaves the answer marked incomplete.
          whole = count == 0;
          break;
        }
        raw.append(buffer, static_cast<std::size_t>(count));
      }
    }
  }
  ::close(fd);
  if (!whole) return std::nullopt;
  return parsed(raw, method == "HEAD");
}

TakenPort::TakenPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  // Port 0 lets the system pick a free port, which getsockname then reads back into address.
  sockaddr_in address = loopback(0);
  socklen_t size = sizeof address;
  if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      ::listen(fd_, 1) == 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    // Reached only if each step succeeded; otherwise port_ stays 0.
    port_ = ntohs(address.sin_port);
  }
}

TakenPort::~TakenPort() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace dirlume
