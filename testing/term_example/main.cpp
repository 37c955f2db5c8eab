// term_example: a small program on the terminal toolkit, run by the
// toolkit's end-to-end tests. Exits 1 with the loop's error on standard
// error when the loop fails.
#include <cstdio>

#include "example_model.h"
#include "term/program.h"

int main() {
  ozmira::termexample::ExampleModel model;
  auto ran = ozmira::term::Program(model).Run();
  if (!ran) {
    std::fprintf(stderr, "term_example: %s\n", ran.error().message().c_str());
    return 1;
  }
  return 0;
}
