/*
 * Prints the greeting for the first command-line argument, or for an empty name without one.
 */
#include <iostream>

#include "greeting.h"

int main(int argc, char** argv) {
  std::cout << greetingFor(argc > 1 ? argv[1] : "") << "\n";
  return 0;
}
