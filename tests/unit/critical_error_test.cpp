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
    {"sharing_violation_on_dos_3_00", 0x0D, 0x20, 0x0300, "Permission denied", 0},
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

// Every case holds on a kernel that fails a call whose critical error was answered with Fail, and
// on one that retries it and then reports success: the step fails on the recorded error either way.
class CriticalCode : public CriticalError,
                     public ::testing::WithParamInterface<std::tuple<CriticalCase, sim::Kernel>> {};

// The clean-up's existence test meets the error twice: the first is caught, the second reported.
TEST_P(CriticalCode, BecomesItsFailure) {
    const CriticalCase& c = std::get<0>(GetParam());
    m.kernel = std::get<1>(GetParam());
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

INSTANTIATE_TEST_SUITE_P(Codes, CriticalCode,
                         ::testing::Combine(::testing::ValuesIn(critical_cases),
                                            ::testing::Values(sim::Kernel::fails_the_call,
                                                              sim::Kernel::retries_then_succeeds)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == sim::Kernel::fails_the_call ? "" : "_retrying_kernel");
                         });

// Sharing and lock violations on every version that has the extended error, each as the one
// int 24h code it comes with and as a code the extended error overrides: always "Permission denied".
struct Conflict {
    const char* name;
    uint8_t code;
    uint16_t extended;
};

const Conflict conflicts[] = {
    {"sharing", 0x0D, 0x20},
    {"lock", 0x0E, 0x21},
    {"sharing_on_a_general_failure", 0x0C, 0x20},
    {"lock_on_a_general_failure", 0x0C, 0x21},
};
const uint16_t versions_with_extended_error[] = {0x0300, 0x030A, 0x031E, 0x0400, 0x0500, 0x0616, 0x0700};

class ConflictOnEveryVersion : public CriticalError,
                               public ::testing::WithParamInterface<std::tuple<Conflict, uint16_t>> {};

TEST_P(ConflictOnEveryVersion, IsPermissionDenied) {
    const Conflict& c = std::get<0>(GetParam());
    m.dos_version = std::get<1>(GetParam());
    m.faults.fail_service_from("find_first", 1, Fault::critical(c.code, c.extended));
    EXPECT_EQ(run().status, 255);
    std::vector<test::Report> reports = test::full_reports(report_output());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].failure, "Permission denied");
    EXPECT_EQ(m.disk_resets, 0u);
}

INSTANTIATE_TEST_SUITE_P(Versions, ConflictOnEveryVersion,
                         ::testing::Combine(::testing::ValuesIn(conflicts),
                                            ::testing::ValuesIn(versions_with_extended_error)),
                         [](const auto& info) {
                             uint16_t v = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) + "_dos_" + std::to_string(v >> 8) +
                                    "_" + std::to_string(v & 0xFF);
                         });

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

// The interpreter is loaded while the system's own critical-error handler is in place. It answers
// Fail: one kernel then fails the start, another retries and starts the interpreter after all. Either
// way the program goes on by its rules, because its own services never meet that handler.
TEST_F(CriticalError, MetWhileTheInterpreterIsLoadedIsTheKernelsAffair) {
    m.files.remove("C:\\WORK\\RANDOM");
    m.files.add_directory("C:\\ANSI");
    m.files.add_file("C:\\ANSI\\ONE.ANS", "one");
    m.set_tail("C:\\ANSI C:\\OUT.ANS");
    m.faults.fail_service("exec", 1, Fault::critical(0x02));
    EXPECT_EQ(run().status, 1);  // the failed start is caught
    EXPECT_FALSE(m.files.exists("C:\\OUT.ANS"));

    sim::Machine retrying;
    retrying.kernel = sim::Kernel::retries_then_succeeds;
    retrying.files.add_directory("C:\\WORK");
    retrying.files.set_current_directory("C:\\WORK");
    retrying.files.add_directory("C:\\ANSI");
    retrying.files.add_file("C:\\ANSI\\ONE.ANS", "one");
    retrying.set_tail("C:\\ANSI C:\\OUT.ANS");
    retrying.faults.fail_service("exec", 1, Fault::critical(0x02));
    EXPECT_EQ(sim::run_program(retrying).status, 0);
    EXPECT_EQ(retrying.files.bytes("C:\\OUT.ANS"), "one");
    EXPECT_EQ(retrying.critical_errors_elsewhere.size(), retrying.retries_before_success);
    EXPECT_EQ(retrying.critical_error, dos::no_critical_error);
}

