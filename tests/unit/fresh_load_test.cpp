// Runs one after another in one process: each starts from the program as a fresh load holds it,
// whatever the run before left in the program's data.
#include "support.h"

namespace {

// A machine with 40 screens in C:\ANSI, the clock at noon, standard output redirected.
void set_up(sim::Machine& m, const char* tail) {
    m.files.add_directory("C:\\ANSI");
    for (int n = 0; n < 40; ++n) {
        std::string name = "S" + std::to_string(n) + ".ANS";
        m.files.add_file("C:\\ANSI\\" + name, name);
    }
    m.files.add_directory("C:\\WORK");
    m.files.set_current_directory("C:\\WORK");
    m.stdout_device = sim::Device::file;
    m.set_tail(tail);
}

struct Ended {
    int status;
    std::string last_command;
};

Ended run_once(const char* tail) {
    sim::Machine m;
    set_up(m, tail);
    sim::RunResult r = sim::run_program(m);
    return {r.status, m.execs.empty() ? "" : m.execs.back().command};
}

TEST(FreshLoad, TheSameClockPicksTheSameScreenRunAfterRun) {
    const Ended first = run_once("C:\\ANSI C:\\OUT.ANS");
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(first.last_command.rfind("copy C:\\ANSI\\S", 0), 0u) << first.last_command;
    for (int again = 0; again < 3; ++again) EXPECT_EQ(run_once("C:\\ANSI C:\\OUT.ANS").last_command, first.last_command);
}

TEST(FreshLoad, AMissingOutputNameAfterACopiedJobStillEndsWithStatus1) {
    ASSERT_EQ(run_once("C:\\ANSI C:\\OUT.ANS").status, 0);
    EXPECT_EQ(run_once("C:\\ANSI").status, 1);
}

}  // namespace
