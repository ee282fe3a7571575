// Refusals of the listing file's open, read and close, and of forming its full name, as failures.
#include "picker/listing.h"
#include "support.h"

namespace {

using sim::Fault;

struct RefusalCase {
    const char* name;
    const char* service;
    Fault fault;
    uint16_t version;
    const char* failure;
};

const RefusalCase refusal_cases[] = {
    {"open_file_not_found", "open_read", Fault::error(2), 0x0616, "File not found"},
    {"open_path_not_found", "open_read", Fault::error(3), 0x0616, "Path not found"},
    {"open_too_many_files", "open_read", Fault::error(4), 0x0616, "Too many files"},
    {"open_access_denied", "open_read", Fault::error(5), 0x0616, "Path/File access error"},
    {"open_sharing_violation", "open_read", Fault::error(5, 0x20), 0x0616, "Permission denied"},
    {"open_lock_violation", "open_read", Fault::error(5, 0x21), 0x0616, "Permission denied"},
    {"open_sharing_violation_on_dos_3_00", "open_read", Fault::error(5, 0x20), 0x0300, "Permission denied"},
    {"open_lock_violation_on_dos_3_00", "open_read", Fault::error(5, 0x21), 0x0300, "Permission denied"},
    {"open_sharing_violation_on_dos_3_30", "open_read", Fault::error(5, 0x20), 0x031E, "Permission denied"},
    {"open_lock_violation_on_dos_3_30", "open_read", Fault::error(5, 0x21), 0x031E, "Permission denied"},
    {"open_sharing_violation_on_dos_4_00", "open_read", Fault::error(5, 0x20), 0x0400, "Permission denied"},
    {"open_lock_violation_on_dos_5_00", "open_read", Fault::error(5, 0x21), 0x0500, "Permission denied"},
    {"read_lock_violation_on_dos_3_30", "read", Fault::error(33, 0x21), 0x031E, "Permission denied"},
    {"open_access_denied_on_dos_2", "open_read", Fault::error(5, 0x20), 0x020A, "Path/File access error"},
    {"open_invalid_access_code", "open_read", Fault::error(12), 0x0616, "File not found"},
    {"open_drive_not_ready", "open_read", Fault::critical(0x02), 0x0616, "Disk not ready"},
    {"open_write_protected", "open_read", Fault::critical(0x00), 0x0616, "Permission denied"},
    {"read_access_denied", "read", Fault::error(5), 0x0616, "Path/File access error"},
    {"read_invalid_handle", "read", Fault::error(6), 0x0616, "Path/File access error"},
    {"read_lock_violation", "read", Fault::error(33, 0x21), 0x0616, "Permission denied"},
    {"read_fault", "read", Fault::critical(0x0B), 0x0616, "Device I/O error"},
    {"read_unknown_media", "read", Fault::critical(0x07), 0x0616, "Disk-media error"},
    {"close_invalid_handle", "close", Fault::error(6), 0x0616, "Path/File access error"},
    {"close_sharing_violation", "close", Fault::error(5, 0x20), 0x0616, "Permission denied"},
    {"close_write_fault", "close", Fault::critical(0x0A), 0x0616, "Device fault"},
    {"current_directory_invalid_drive", "current_directory", Fault::error(15), 0x0616, "Device unavailable"},
    {"current_directory_not_ready", "current_directory", Fault::critical(0x02), 0x0616, "Disk not ready"},
    {"drive_not_present", "drive_present", Fault::error(15), 0x0616, "Device unavailable"},
};

// Keys for the prompt after each report.
class ListingTest : public test::ProgramTest {
protected:
    void SetUp() override { m.keys.presses.assign(8, {' '}); }
};

class ListingRefusal : public ListingTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ListingRefusal, BecomesItsFailure) {
    const RefusalCase& c = GetParam();
    m.dos_version = c.version;
    m.files.add_file("C:\\RANDOM", "A\r\n");
    m.faults.fail_service(c.service, 1, c.fault);
    sim::RunResult r = run_step_reporting_failure([] {
        listing::open(1, "random");
        listing::count_lines(1);
        listing::close(1);
    });
    EXPECT_EQ(r.status, 255);
    std::vector<test::Report> reports = test::full_reports(report_output());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].failure, c.failure);
    EXPECT_EQ(m.critical_error, dos::no_critical_error);
    EXPECT_EQ(m.handles_open_at_end, 0u);  // a file is closed before the program ends
}

