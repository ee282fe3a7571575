// The transient buffers' pages (tests/sim/sections.ld), protected while the block lacks them.
#include "sim/transient.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" char sim_transient_pages_begin[], sim_transient_pages_end[];
extern "C" char sim_before_first_command_pages_begin[], sim_before_first_command_pages_end[];

namespace sim {
namespace {

bool reachable_now = true, before_first_command_reachable_now = true;

void protect(char* begin, char* end, int access, const char* what) {
    size_t length = static_cast<size_t>(end - begin);
    long page = sysconf(_SC_PAGESIZE);
    if (reinterpret_cast<std::uintptr_t>(begin) % static_cast<std::uintptr_t>(page) || length % static_cast<size_t>(page) ||
        mprotect(begin, length, access) != 0) {
        std::fprintf(stderr, "%s are not on pages of their own: link with tests/sim/sections.ld\n", what);
        std::abort();
    }
}

}  // namespace

void set_transient_reachable(bool reachable) {
    if (reachable == reachable_now) return;
    protect(sim_transient_pages_begin, sim_transient_pages_end, reachable ? PROT_READ | PROT_WRITE : PROT_NONE,
            "the transient buffers");
    reachable_now = reachable;
}

void set_before_first_command_reachable(bool reachable) {
    if (reachable == before_first_command_reachable_now) return;
    protect(sim_before_first_command_pages_begin, sim_before_first_command_pages_end,
            reachable ? PROT_READ | PROT_EXEC : PROT_NONE, "the code used before the first command");
    before_first_command_reachable_now = reachable;
}

void spoil_transient() {
    bool was = reachable_now;
    set_transient_reachable(true);
    for (char* at = sim_transient_pages_begin; at < sim_transient_pages_end; ++at)
        *at = (at - sim_transient_pages_begin) % 2 ? '\0' : '\x03';
    set_transient_reachable(was);
}

}  // namespace sim
