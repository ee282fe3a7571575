// Critical errors met in the program's own file and directory services: each int 24h code becomes
// its failure, sharing and lock violations are told by the extended error on DOS 3 and later, a
// write-protected disk has its buffers reset, and the first one is caught like any failure.
#include "support.h"

namespace {

using sim::Fault;

struct CriticalCase {
    const char* name;
    uint8_t code;           // DI's low byte
    uint16_t extended;      // what 59h answers; 0 for the usual 13h + code
    uint16_t version;
    const char* failure;
    unsigned resets;        // two searches fail, so a write-protected disk is reset twice
};

const CriticalCase critical_cases[] = {
    {"write_protected", 0x00, 0, 0x0616, "Permission denied", 2},
    {"unknown_unit", 0x01, 0, 0x0616, "Device unavailable", 0},
    {"drive_not_ready", 0x02, 0, 0x0616, "Disk not ready", 0},
    {"unknown_command", 0x03, 0, 0x0616, "Device I/O error", 0},
    {"crc_error", 0x04, 0, 0x0616, "Device I/O error", 0},
    {"bad_request_length", 0x05, 0, 0x0616, "Device I/O error", 0},
    {"seek_error", 0x06, 0, 0x0616, "Device I/O error", 0},
    {"unknown_media", 0x07, 0, 0x0616, "Disk-media error", 0},
    {"sector_not_found", 0x08, 0, 0x0616, "Device I/O error", 0},
    {"out_of_paper", 0x09, 0, 0x0616, "Device I/O error", 0},
    {"write_fault", 0x0A, 0, 0x0616, "Device fault", 0},
    {"read_fault", 0x0B, 0, 0x0616, "Device I/O error", 0},
    {"general_failure", 0x0C, 0, 0x0616, "Device I/O error", 0},
    {"sharing_violation", 0x0D, 0x20, 0x0616, "Permission denied", 0},
    {"lock_violation", 0x0E, 0x21, 0x0616, "Permission denied", 0},
    {"invalid_disk_change", 0x0F, 0, 0x0616, "Device I/O error", 0},
    {"sharing_violation_on_dos_3_30", 0x0D, 0x20, 0x031E, "Permission denied", 0},
    {"sharing_code_on_dos_2_has_no_extended_error", 0x0D, 0x20, 0x020A, "Device I/O error", 0},
    {"not_ready_but_extended_error_says_sharing", 0x02, 0x20, 0x0616, "Permission denied", 0},
    {"write_protected_on_dos_2", 0x00, 0, 0x020A, "Permission denied", 2},
};

class CriticalError : public test::ProgramTest {
protected:
    void SetUp() override {
        m.files.add_directory("C:\\WORK");
        m.files.set_current_directory("C:\\WORK");
        m.files.add_file("C:\\WORK\\RANDOM", "");
        m.keys.presses.push_back({' '});
    }
};

class CriticalCode : public CriticalError, public ::testing::WithParamInterface<CriticalCase> {};

// The clean-up's existence test meets the error twice: the first is caught, the second reported.
TEST_P(CriticalCode, BecomesItsFailure) {
    const CriticalCase& c = GetParam();
    m.dos_version = c.version;
    m.faults.fail_service_from("find_first", 1, Fault::critical(c.code, c.extended));
    EXPECT_EQ(run().status, 255);
    std::vector<test::Report> reports = test::full_reports(report_output());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].failure, c.failure);
    EXPECT_EQ(m.disk_resets, c.resets);
    EXPECT_EQ(m.critical_error, dos::no_critical_error);  // each one taken
    EXPECT_TRUE(m.critical_errors_elsewhere.empty());     // the program's own handler met them
}

INSTANTIATE_TEST_SUITE_P(Codes, CriticalCode, ::testing::ValuesIn(critical_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CriticalError, FirstOneIsCaughtSilently) {
    m.faults.fail_service("find_first", 1, Fault::critical(0x02));
    EXPECT_EQ(run().status, 1);
    EXPECT_EQ(report_output(), "");
    EXPECT_EQ(m.output_bytes(), "");
    EXPECT_FALSE(m.files.exists("C:\\WORK\\RANDOM"));  // the clean-up ran again and deleted it
}

TEST_F(CriticalError, OneMetDuringTheDiskResetIsIgnored) {
    m.faults.fail_service_from("find_first", 1, Fault::critical(0x00));
    m.faults.fail_service_from("disk_reset", 1, Fault::critical(0x02));
    EXPECT_EQ(run().status, 255);
    std::vector<test::Report> reports = test::full_reports(report_output());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].failure, "Permission denied");
    EXPECT_EQ(m.critical_error, dos::no_critical_error);
}

TEST_F(CriticalError, DeletionOfAWriteProtectedDiskResetsItsBuffers) {
    m.faults.fail_service_from("remove", 1, Fault::critical(0x00));
    EXPECT_EQ(run().status, 255);
    std::vector<test::Report> reports = test::full_reports(report_output());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].failure, "Permission denied");
    EXPECT_EQ(m.disk_resets, 2u);
    std::vector<std::string> calls = m.faults.names();
    auto removed = std::find(calls.begin(), calls.end(), "remove");
    auto reset = std::find(calls.begin(), calls.end(), "disk_reset");
    EXPECT_LT(removed - calls.begin(), reset - calls.begin());
}

// A drive that is not ready while the full name of "random" is formed: 36h meets the critical
// error, and the program must take it there, not leave it for a later service to find.
TEST_F(CriticalError, MetWhileTheDriveIsTestedIsNotLeftForALaterService) {
    m.files.remove("C:\\WORK\\RANDOM");
    m.set_tail("C:\\ANSI OUT");
    m.interpreter = [](sim::Machine&, const std::string&) {};  // writes no listing
    m.faults.fail_service("drive_present", 1, Fault::critical(0x02));
    EXPECT_EQ(run().status, 1);  // the counting pass fails and is caught; the clean-up finds no file
    EXPECT_EQ(report_output(), "");
    EXPECT_EQ(m.critical_error, dos::no_critical_error);
}

}  // namespace