INSTANTIATE_TEST_SUITE_P(Refusals, ListingRefusal, ::testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class ListingOpen : public ListingTest {
protected:
    std::string failure_of(const std::function<void()>& body) {
        m.output.clear();
        sim::RunResult r = run_step_reporting_failure(body);
        std::vector<test::Report> reports = test::full_reports(report_output());
        if (r.status != 255 || reports.size() != 1) return "(no failure)";
        return reports[0].failure;
    }
};

TEST_F(ListingOpen, NoFreeDosHandleIsTooManyFiles) {
    m.files.add_file("C:\\RANDOM", "");
    m.files.handle_limit = 5;
    EXPECT_EQ(failure_of([] { listing::open(1, "random"); }), "Too many files");
}

TEST_F(ListingOpen, MissingFileIsFileNotFound) {
    EXPECT_EQ(failure_of([] { listing::open(1, "random"); }), "File not found");
}

TEST_F(ListingOpen, InvalidCurrentDriveIsDeviceUnavailable) {
    m.files.add_file("C:\\RANDOM", "");
    m.files.current_drive = 3;  // D: is no drive
    EXPECT_EQ(failure_of([] { listing::open(1, "random"); }), "Device unavailable");
}

TEST_F(ListingOpen, NameIsLookedUpInTheCurrentDirectoryInUpperCase) {
    m.files.add_directory("C:\\GAMES\\ANSI");
    m.files.set_current_directory("C:\\GAMES\\ANSI");
    m.files.add_file("C:\\GAMES\\ANSI\\RANDOM", "");
    EXPECT_EQ(failure_of([] { listing::open(1, "random"); }), "(no failure)");
    EXPECT_EQ(test::arguments_of(m, "open_read"), std::vector<std::string>{"C:\\GAMES\\ANSI\\RANDOM"});
}

TEST_F(ListingOpen, HandleRulesAreCheckedBeforeAnythingIsOpened) {
    m.files.add_file("C:\\RANDOM", "");
    EXPECT_EQ(failure_of([] { listing::open(0, "random"); }), "Bad file name or number");
    EXPECT_EQ(failure_of([] { listing::open(256, "random"); }), "Bad file name or number");
    EXPECT_EQ(failure_of([] { listing::open(3, "ran*om"); }), "Bad file name");
    EXPECT_EQ(failure_of([] { listing::open(3, "rand?m"); }), "Bad file name");
    EXPECT_EQ(failure_of([] {
                  listing::open(1, "random");
                  listing::open(1, "random");
              }),
              "File already open");
    EXPECT_EQ(failure_of([] {
                  listing::open(255, "random");
                  listing::close(255);
                  listing::close(255);  // a closed number is passed over
                  listing::close(7);
              }),
              "(no failure)");
}

TEST_F(ListingOpen, ReadingPastTheEndIsInputPastEndOfFile) {
    m.files.add_file("C:\\RANDOM", "ONLY\r\n");
    EXPECT_EQ(failure_of([] {
                  static Line line;
                  listing::open(2, "random");
                  listing::read_lines(2, 2, line);
              }),
              "Input past end of file");
}

TEST_F(ListingOpen, ReadingAClosedNumberIsBadFileNameOrNumber) {
    EXPECT_EQ(failure_of([] {
                  static Line line;
                  listing::read_lines(2, 1, line);
              }),
              "Bad file name or number");
}

}  // namespace
