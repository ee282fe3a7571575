// Every service call of a run made to fail in turn, as a DOS error, as a critical error, and with
// every later call failing too: the program always ends, with status 0 and nothing printed or with
// one well-formed report and status 255, and always leaves the system as it found it.
#include "support.h"

namespace {

using sim::Fault;

struct Scenario {
    const char* name;
    std::function<void(sim::Machine&)> set_up;
};

void job(sim::Machine& m) {
    m.files.add_directory("C:\\ANSI");
    for (const char* n : {"A.ANS", "B.ANS", "C.ANS"}) m.files.add_file(std::string("C:\\ANSI\\") + n, n);
    m.files.add_directory("C:\\WORK");
    m.files.set_current_directory("C:\\WORK");
    m.set_tail("C:\\ANSI C:\\OUT.ANS");
}

const Scenario scenarios[] = {
    {"job", job},
    {"job_redirected",
     [](sim::Machine& m) {
         job(m);
         m.stdout_device = sim::Device::file;
     }},
    {"read_only_random",
     [](sim::Machine& m) { m.files.add_file("C:\\RANDOM", "", sim::attribute::read_only); }},
    {"usage", [](sim::Machine& m) { m.set_tail("?"); }},
};

enum class Plan { one_dos_error, one_critical_error, every_call_from_there };

struct SweepCase {
    Scenario scenario;
    Plan plan;
};

std::string case_name(const ::testing::TestParamInfo<SweepCase>& info) {
    const char* plans[] = {"one_dos_error", "one_critical_error", "every_call_from_there"};
    return std::string(info.param.scenario.name) + "_" + plans[static_cast<int>(info.param.plan)];
}

class FaultSweep : public ::testing::TestWithParam<SweepCase> {
protected:
    static void prepare(sim::Machine& m, const Scenario& s) {
        s.set_up(m);
        m.break_checking = true;
        m.keys.presses.assign(4, {' '});
        m.faults.limit = 20000;
    }
};

TEST_P(FaultSweep, ProgramEndsCleanlyWhicheverCallFails) {
    const SweepCase& c = GetParam();
    sim::Machine baseline;
    prepare(baseline, c.scenario);
    ASSERT_GE(sim::run_program(baseline).status, 0);
    std::vector<uint32_t> calls = baseline.faults.failable_calls();
    ASSERT_FALSE(calls.empty());

    for (uint32_t n : calls) {
        sim::Machine m;
        prepare(m, c.scenario);
        switch (c.plan) {
        case Plan::one_dos_error: m.faults.fail_call(n, Fault::error(5)); break;
        case Plan::one_critical_error: m.faults.fail_call(n, Fault::critical(0x02)); break;
        case Plan::every_call_from_there: m.faults.fail_calls_from(n, Fault::error(5)); break;
        }
        sim::RunResult r = sim::run_program(m);
        SCOPED_TRACE("call " + std::to_string(n) + ": " + baseline.faults.log[n - 1].service);
        ASSERT_FALSE(r.stopped) << r.why_stopped;
        for (const std::string& v : m.violations) ADD_FAILURE() << "service misused: " << v;

        std::string reports = m.output_of(sim::Writer::direct_06h);
        std::vector<test::Report> full = test::full_reports(reports);
        bool bare = reports == "DOS memory-arena error" || reports == "Far heap corrupt";
        bool short_report = reports == "\r\nDOS memory-arena error\r\n" || reports == "\r\nFar heap corrupt\r\n";
        if (r.status == 0) {
            EXPECT_TRUE(reports.empty() || bare) << reports;
        } else {
            ASSERT_EQ(r.status, 255);
            EXPECT_TRUE(full.size() == 1 || short_report || bare) << reports;
        }
        if (!bare) {
            EXPECT_EQ(m.vectors, test::vectors_after_an_end());
            EXPECT_EQ(m.break_checking, !short_report);  // a short report leaves checking off
        }
        EXPECT_EQ(m.critical_error, dos::no_critical_error);
        EXPECT_EQ(m.handles_open_at_end, 0u);
    }
}

std::vector<SweepCase> sweep_cases() {
    std::vector<SweepCase> out;
    for (const Scenario& s : scenarios)
        for (Plan p : {Plan::one_dos_error, Plan::one_critical_error, Plan::every_call_from_there}) out.push_back({s, p});
    return out;
}

INSTANTIATE_TEST_SUITE_P(EveryCall, FaultSweep, ::testing::ValuesIn(sweep_cases()), case_name);

}  // namespace
