// Fuzz target: arbitrary bytes at PSP:81h, ended by a CR or not. The program's reading of the tail
// and its split must have the properties of a reading of those bytes, and what the whole run prints
// and the listing command it runs must follow from the reading.
#include <cstdint>
#include <cstring>
#include <string>

#include "common/program_texts.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/tail_properties.h"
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

// The program's reading of the tail, its usage test and its split, against their properties. The
// road the rest of the run takes is the one the reading asks for.
fuzz::Road check_reading(const uint8_t (&psp)[127], std::string& source_read) {
    sim::Machine m;
    m.stdout_device = sim::Device::file;
    std::memcpy(m.psp.data() + 0x81, psp, sizeof psp);
    static TailText tail;
    bool usage = false, split = false;
    Span source{nullptr, 0}, output{nullptr, 0};
    sim::RunResult r = sim::run_step_reporting_failure(m, [&] {
        command_tail::read(tail);
        usage = command_tail::is_usage_request(tail);
        split = command_tail::split(tail, source, output);
    });
    require(r.status == -1 && !r.stopped, "reading the tail failed");
    require(m.violations.empty(), m.violations.empty() ? "" : "a service misused: " + m.violations.front());
    std::string got(tail.bytes, tail.length);
    std::string fault = fuzz::tail_fault(psp, got);
    require(fault.empty(), "tail read as " + fuzz::escaped(got) + ": " + fault);
    Road road = fuzz::road_of(got);
    require(usage == (road == Road::usage), "usage request " + std::to_string(usage) + " for " + fuzz::escaped(got));
    require(split == (got.find(' ') != std::string::npos), "split " + std::to_string(split) + " for " + fuzz::escaped(got));
    if (split) {
        fault = fuzz::split_fault(got, text(source), text(output));
        require(fault.empty(), "split: " + fault);
    }
    source_read = text(source);
    return road;
}

// The whole program with an interpreter that runs nothing: no listing appears, so the job ends at
// its counting pass, silently.
void check_run(const uint8_t (&psp)[127], Road road, const std::string& source) {
    sim::Machine m;
    m.stdout_device = sim::Device::file;
    std::memcpy(m.psp.data() + 0x81, psp, sizeof psp);
    m.interpreter = [](sim::Machine&, const std::string&) {};
    sim::RunResult r = sim::run_program(m);
    require(!r.stopped, "the run stopped: " + r.why_stopped);
    // Only the roads that ask for no copy end as done: the job finds no listing here.
    int status = road == Road::no_arguments || road == Road::usage ? 0 : 1;
    require(r.status == status, "exit status " + std::to_string(r.status) + ", expected " + std::to_string(status));
    require(m.violations.empty(), m.violations.empty() ? "" : "a service misused: " + m.violations.front());
    std::string printed = m.output_of(sim::Writer::write_40h), expected = banner + printed_on(road);
    require(printed == expected, "printed " + fuzz::escaped(printed) + ", expected " + fuzz::escaped(expected));
    require(m.output_of(sim::Writer::direct_06h).empty(), "a report");
    std::string listing = "DIR " + source + "\\*.* /b>random";
    bool runs = road == Road::job && listing.size() <= 123;  // a longer command text starts nothing
    require(m.execs.size() == (runs ? 1u : 0u), std::to_string(m.execs.size()) + " command line(s) run");
    if (runs) require(m.execs[0].command == listing, "ran " + fuzz::escaped(m.execs[0].command));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t psp[127] = {};  // what follows the given bytes in the prefix is zero
    std::memcpy(psp, data, size < sizeof psp ? size : sizeof psp);
    std::string source;
    Road road = check_reading(psp, source);
    check_run(psp, road, source);
    return 0;
}
