// The failure texts, as a report shows them. Several failures are never met by the program's own
// calls, so no run shows their texts.
#include <gtest/gtest.h>

#include "system/failure.h"

namespace {

const std::pair<Failure, const char*> failure_texts[] = {
    {Failure::illegal_function_call, "Illegal function call"},
    {Failure::out_of_memory, "Out of memory"},
    {Failure::device_fault, "Device fault"},
    {Failure::bad_file_name_or_number, "Bad file name or number"},
    {Failure::file_not_found, "File not found"},
    {Failure::file_already_open, "File already open"},
    {Failure::device_io_error, "Device I/O error"},
    {Failure::input_past_end_of_file, "Input past end of file"},
    {Failure::bad_file_name, "Bad file name"},
    {Failure::too_many_files, "Too many files"},
    {Failure::device_unavailable, "Device unavailable"},
    {Failure::permission_denied, "Permission denied"},
    {Failure::disk_not_ready, "Disk not ready"},
    {Failure::disk_media_error, "Disk-media error"},
    {Failure::path_file_access_error, "Path/File access error"},
    {Failure::path_not_found, "Path not found"},
    {Failure::memory_arena_error, "DOS memory-arena error"},
    {Failure::far_heap_corrupt, "Far heap corrupt"},
};

TEST(FailureText, OfEveryFailureIsItsOwn) {
    for (auto [f, text] : failure_texts) EXPECT_STREQ(failure::text(f), text);
}

}  // namespace
