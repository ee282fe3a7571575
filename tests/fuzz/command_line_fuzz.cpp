// Fuzz target: an arbitrary command text (0 to 255 bytes) run as a command line, over an arbitrary
// environment block. A text of up to 123 bytes reaches the interpreter named by COMSPEC behind its
// count byte, "/C " and a CR; a longer one fails with "Illegal function call" before anything is
// handed over or started.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/report_form.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/interpreter_rules.h"
#include "sim/run.h"
#include "system/command_line.h"

namespace {

using fuzz::require;

// DOS hands the child 128 bytes of tail: the count, "/C ", the text and the CR. The path buffer
// holds 127 bytes and a zero.
constexpr size_t longest_command = 123, longest_path = 127;

std::string report_text(const sim::Machine& m) {
    return report_form::first_failure(m.output_of(sim::Writer::direct_06h));
}

// Calls that hand something over to the interpreter or start it, before the report's own ending
// puts the system back.
unsigned handed_over(const sim::Machine& m) {
    const std::vector<std::string> handing = {"resize", "set_break_checking", "set_vector", "set_cursor_shape", "exec"};
    unsigned n = 0;
    for (const sim::Call& c : m.faults.log) {
        std::string service = c.service;
        if (service == "direct_console_out") break;
        n += std::count(handing.begin(), handing.end(), service) ? 1 : 0;
    }
    return n;
}

}  // namespace

// Input: a flag byte (bit 0: the program has an environment), the command length, the command, and
// the environment block.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    bool has_environment = data[0] & 1;
    size_t length = data[1] < size - 2 ? data[1] : size - 2;
    const std::string command(reinterpret_cast<const char*>(data + 2), length);
    const std::vector<uint8_t> environment(data + 2 + length, data + size);

    sim::Machine m;
    m.stdout_device = sim::Device::file;
    m.has_environment = has_environment;
    m.environment = environment;
    m.interpreter = [](sim::Machine&, const std::string&) {};
    bool returned = false;
    sim::RunResult r = sim::run_step_reporting_failure(m, [&] {
        command_text.length = 0;
        append_command({command.data(), static_cast<uint16_t>(command.size())});
        run_command_line();
        returned = true;
    });
    require(!r.stopped, "the run stopped: " + r.why_stopped);
    require(m.violations.empty(), m.violations.empty() ? "" : "a service misused: " + m.violations.front());

    if (command.size() > longest_command) {
        require(r.status == 255 && report_text(m) == "Illegal function call",
                "a command text of " + std::to_string(command.size()) + " bytes did not fail with \"Illegal function call\"");
        require(handed_over(m) == 0, "a command text of " + std::to_string(command.size()) + " bytes changed or started something");
        return 0;
    }
    std::string path = fuzz::interpreter_path(environment, has_environment);
    if (m.execs.empty()) {
        // A path too long for any DOS may fail before the interpreter is asked for.
        require(path.size() > longest_path && report_text(m) == "Illegal function call",
                "no interpreter started for " + fuzz::escaped(command) + " with path " + fuzz::escaped(path));
        return 0;
    }
    require(m.execs.size() == 1, std::to_string(m.execs.size()) + " interpreters started");
    const sim::ExecRecord& exec = m.execs[0];
    require(exec.path == path, "started " + fuzz::escaped(exec.path) + ", COMSPEC gives " + fuzz::escaped(path));
    require(exec.tail == fuzz::interpreter_tail(command),
            "interpreter tail " + fuzz::escaped(std::string(exec.tail.begin(), exec.tail.end())) + " for " + fuzz::escaped(command));
    require(returned == !exec.result.failed, "the command line " + std::string(returned ? "returned" : "failed") +
                                                 (exec.result.failed ? " though the interpreter did not start" : " though the interpreter ran"));
    if (!returned) require(report_text(m) == "Illegal function call", "failed with \"" + report_text(m) + "\"");
    return 0;
}
