// Stopping a fuzz input at the first broken invariant, with what was expected, so that the fuzzer
// keeps the input as a crash.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void broken(const std::string& what) {
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::abort();
}

inline void require(bool holds, const std::string& what) {
    if (!holds) broken(what);
}

// Bytes as C-style escapes, for the messages.
std::string escaped(const std::string& bytes);

}  // namespace fuzz