// The handler answers into the kernel, which then unwinds its own state: its buffers, its file
// table and its critical-error flag. Whatever the kernel makes of the answer, the step fails on the
// recorded error. Each case holds on both kernels.
class KernelState : public CriticalError, public ::testing::WithParamInterface<sim::Kernel> {
protected:
    void SetUp() override {
        CriticalError::SetUp();
        m.kernel = GetParam();
    }
};

// A write-protected current drive holding "random": both deletions are refused, and the disk
// reset after each drops the refused write from the kernel's buffers, so the second existence
// test finds the file again and the second refusal is reported.
TEST_P(KernelState, WriteProtectedDriveKeepsRandomAndItsBuffersClean) {
    m.files.add_file("C:\\WORK\\RANDOM", "KEEP\r\n");
    m.faults.fail_service_from("remove", 1, Fault::critical(0x00));
    EXPECT_EQ(run().status, 255);
    std::vector<test::Report> reports = test::full_reports(report_output());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].failure, "Permission denied");
    EXPECT_EQ(m.faults.count("remove"), 2u);
    EXPECT_EQ(m.files.bytes("C:\\WORK\\RANDOM"), "KEEP\r\n");
    EXPECT_FALSE(m.files.buffers_dirty());
    EXPECT_FALSE(m.critical_flag);
    EXPECT_GT(m.critical_answers, 0u);  // answered into the kernel, not left
}

// The drive goes not ready at the listing's open, five runs in a row: no run keeps an entry of
// the kernel's file table, and the opens that a kernel carries out after all are closed again.
TEST_P(KernelState, OpensMeetingCriticalErrorsKeepNoFileTableEntry) {
    given_screens({"ONE.ANS"});
    m.set_tail("C:\\ANSI C:\\OUT.ANS");
    m.faults.fail_service("open_read", 1, Fault::critical(0x02));
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("run " + std::to_string(n));
        EXPECT_EQ(run().status, 1);  // caught at the counting pass's open
        EXPECT_EQ(m.file_table_entries_kept, 0u);
        EXPECT_EQ(m.handles_open_at_end, 0u);
        EXPECT_FALSE(m.critical_flag);
        EXPECT_EQ(m.faults.count("read"), 0u);  // the open failed the step, whatever it returned
        EXPECT_FALSE(m.files.exists("C:\\OUT.ANS"));
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelState,
                         ::testing::Values(sim::Kernel::fails_the_call, sim::Kernel::retries_then_succeeds),
                         [](const auto& info) {
                             return std::string(info.param == sim::Kernel::fails_the_call ? "failing" : "retrying");
                         });

// A kernel told to report DOS 2.11 that still offers Fail (FreeDOS's VERSION=) is answered as under
// its own version, on the no-arguments road: with the disk write-protected, and not ready.
struct ToldDos2Case {
    const char* name;
    const char* service;  // the first that meets the error
    uint8_t code;
    const char* failure;
};

const ToldDos2Case told_dos_2_cases[] = {
    {"write_protected", "remove", 0x00, "Permission denied"},
    {"not_ready", "drive_present", 0x02, "Disk not ready"},
};

class ToldDos2 : public CriticalError,
                 public ::testing::WithParamInterface<std::tuple<ToldDos2Case, sim::Kernel>> {};

TEST_P(ToldDos2, IsAnsweredIntoTheKernel) {
    const ToldDos2Case& c = std::get<0>(GetParam());
    m.kernel = std::get<1>(GetParam());
    m.dos_version = 0x020B;
    m.answers_offered_on_dos_2 = true;
    m.files.add_file("C:\\WORK\\RANDOM", "KEEP\r\n");
    m.faults.fail_service_from(c.service, 1, Fault::critical(c.code));
    EXPECT_EQ(run().status, 255);
    std::vector<test::Report> reports = test::full_reports(report_output());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].failure, c.failure);
    EXPECT_EQ(m.files.bytes("C:\\WORK\\RANDOM"), "KEEP\r\n");
    EXPECT_FALSE(m.files.buffers_dirty());
    EXPECT_FALSE(m.critical_flag);
    EXPECT_GT(m.critical_answers, 0u);  // answered into the kernel, not left
    EXPECT_TRUE(m.violations.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ToldDos2,
                         ::testing::Combine(::testing::ValuesIn(told_dos_2_cases),
                                            ::testing::Values(sim::Kernel::fails_the_call,
                                                              sim::Kernel::retries_then_succeeds)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == sim::Kernel::fails_the_call ? "" : "_retrying_kernel");
                         });

