/*
 * Keeps one token in memory and answers two methods about it. fromJson checks the whole spec
 * before it builds the object, so a bad field yields an error and not a half-filled token. answer
 * then reads or replaces the state with mu_ held, and both replies shorten the token through
 * preview. An empty token_ means "not configured", so no separate flag can disagree with it.
 */
#include "runtime/auth_token.h"

#include <random>

#include <fmt/format.h>

#include "runtime/params.h"

namespace ozmira::testruntime {

namespace {

// An absent key counts as false, but a present value of another type is an error: "yes" is refused
// rather than read as true.
Expected<bool> flag(const json& spec, const char* key) {
  auto it = spec.find(key);
  if (it == spec.end()) return false;
  if (!it->is_boolean()) return std::unexpected(fmt::format("scenario: auth_token.{} must be true or false", key));
  return it->get<bool>();
}

Expected<std::string> text(const json& spec, const char* key) {
  auto it = spec.find(key);
  if (it == spec.end()) return std::string();
  if (!it->is_string()) return std::unexpected(fmt::format("scenario: auth_token.{} must be a text", key));
  return it->get<std::string>();
}

}  // namespace

Expected<std::shared_ptr<AuthToken>> AuthToken::fromJson(const json& spec) {
  if (!spec.is_object()) return std::unexpected("scenario: auth_token must be an object");
  auto configured = flag(spec, "configured");
  auto required = flag(spec, "required");
  auto persist = flag(spec, "persist_available");
  auto bindHost = text(spec, "bind_host");
  auto source = text(spec, "source");
  // The list holds pointers so that no Expected is copied. The first failure in this order is the
  // one reported.
  for (const auto* check : {&configured, &required, &persist}) {
    if (!*check) return std::unexpected(check->error());
  }
  for (const auto* check : {&bindHost, &source}) {
    if (!*check) return std::unexpected(check->error());
  }
  auto token = std::make_shared<AuthToken>();
  if (*configured) token->token_ = newToken();
  token->required_ = *required;
  token->persistAvailable_ = *persist;
  token->bindHost_ = *bindHost;
  token->source_ = *source;
  return token;
}

std::string AuthToken::newToken() {
  std::random_device random;
  std::string token = "ozm_";
  // Each draw is padded to eight digits, so four draws give 32 and the token has 36 characters
  // with its prefix.
  for (int i = 0; i < 4; ++i) token += fmt::format("{:08x}", random());
  return token;
}

std::string AuthToken::preview(const std::string& token) {
  // Ten characters are shown below, so a token of 12 would hide only two; up to that length
  // nothing of it is shown.
  if (token.size() <= 12) return "…";
  return token.substr(0, 6) + "…" + token.substr(token.size() - 4);
}

std::optional<Reply> AuthToken::answer(std::string_view method, const json& params) {
  if (method == "auth.token.status") {
    std::lock_guard guard(mu_);
    json status{{"configured", !token_.empty()}, {"required", required_}, {"persist_available", persistAvailable_}};
    if (!token_.empty()) {
      status["token_preview"] = preview(token_);
      if (isTrue(params, "reveal")) status["token"] = token_;
    }
    if (!bindHost_.empty()) status["bind_host"] = bindHost_;
    if (!source_.empty()) status["source"] = source_;
    return resultReply(std::move(status));
  }
  if (method == "auth.token.regenerate") {
    std::lock_guard guard(mu_);
    token_ = newToken();
    // The source named in the spec described the replaced token, so later status replies say
    // "runtime" instead.
    source_ = "runtime";
    return resultReply({{"ok", true},
                        {"token", token_},
                        {"token_preview", preview(token_)},
                        {"configured", true},
                        {"required", required_},
                        {"persisted", persistAvailable_},
                        {"source", source_}});
  }
  return std::nullopt;
}

}  // namespace ozmira::testruntime
