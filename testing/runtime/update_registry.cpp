/*
 * Runs a small HTTP server on loopback that answers from texts fixed at the start. start prepares
 * the answers, binds a port, runs the server on its own thread and returns only once it is
 * running; the destructor stops it and joins the thread. The handler owns copies of what it
 * serves, so the two threads share no changing data of this class.
 */
#include "runtime/update_registry.h"

#include <chrono>

#include <httplib.h>

namespace ozmira::testruntime {

Expected<std::unique_ptr<UpdateRegistry>> UpdateRegistry::start(nlohmann::json catalogue,
                                                                 std::optional<std::string> installer) {
  if (!catalogue.is_object()) return std::unexpected("update registry: the catalogue must be a JSON object");
  std::string channel = catalogue.contains("channel") && catalogue["channel"].is_string()
                            ? catalogue["channel"].get<std::string>()
                            : std::string();
  // Reached for a channel that is missing, not a text or empty.
  if (channel.empty()) channel = "stable";
  std::unique_ptr<UpdateRegistry> registry(new UpdateRegistry());
  registry->server_ = std::make_unique<httplib::Server>();
  const std::string latest = "/v1/channels/" + channel + "/latest";
  const std::string body = catalogue.dump();
  // This handler runs before routing and reports each request as handled, so no routes are
  // registered. Other methods on a known path, such as POST, get the 404 too.
  registry->server_->set_pre_routing_handler(
      [latest, body, installer = std::move(installer)](const httplib::Request& request, httplib::Response& response) {
        if (request.method == "GET" && request.path == latest) {
          response.status = 200;
          response.set_content(body, "application/json");
        } else if (request.method == "GET" && request.path == "/install.sh" && installer) {
          response.status = 200;
          response.set_content(*installer, "text/x-shellscript");
        } else {
          response.status = 404;
          response.set_content("this registry publishes nothing at " + request.path + "\n", "text/plain");
        }
        return httplib::Server::HandlerResponse::Handled;
      });
  // Bound before the thread starts, so the port is known for base_ and a failure can still be
  // returned. No thread exists on that return, which is the case the destructor's joinable check
  // is for.
  const int port = registry->server_->bind_to_any_port("127.0.0.1");
  if (port <= 0) return std::unexpected("update registry: cannot listen on 127.0.0.1");
  registry->base_ = "http://127.0.0.1:" + std::to_string(port);
  // The thread uses the server by plain pointer; the join in the destructor keeps the server alive
  // until the thread is done.
  registry->thread_ = std::thread([server = registry->server_.get()] { server->listen_after_bind(); });
  // A stop before the server runs would be lost and leave it serving.
  while (!registry->server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return registry;
}

UpdateRegistry::~UpdateRegistry() {
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

}  // namespace ozmira::testruntime
