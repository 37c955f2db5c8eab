#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace ozmira::testruntime {

// A count or a delay in a scenario or a control request: an integer, not
// negative.
inline bool isWholeNumber(const nlohmann::json& value) {
  return value.is_number_integer() && value.get<int64_t>() >= 0;
}

}  // namespace ozmira::testruntime
