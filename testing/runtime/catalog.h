#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "runtime/method_family.h"
#include "runtime/socket.h"

namespace ozmira::testruntime {

// The model catalog: providers, their models and the model assigned to each
// purpose. Serves "model.list", "provider.list", "model.select",
// "provider.add", "provider.update" and "provider.sync", and fills the
// hello snapshot's models, purposes, providers and current model.
//
// spec: {"providers": [...], "models": [...] (each with "channel_id", its
// provider's "id"), "model_purposes": [{"purpose", "label", "description",
// "requires_vision", "current_model_id"}, ...], "upstream": {"<provider id>":
// [models a sync finds at the provider]}}. A provider's "model_count" is
// counted, a model's "selected" follows the "brain_thinking" purpose.
class Catalog : public MethodFamily {
 public:
  static Expected<std::shared_ptr<Catalog>> fromJson(const json& spec);

  std::optional<Reply> answer(std::string_view method, const json& params) override;
  void addToHello(json& hello) const override;

 private:
  // Called with mu_ held.
  json modelsNow() const;
  json providersNow() const;
  json purposesNow() const;
  std::optional<json> currentModel() const;
  json* modelByID(uint64_t id);
  json* providerByID(uint64_t id);

  Reply select(const json& params);
  Reply addProvider(const json& params);
  Reply updateProvider(const json& params);
  Reply syncProvider(const json& params);

  mutable std::mutex mu_;
  std::vector<json> providers_;
  std::vector<json> models_;
  std::vector<json> purposes_;
  std::map<uint64_t, std::vector<json>> upstream_;
};

}  // namespace ozmira::testruntime
