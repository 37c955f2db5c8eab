#pragma once

// The catalog's requests to the runtime: each a background command that
// captures the transport and the values it sends and yields exactly one
// result message naming that transport.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "client/transport.h"
#include "protocol/records.h"
#include "term/cmd.h"

namespace ozmira::tui {

// The catalog as loaded; on failure only err is set.
struct catalogResultMsg {
  std::vector<protocol::Model> models;
  std::vector<protocol::ModelPurpose> purposes;
  std::vector<protocol::Provider> providers;
  std::optional<protocol::Model> current;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

// The models the runtime reports for providerID after a sync.
struct providerSyncResultMsg {
  uint64_t providerID = 0;
  std::vector<protocol::Model> models;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

// The first model of the provider created.
struct providerAddResultMsg {
  protocol::Model model;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

struct providerUpdateResultMsg {
  protocol::Provider provider;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

// "model.list", then "provider.list" only when it succeeded, under one 30 s
// deadline: catalogResultMsg.
term::Cmd loadCatalogCmd(std::shared_ptr<client::Transport> transport);

// "model.select" of the model for the purpose: modelSelectResultMsg.
term::Cmd selectModelCmd(std::shared_ptr<client::Transport> transport, std::string purpose, uint64_t modelID);

// "provider.sync" of one provider (90 s): providerSyncResultMsg.
term::Cmd syncProviderCmd(std::shared_ptr<client::Transport> transport, uint64_t providerID);

// "provider.add" (45 s): providerAddResultMsg.
term::Cmd addProviderCmd(std::shared_ptr<client::Transport> transport, protocol::ProviderInput params);

// "provider.update" (45 s): providerUpdateResultMsg.
term::Cmd updateProviderCmd(std::shared_ptr<client::Transport> transport, protocol::ProviderUpdateParams params);

}  // namespace ozmira::tui
