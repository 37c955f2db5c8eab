#pragma once

#include <string>

namespace ozmira::base::json {

// JSON text nested `depth` levels deep, alternating objects and arrays
// ({"k":[{"k":[ ... ]}]}) around the number 1, as a runtime could write it.
// Test code only.
inline std::string nestedJsonForTests(int depth) {
  std::string text;
  for (int level = 0; level < depth; ++level) text += level % 2 == 0 ? R"({"k":)" : "[";
  text += '1';
  for (int level = depth - 1; level >= 0; --level) text += level % 2 == 0 ? '}' : ']';
  return text;
}

}  // namespace ozmira::base::json
