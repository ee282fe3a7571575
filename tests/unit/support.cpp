// The shared fixture and readers.
#include "support.h"

#include "common/report_form.h"

namespace test {

std::map<uint8_t, dos::FarPtr> original_vectors() { return sim::Machine().vectors; }

std::map<uint8_t, dos::FarPtr> vectors_after_an_end() {
    sim::Machine fresh;
    std::map<uint8_t, dos::FarPtr> v = fresh.vectors;
    v[0x23] = fresh.own_handler(0x23);
    return v;
}

std::vector<Report> full_reports(const std::string& bytes) {
    using report_form::is_hex4;
    const std::string& place = texts::report_place;
    std::vector<Report> out;
    for (size_t at = bytes.find(place); at != std::string::npos; at = bytes.find(place, at + 1)) {
        size_t start = bytes.rfind("\r\n", at);
        size_t address = at + place.size();
        if (start == std::string::npos || !is_hex4(bytes, address) || !is_hex4(bytes, address + 5) ||
            bytes.compare(address + 4, 1, ":") != 0 || bytes.compare(address + 9, 2, "\r\n") != 0)
            continue;
        std::string failure = bytes.substr(start + 2, at - start - 2);
        if (failure.find('\n') != std::string::npos) continue;
        out.push_back({failure, bytes.substr(address, 4), bytes.substr(address + 5, 4)});
    }
    return out;
}

std::vector<std::string> arguments_of(const sim::Machine& m, const std::string& service) {
    std::vector<std::string> out;
    for (const sim::Call& c : m.faults.log)
        if (c.service == service) out.push_back(c.arguments);
    return out;
}

std::vector<std::string> calls_of(const sim::Machine& m, const std::vector<std::string>& services) {
    std::vector<std::string> out;
    for (const sim::Call& c : m.faults.log)
        for (const std::string& s : services)
            if (c.service == s) out.push_back(c.arguments.empty() ? s : s + " " + c.arguments);
    return out;
}

namespace {

void expect_clean(const sim::Machine& m, const sim::RunResult& r) {
    for (const std::string& v : m.violations) ADD_FAILURE() << "service misused: " << v;
    EXPECT_FALSE(r.stopped) << r.why_stopped;
}

}  // namespace

sim::RunResult ProgramTest::run() {
    sim::RunResult r = sim::run_program(m);
    expect_clean(m, r);
    return r;
}

sim::RunResult ProgramTest::run_step_reporting_failure(const std::function<void()>& body) {
    sim::RunResult r = sim::run_step_reporting_failure(m, body);
    expect_clean(m, r);
    return r;
}

void ProgramTest::given_screens(const std::vector<std::string>& names) {
    m.files.add_directory("C:\\ANSI");
    for (const std::string& n : names) m.files.add_file("C:\\ANSI\\" + n, n);
    m.files.add_directory("C:\\WORK");
    m.files.set_current_directory("C:\\WORK");
}

void ProgramTest::given_listing(const std::string& bytes) {
    m.files.add_directory("C:\\WORK");
    m.files.set_current_directory("C:\\WORK");
    m.interpreter = [bytes](sim::Machine& machine, const std::string& command) {
        if (command.rfind("DIR ", 0) == 0) machine.files.add_file("random", bytes);
    };
}

}  // namespace test
