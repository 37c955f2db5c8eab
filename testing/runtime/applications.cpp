/*
 * Answers the "applications." methods from a list of JSON records held in memory. answer() picks
 * the handler by method name; the handler checks its parameters, then takes mu_ and works on the
 * records, where each application carries its own open instances. Failures come back as error
 * replies with a code and a message. The handlers lock mu_ themselves and the mutex is not
 * recursive, so they must be called without it held.
 */
#include "runtime/applications.h"

#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "runtime/params.h"

namespace ozmira::testruntime {

namespace {

// Returns a reference into the record, so changes through it change the application. A missing or
// non-array "open_instances" is first replaced by an empty array, which means even a lookup can
// write; call it with mu_ held.
json& instancesOf(json& application) {
  if (!application.contains("open_instances") || !application["open_instances"].is_array()) {
    application["open_instances"] = json::array();
  }
  return application["open_instances"];
}

Expected<json> readManifest(const std::string& path) {
  if (path.empty() || path.front() != '/') {
    return std::unexpected(fmt::format("application path {:?} must be absolute", path));
  }
  // With an error code, a path that does not exist gives false instead of throwing. It is then
  // taken as a file and refused below.
  std::error_code error;
  const std::string file = std::filesystem::is_directory(path, error) ? path + "/app.json" : path;
  std::ifstream in(file);
  // On some platforms a directory can be opened as a stream, so opening alone does not prove that
  // this is a file.
  if (!in || !std::filesystem::is_regular_file(file, error)) {
    return std::unexpected(fmt::format("no application manifest at {}", file));
  }
  // Exceptions are off: malformed JSON gives a discarded value, which is not an object and so
  // fails the next check.
  json manifest = json::parse(in, nullptr, false);
  if (!manifest.is_object() || textField(manifest, "id").empty() || textField(manifest, "name").empty()) {
    return std::unexpected(fmt::format("{} is not an application manifest with an id and a name", file));
  }
  return manifest;
}

}  // namespace

Expected<std::shared_ptr<Applications>> Applications::fromJson(const json& spec) {
  auto records = namedRecords(spec, "applications", "id");
  if (!records) return std::unexpected(records.error());
  auto applications = std::make_shared<Applications>();
  applications->applications_ = std::move(*records);
  return applications;
}

std::optional<Reply> Applications::answer(std::string_view method, const json& params) {
  if (method == "applications.list") {
    std::lock_guard guard(mu_);
    return resultReply(applications_);
  }
  if (method == "applications.open") return open(params);
  if (method == "applications.close") return close(params);
  if (method == "applications.install") return install(params);
  // No value means the method is not one of this family's.
  return std::nullopt;
}

Reply Applications::open(const json& params) {
  auto id = textParam(params, "id");
  auto chainID = optionalTextParam(params, "chain_id");
  if (!id || !chainID) return errorReply("invalid_params", "applications.open needs id (text)");
  std::lock_guard guard(mu_);
  for (auto& application : applications_) {
    if (application["id"] != *id) continue;
    if (!isTrue(application, "is_enabled")) return errorReply("invalid_state", fmt::format("application {} is disabled", *id));
    // The count goes up with each open and is not lowered by a close, so ids are not reused: after
    // notes-1 and notes-2, closing notes-1 makes the next one notes-3.
    const int64_t number = ++opened_[*id];
    json instance{{"application_id", *id},
                  {"instance", number},
                  {"instance_id", fmt::format("{}-{}", *id, number)},
                  {"chain_id", *chainID},
                  {"status", "running"},
                  {"started_at", nowRFC3339()}};
    // The record gets a copy first, because the next line moves the instance into the reply.
    instancesOf(application).push_back(instance);
    return resultReply(std::move(instance));
  }
  return errorReply("not_found", fmt::format("application {:?} not found", *id));
}

Reply Applications::close(const json& params) {
  // "instance" is the text id such as "notes-1", not the number stored under the same name.
  auto instanceID = textParam(params, "instance");
  if (!instanceID) return errorReply("invalid_params", "applications.close needs instance (text)");
  std::lock_guard guard(mu_);
  for (auto& application : applications_) {
    json& instances = instancesOf(application);
    for (auto it = instances.begin(); it != instances.end(); ++it) {
      if (!it->is_object() || (*it)["instance_id"] != *instanceID) continue;
      // Copied before the erase, which destroys the element and invalidates the iterator.
      json closed = *it;
      closed["status"] = "closed";
      instances.erase(it);
      return resultReply(std::move(closed));
    }
  }
  return errorReply("not_found", fmt::format("no open instance {:?}", *instanceID));
}

Reply Applications::install(const json& params) {
  auto path = textParam(params, "path");
  if (!path) return errorReply("invalid_params", "applications.install needs path (text)");
  // The file is read before the lock is taken, so a slow disk does not hold up other requests. The
  // duplicate check and the insertion then share one lock, so two installs of the same id cannot
  // both pass.
  auto manifest = readManifest(*path);
  if (!manifest) return errorReply("invalid_params", manifest.error());
  std::lock_guard guard(mu_);
  for (const auto& application : applications_) {
    if (application["id"] == (*manifest)["id"]) {
      return errorReply("conflict", fmt::format("application {} is installed already", textField(*manifest, "id")));
    }
  }
  json application = *manifest;
  // The path as the caller gave it, folder or file. This and the next two lines override what the
  // manifest says under these keys.
  application["source"] = *path;
  application["is_enabled"] = true;
  application.erase("open_instances");
  applications_.push_back(application);
  return resultReply(std::move(application));
}

}  // namespace ozmira::testruntime
