/*
 * Builds a greeting from a name, with a fixed text for the empty name.
 */
#include "greeting.h"

std::string greetingFor(const std::string& name) {
  if (name.empty()) {
    return "Hello, world";
  }
  return "Hello " + name;
}
