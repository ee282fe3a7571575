// The transient buffers' pages (tests/sim/transient.ld), protected while the block lacks them.
#include "sim/transient.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" char sim_transient_pages_begin[], sim_transient_pages_end[];

namespace sim {
namespace {

bool reachable_now = true;

void protect(int access) {
    size_t length = static_cast<size_t>(sim_transient_pages_end - sim_transient_pages_begin);
    long page = sysconf(_SC_PAGESIZE);
    if (reinterpret_cast<std::uintptr_t>(sim_transient_pages_begin) % static_cast<std::uintptr_t>(page) || length % static_cast<size_t>(page) ||
        mprotect(sim_transient_pages_begin, length, access) != 0) {
        std::fputs("the transient buffers are not on pages of their own: link with tests/sim/transient.ld\n", stderr);
        std::abort();
    }
}

}  // namespace

void set_transient_reachable(bool reachable) {
    if (reachable == reachable_now) return;
    protect(reachable ? PROT_READ | PROT_WRITE : PROT_NONE);
    reachable_now = reachable;
}

void spoil_transient() {
    bool was = reachable_now;
    set_transient_reachable(true);
    for (char* at = sim_transient_pages_begin; at < sim_transient_pages_end; ++at)
        *at = (at - sim_transient_pages_begin) % 2 ? '\0' : '\x03';
    set_transient_reachable(was);
}

}  // namespace sim
