/*
 * Wraps each catalog call of the client in a term::Cmd, so that building a command sends nothing
 * and running it makes the blocking call. Each lambda owns its transport and parameters, which
 * lets the command outlive the caller's arguments. A failed call becomes a message with err set
 * and an empty payload; a successful one moves the payload into the message and leaves err as
 * nullopt.
 */
#include "tui/catalog/catalog_requests.h"

#include <utility>

#include "base/context.h"
#include "client/methods.h"
#include "tui/state/result_messages.h"

namespace ozmira::tui {
namespace {

// Each method's deadline counts from the call, made when the command runs.
const base::Context& catalogCallContext() {
  // Static storage is what makes the returned reference valid after the call; the commands share
  // this one context.
  static const base::Context background = base::Context::background();
  return background;
}

}  // namespace

term::Cmd loadCatalogCmd(std::shared_ptr<client::Transport> transport) {
  return term::Cmd("loadCatalog", [transport = std::move(transport)]() -> term::Msg {
    auto catalog = client::loadCatalog(transport.get(), catalogCallContext());
    // The captured transport is copied rather than moved into the message: the lambda is not
    // mutable, so its captures are const, and the command keeps its own reference.
    if (!catalog) return catalogResultMsg{{}, {}, {}, std::nullopt, catalog.error(), transport};
    return catalogResultMsg{std::move(catalog->Models.Models), std::move(catalog->Models.ModelPurposes),
                            std::move(catalog->Providers), std::move(catalog->Models.CurrentModel), std::nullopt,
                            transport};
  });
}

term::Cmd selectModelCmd(std::shared_ptr<client::Transport> transport, std::string purpose, uint64_t modelID) {
  return term::Cmd("selectModel",
                   [transport = std::move(transport), purpose = std::move(purpose), modelID]() -> term::Msg {
                     auto selected = client::selectModel(transport.get(), catalogCallContext(), purpose, modelID);
                     if (!selected) return modelSelectResultMsg{{}, selected.error(), transport};
                     return modelSelectResultMsg{std::move(*selected), std::nullopt, transport};
                   });
}

term::Cmd syncProviderCmd(std::shared_ptr<client::Transport> transport, uint64_t providerID) {
  return term::Cmd("syncProvider", [transport = std::move(transport), providerID]() -> term::Msg {
    auto models = client::syncProvider(transport.get(), catalogCallContext(), providerID);
    // The id is sent back on failure as well, since the empty model list could not tell the
    // receiver which provider was meant.
    if (!models) return providerSyncResultMsg{providerID, {}, models.error(), transport};
    return providerSyncResultMsg{providerID, std::move(*models), std::nullopt, transport};
  });
}

term::Cmd addProviderCmd(std::shared_ptr<client::Transport> transport, protocol::ProviderInput params) {
  return term::Cmd("addProvider", [transport = std::move(transport), params = std::move(params)]() -> term::Msg {
    auto model = client::addProvider(transport.get(), catalogCallContext(), params);
    if (!model) return providerAddResultMsg{{}, model.error(), transport};
    return providerAddResultMsg{std::move(*model), std::nullopt, transport};
  });
}

term::Cmd updateProviderCmd(std::shared_ptr<client::Transport> transport, protocol::ProviderUpdateParams params) {
  return term::Cmd("updateProvider", [transport = std::move(transport), params = std::move(params)]() -> term::Msg {
    auto provider = client::updateProvider(transport.get(), catalogCallContext(), params);
    if (!provider) return providerUpdateResultMsg{{}, provider.error(), transport};
    return providerUpdateResultMsg{std::move(*provider), std::nullopt, transport};
  });
}

}  // namespace ozmira::tui
