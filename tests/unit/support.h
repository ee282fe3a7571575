// What the host tests share: a fixture with one simulated machine, and readers of what the program
// wrote and showed.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/program_texts.h"
#include "sim/run.h"

namespace test {

// The empty line, the banner line and the empty line that every road begins with.
inline const std::string banner = "\r\n" + texts::banner + "\r\n\r\n";

// The vectors of a fresh machine, and what every end of the program leaves: those of 00h, 04h and
// 24h put back, the program's do-nothing break action still in 23h (DOS restores that one).
std::map<uint8_t, dos::FarPtr> original_vectors();
std::map<uint8_t, dos::FarPtr> vectors_after_an_end();

// A full report as it is written: the failure text, the place and the address.
struct Report {
    std::string failure;
    std::string segment, offset;  // four upper-case hexadecimal digits each
};
// The full reports in bytes written through 06h, in order.
std::vector<Report> full_reports(const std::string& bytes);

// What each call of one service was given, in order.
std::vector<std::string> arguments_of(const sim::Machine& m, const std::string& service);

// The calls of the services named, as "service arguments", in order.
std::vector<std::string> calls_of(const sim::Machine& m, const std::vector<std::string>& services);

class ProgramTest : public ::testing::Test {
protected:
    sim::Machine m;

    // The program run on the machine; the test fails for any misuse of a service and for a stop.
    sim::RunResult run();
    // The start-up, then the body as a step with the trap fired once already: a failure of it gives
    // the full report and status 255; status -1 when it returns.
    sim::RunResult run_step_reporting_failure(const std::function<void()>& body);

    void redirect_output() { m.stdout_device = sim::Device::file; }
    // The source directory C:\ANSI holding these files (each holding its own name), and the
    // current directory C:\WORK.
    void given_screens(const std::vector<std::string>& names);
    // An interpreter whose DIR writes these raw bytes into "random", and whose COPY does nothing.
    void given_listing(const std::string& bytes);

    std::string program_output() const { return m.output_of(sim::Writer::write_40h); }
    std::string report_output() const { return m.output_of(sim::Writer::direct_06h); }
};

}  // namespace test
