#include "http/http_server.h"

#include <httplib.h>

#include <chrono>
#include <thread>

#include "errors/run_error.h"

namespace dirlume {
namespace {

// How long an idle kept-alive connection is held, and how long a request
// may take to come in: short, so that stopping never waits long.
constexpr time_t keepAliveSeconds = 1;
constexpr time_t readTimeoutSeconds = 5;
// How long the start of the listening thread is waited for.
constexpr std::chrono::milliseconds startLook{1};
constexpr int startLooks = 5000;

constexpr std::string_view notFoundText = "Not found\n";

}  // namespace

struct HttpServer::Running {
  httplib::Server server;
  std::thread listener;
  int port = 0;
};

HttpServer::HttpServer(const std::string& address, int port, HttpAnswer answer)
    : running_(std::make_unique<Running>()) {
  httplib::Server& server = running_->server;
  server.set_keep_alive_timeout(keepAliveSeconds);
  server.set_read_timeout(readTimeoutSeconds);
  // A preview: every answer is asked for again, never taken from a cache.
  server.set_default_headers({{"Cache-Control", "no-cache"}, {"X-Content-Type-Options", "nosniff"}});
  server.Get(".*", [answer = std::move(answer)](const httplib::Request& request, httplib::Response& response) {
    HttpReply reply = answer(request.target);
    // An answer left at its default is given 200, or 206 for a range.
    if (reply.status != httpOk) response.status = reply.status;
    response.set_content(std::move(reply.body), reply.contentType.c_str());
  });
  server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.body.empty()) response.set_content(std::string(notFoundText), "text/plain; charset=utf-8");
  });
  const int bound = port == 0 ? server.bind_to_any_port(address) : (server.bind_to_port(address, port) ? port : -1);
  if (bound <= 0) throw RunError(permissionDenied, address + " port " + std::to_string(port));
  running_->port = bound;
  running_->listener = std::thread([&server] { server.listen_after_bind(); });
  // Until it runs, a stop would not reach it.
  for (int look = 0; look < startLooks && !server.is_running(); ++look) std::this_thread::sleep_for(startLook);
}

HttpServer::~HttpServer() { stop(); }

int HttpServer::port() const { return running_->port; }

void HttpServer::stop() {
  if (!running_->listener.joinable()) return;
  running_->server.stop();
  running_->listener.join();
}

}  // namespace dirlume
