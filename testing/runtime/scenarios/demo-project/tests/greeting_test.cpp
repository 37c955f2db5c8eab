/*
 * Compares greetings with expected texts and prints each mismatch; a shared count lets the checks
 * continue after a failure and decides the exit code.
 */
#include <cstdio>
#include <cstdlib>

#include "greeting.h"

static int failures = 0;

static void expectEqual(const std::string& got, const std::string& want) {
  if (got != want) {
    std::printf("FAIL: got \"%s\", want \"%s\"\n", got.c_str(), want.c_str());
    ++failures;
  }
}

int main() {
  expectEqual(greetingFor(""), "Hello, world");
  expectEqual(greetingFor("Ada"), "Hello, Ada");
  std::printf("%s\n", failures == 0 ? "all tests passed" : "tests failed");
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
