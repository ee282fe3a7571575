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
        listing::open(listing::Handle::counting, "random");
        listing::count_lines();
        listing::close(listing::Handle::counting);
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
    EXPECT_EQ(failure_of([] { listing::open(listing::Handle::counting, "random"); }), "Too many files");
}

TEST_F(ListingOpen, MissingFileIsFileNotFound) {
    EXPECT_EQ(failure_of([] { listing::open(listing::Handle::counting, "random"); }), "File not found");
}

TEST_F(ListingOpen, InvalidCurrentDriveIsDeviceUnavailable) {
    m.files.add_file("C:\\RANDOM", "");
    m.files.current_drive = 3;  // D: is no drive
    EXPECT_EQ(failure_of([] { listing::open(listing::Handle::counting, "random"); }), "Device unavailable");
}

TEST_F(ListingOpen, NameIsLookedUpInTheCurrentDirectoryInUpperCase) {
    m.files.add_directory("C:\\GAMES\\ANSI");
    m.files.set_current_directory("C:\\GAMES\\ANSI");
    m.files.add_file("C:\\GAMES\\ANSI\\RANDOM", "");
    EXPECT_EQ(failure_of([] { listing::open(listing::Handle::counting, "random"); }), "(no failure)");
    EXPECT_EQ(test::arguments_of(m, "open_read"), std::vector<std::string>{"C:\\GAMES\\ANSI\\RANDOM"});
}

// A wildcard in the completed path is refused before DOS is asked: in the name, or in the current
// directory the disk reports.
struct WildcardCase {
    const char* name;
    const char* directory;
    const char* file;
};

const WildcardCase wildcard_cases[] = {
    {"star_in_the_name", "C:\\", "ran*om"},
    {"question_mark_in_the_name", "C:\\", "rand?m"},
    {"question_mark_in_the_directory", "C:\\A?B", "random"},
    {"star_in_a_parent_directory", "C:\\A*\\SUB", "random"},
};

class ListingWildcard : public ListingOpen, public ::testing::WithParamInterface<WildcardCase> {};

TEST_P(ListingWildcard, IsBadFileNameAndNothingIsOpened) {
    const WildcardCase& c = GetParam();
    m.files.add_directory(c.directory);
    m.files.set_current_directory(c.directory);
    const char* file = c.file;
    EXPECT_EQ(failure_of([file] { listing::open(listing::Handle::counting, file); }), "Bad file name");
    EXPECT_EQ(m.faults.count("open_read"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Places, ListingWildcard, ::testing::ValuesIn(wildcard_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Closing a handle that is not open, before any open, beside the open one or once more after its
// close, is passed over and leaves the open one open.
TEST_F(ListingOpen, ClosingAHandleThatIsNotOpenIsPassedOver) {
    m.files.add_file("C:\\RANDOM", "");
    size_t open_beside_the_other = 0;
    EXPECT_EQ(failure_of([&] {
                  listing::close(listing::Handle::counting);
                  listing::open(listing::Handle::counting, "random");
                  listing::close(listing::Handle::picking);
                  open_beside_the_other = m.files.handles.size();
                  listing::close(listing::Handle::counting);
                  listing::close(listing::Handle::counting);
              }),
              "(no failure)");
    EXPECT_EQ(open_beside_the_other, 1u);
    EXPECT_EQ(m.faults.count("close"), 1u);
    EXPECT_TRUE(m.files.handles.empty());
}

TEST_F(ListingOpen, ReadingPastTheEndIsInputPastEndOfFile) {
    m.files.add_file("C:\\RANDOM", "ONLY\r\n");
    EXPECT_EQ(failure_of([] {
                  static Line line;
                  listing::open(listing::Handle::picking, "random");
                  listing::read_lines(2, line);
              }),
              "Input past end of file");
}

}  // namespace
