#pragma once

#include <string>

// The greeting for name; an empty name greets the world.
std::string greetingFor(const std::string& name);
