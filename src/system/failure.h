// The program's failures: ordinary ones, which the trap catches, and the two memory-chain failures.
#pragma once
#include <stdint.h>

// In the order of their texts. The numbers beside them are theirs in the program's vocabulary;
// only the texts are ever shown.
enum class Failure : uint8_t {
    illegal_function_call,    // 5
    out_of_memory,            // 7
    device_fault,             // 25
    bad_file_name_or_number,  // 52
    file_not_found,           // 53
    file_already_open,        // 55
    device_io_error,          // 57
    input_past_end_of_file,   // 62
    bad_file_name,            // 64
    too_many_files,           // 67
    device_unavailable,       // 68
    permission_denied,        // 70
    disk_not_ready,           // 71
    disk_media_error,         // 72
    path_file_access_error,   // 75
    path_not_found,           // 76
    // Memory-chain failures: the trap never catches them and their report names no place.
    memory_arena_error,
    far_heap_corrupt,
};

namespace failure {

inline bool is_memory_chain(Failure f) { return f >= Failure::memory_arena_error; }

// The text a report shows for a failure.
const char* text(Failure f);

}  // namespace failure
