#include "term/alt_signal_stack.h"

#include <csignal>
#include <sys/mman.h>

namespace ozmira::term {
namespace {

// Room for the terminal restore and a sanitizer's report after it; pages
// are only taken when touched.
constexpr std::size_t kSize = 256 * 1024;

}  // namespace

AltSignalStack::AltSignalStack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
  void* memory = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory == MAP_FAILED) return;
  stack_t ours{};
  ours.ss_sp = memory;
  ours.ss_size = kSize;
  if (::sigaltstack(&ours, nullptr) != 0) {
    ::munmap(memory, kSize);
    return;
  }
  stack_ = memory;
}

AltSignalStack::~AltSignalStack() {
  if (!stack_) return;
  stack_t current{};
  // Another stack was put in place since, and ours may be put back: the
  // memory stays.
  if (::sigaltstack(nullptr, &current) != 0 || current.ss_sp != stack_) return;
  stack_t off{};
  off.ss_flags = SS_DISABLE;
  ::sigaltstack(&off, nullptr);
  ::munmap(stack_, kSize);
}

}  // namespace ozmira::term
