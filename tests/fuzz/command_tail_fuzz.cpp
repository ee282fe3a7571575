// Fuzz target: arbitrary bytes at PSP:81h, ended by a CR or not. The program's reading of the tail,
// its road and its split must agree with the tail rules, and so must what the whole run prints and
// the listing command it runs.
#include <cstdint>
#include <cstring>
#include <string>

#include "common/program_texts.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/tail_rules.h"
#include "picker/command_tail.h"
#include "sim/run.h"

namespace {

using fuzz::require;
using fuzz::Road;

const std::string banner = "\r\n" + texts::banner + "\r\n\r\n";

std::string printed_on(Road road) {
    switch (road) {
    case Road::usage: return "\r\n" + texts::usage + "\r\n\r\n";
    case Road::missing_output_name: return texts::no_output_name + "\r\n";
    default: return "";
    }
}

std::string text(const Span& s) { return std::string(s.bytes, s.length); }

void check_reading(const uint8_t (&psp)[127], const fuzz::TailReading& want) {
    sim::Machine m;
    m.stdout_device = sim::Device::file;
    std::memcpy(m.tail.data(), psp, sizeof psp);
    static TailText tail;
    bool usage = false, split = false;
    Span source{nullptr, 0}, output{nullptr, 0};
    sim::RunResult r = sim::run_step_reporting_failure(m, [&] {
        read_command_tail(tail);
        usage = is_usage_request(tail);
        split = split_command_tail(tail, source, output);
    });
    require(r.status == -1 && !r.stopped, "reading the tail failed");
    require(m.violations.empty(), m.violations.empty() ? "" : "a service misused: " + m.violations.front());
    std::string got(tail.bytes, tail.length);
    require(got == want.tail, "tail read as " + fuzz::escaped(got) + ", by the rules " + fuzz::escaped(want.tail));
    require(usage == (want.road == Road::usage), "usage request " + std::to_string(usage) + " for " + fuzz::escaped(got));
    require(split == (want.tail.find(' ') != std::string::npos), "split " + std::to_string(split) + " for " + fuzz::escaped(got));
    if (want.road == Road::job)
        require(text(source) == want.source && text(output) == want.output,
                "split into " + fuzz::escaped(text(source)) + " and " + fuzz::escaped(text(output)));
}

// The whole program with an interpreter that runs nothing: no listing appears, so the job ends at
// its counting pass, silently.
void check_run(const uint8_t (&psp)[127], const fuzz::TailReading& want) {
    sim::Machine m;
    m.stdout_device = sim::Device::file;
    std::memcpy(m.tail.data(), psp, sizeof psp);
    m.interpreter = [](sim::Machine&, const std::string&) {};
    sim::RunResult r = sim::run_program(m);
    require(!r.stopped, "the run stopped: " + r.why_stopped);
    // Only the roads that ask for no copy end as done: the job finds no listing here.
    int status = want.road == Road::no_arguments || want.road == Road::usage ? 0 : 1;
    require(r.status == status, "exit status " + std::to_string(r.status) + ", expected " + std::to_string(status));
    require(m.violations.empty(), m.violations.empty() ? "" : "a service misused: " + m.violations.front());
    std::string printed = m.output_of(sim::Writer::write_40h), expected = banner + printed_on(want.road);
    require(printed == expected, "printed " + fuzz::escaped(printed) + ", expected " + fuzz::escaped(expected));
    require(m.output_of(sim::Writer::direct_06h).empty(), "a report");
    std::string listing = "DIR " + want.source + "\\*.* /b>random";
    bool runs = want.road == Road::job && listing.size() <= 123;  // a longer command text starts nothing
    require(m.execs.size() == (runs ? 1u : 0u), std::to_string(m.execs.size()) + " command line(s) run");
    if (runs) require(m.execs[0].command == listing, "ran " + fuzz::escaped(m.execs[0].command));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t psp[127] = {};  // what follows the given bytes in the prefix is zero
    std::memcpy(psp, data, size < sizeof psp ? size : sizeof psp);
    fuzz::TailReading want = fuzz::read_tail(psp);
    check_reading(psp, want);
    check_run(psp, want);
    return 0;
}
