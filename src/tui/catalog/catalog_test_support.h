#pragma once

// Small catalog records for the catalog's tests.

#include <cstdint>
#include <string>

#include "protocol/records.h"

namespace ozmira::tui::testing_catalog {

// An enabled model of a channel.
inline protocol::Model model(uint64_t id, uint64_t channel, std::string name = "", bool vision = false) {
  protocol::Model m;
  m.ID = id;
  m.ChannelID = channel;
  m.DisplayName = std::move(name);
  m.Enabled = true;
  m.SupportsVision = vision;
  return m;
}

inline protocol::Provider provider(uint64_t id, std::string name = "") {
  protocol::Provider p;
  p.ID = id;
  p.Name = std::move(name);
  p.Enabled = true;
  return p;
}

}  // namespace ozmira::tui::testing_catalog
