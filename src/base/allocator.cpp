#include "base/allocator.h"

#include <malloc.h>

#include <cstddef>

namespace ozmira::base {

#ifdef M_MXFAST
// glibc's own limit for the size of blocks kept aside.
constexpr int kKeptAsideUpTo = static_cast<int>(64 * sizeof(size_t) / 4);

freeingInBulk::freeingInBulk() { mallopt(M_MXFAST, 0); }
freeingInBulk::~freeingInBulk() { mallopt(M_MXFAST, kKeptAsideUpTo); }
#else
freeingInBulk::freeingInBulk() = default;
freeingInBulk::~freeingInBulk() = default;
#endif

}  // namespace ozmira::base