// What the kernel allows in AH: Fail, else Ignore, and where it allows neither the service is
// left. The step fails with the error's failure every way, on DOS 3 and later.
struct AllowedCase {
    const char* name;
    uint8_t flags;
    bool answered;  // the handler returned into the kernel
};

const AllowedCase allowed_cases[] = {
    {"fail_retry_ignore", 0x38, true}, {"fail_alone", 0x08, true},    {"ignore_alone", 0x20, true},
    {"retry_and_ignore", 0x30, true},  {"retry_alone", 0x10, false},  {"none", 0x00, false},
};

class AllowedAnswer : public CriticalError, public ::testing::WithParamInterface<AllowedCase> {};

TEST_P(AllowedAnswer, FailsTheStepWithItsFailure) {
    Fault f = Fault::critical(0x02);
    f.flags = GetParam().flags;
    m.faults.fail_service_from("find_first", 1, f);
    EXPECT_EQ(run().status, 255);
    std::vector<test::Report> reports = test::full_reports(report_output());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].failure, "Disk not ready");
    EXPECT_EQ(m.critical_answers, GetParam().answered ? 2u : 0u);  // the first caught, the second reported
    EXPECT_TRUE(m.files.exists("C:\\WORK\\RANDOM"));
    EXPECT_FALSE(m.critical_flag);
}

INSTANTIATE_TEST_SUITE_P(Flags, AllowedAnswer, ::testing::ValuesIn(allowed_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Printing is no step that fails: with every write to a redirected standard output meeting a
// critical error (a printer off-line), each write is still attempted and no later step fails.
struct WriteCase {
    const char* name;
    uint8_t code;
};

const WriteCase write_cases[] = {{"out_of_paper", 0x09}, {"write_fault", 0x0A}, {"not_ready", 0x02},
                                 {"write_protected", 0x00}};

class WriteError : public CriticalError, public ::testing::WithParamInterface<WriteCase> {
protected:
    void SetUp() override {
        CriticalError::SetUp();
        m.files.remove("C:\\WORK\\RANDOM");
        m.stdout_device = sim::Device::printer;
        m.faults.fail_service_from("write_stdout", 1, Fault::critical(GetParam().code));
    }
    std::string attempted() const {
        std::string all;
        for (const std::string& bytes : test::arguments_of(m, "write_stdout")) all += bytes;
        return all;
    }
};

TEST_P(WriteError, UsageRoadAttemptsEveryLine) {
    m.set_tail("?");
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(attempted(), test::banner + "\r\n" + texts::usage + "\r\n\r\n");
    EXPECT_EQ(m.output_bytes(), "");  // every write was lost
    EXPECT_EQ(m.critical_error, dos::no_critical_error);
    // A write-protected disk has its buffers reset after each of the 12 writes (text, then CR LF).
    EXPECT_EQ(m.disk_resets, GetParam().code == 0x00 ? 12u : 0u);
}

TEST_P(WriteError, JobStillCopies) {
    m.files.add_directory("C:\\ANSI");
    m.files.add_file("C:\\ANSI\\ONE.ANS", "one");
    m.set_tail("C:\\ANSI C:\\OUT.ANS");
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(m.files.bytes("C:\\OUT.ANS"), "one");
    EXPECT_EQ(attempted(), test::banner + "\r\nCopy C:\\ANSI\\ONE.ANS C:\\OUT.ANS\r\n");
    EXPECT_FALSE(m.files.exists("C:\\WORK\\RANDOM"));
    EXPECT_EQ(report_output(), "");
}

INSTANTIATE_TEST_SUITE_P(Codes, WriteError, ::testing::ValuesIn(write_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
