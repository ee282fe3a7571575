// Running a road with no fault, taking its calls and facts, and checking its two command lines.
#include "sweep/clean_run.h"

#include <algorithm>

#include "sim/run.h"
#include "sweep/fault_kinds.h"

namespace sweep {
namespace {

std::optional<EntryState> entry_at(const sim::Machine& m, const std::string& path) {
    const sim::Entry* e = m.files.find(path);
    if (!e) return std::nullopt;
    return EntryState{e->attribute, e->bytes ? std::optional<std::string>(*e->bytes) : std::nullopt};
}

std::vector<std::string> rows_of(const std::string& text) {
    std::vector<std::string> rows;
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) rows.push_back(text.substr(at, end - at));
    if (at < text.size()) rows.push_back(text.substr(at));
    return rows;
}

bool is_path_service(const std::string& s) { return s == "drive_present" || s == "current_directory"; }

void take_facts(CleanRun& c, const sim::Machine& m) {
    uint32_t seeded = 0;
    for (uint32_t i = 0; i < m.faults.log.size() && !seeded; ++i)
        if (std::string(m.faults.log[i].service) == "time_of_day") seeded = i + 1;
    if (!seeded) c.problems.push_back("the run never read the time of day to seed the generator");
    unsigned opens = 0, execs = 0;
    bool counting_closed = false, in_path = false, path_done = false;
    for (const FailableCall& call : c.calls) {
        if (call.number < seeded) {
            c.start_up.push_back(call);
            continue;
        }
        if (is_path_service(call.service)) {
            if (!path_done) c.path_services.push_back(call.service);
            in_path = true;
            continue;
        }
        if (in_path) path_done = true;
        in_path = false;
        if (call.service == "open_read") ++opens;
        if (call.service == "exec") ++execs;
        if (call.service == "close" && opens == 1) counting_closed = true;
        if (call.service == "read" && opens == 1 && !counting_closed) ++c.counting_reads;
        if (call.service == "read" && opens == 2 && execs < 2) ++c.picking_reads;
    }
    c.picks_a_name = execs >= 2;
}

// The listing command and the copy command as the rules build them from the tail and the listing.
void check_commands(CleanRun& c, const sim::Machine& m) {
    if (c.road->kind != RoadKind::job) {
        if (!m.execs.empty()) c.problems.push_back("a command line was run on a road without the job");
        return;
    }
    size_t blank = c.road->tail.find(' ');
    std::string source = c.road->tail.substr(0, blank), output = c.road->tail.substr(blank + 1);
    if (m.execs.empty() || m.execs[0].command != "DIR " + source + "\\*.* /b>random") {
        c.problems.push_back("the listing command is not DIR " + source + "\\*.* /b>random");
        return;
    }
    std::vector<std::string> names = c.listing && c.listing->bytes ? rows_of(*c.listing->bytes) : std::vector<std::string>{};
    if (names.empty() != (m.execs.size() == 1))
        c.problems.push_back(names.empty() ? "a copy command for an empty listing" : "no copy command for a listing of names");
    if (m.execs.size() < 2) return;
    std::string copy = m.execs[1].command, start = "copy " + source + "\\", end = " " + output;
    std::string picked = copy.size() > start.size() + end.size() ? copy.substr(start.size(), copy.size() - start.size() - end.size()) : "";
    if (copy.rfind(start, 0) != 0 || copy.compare(copy.size() - end.size(), end.size(), end) != 0 ||
        std::find(names.begin(), names.end(), picked) == names.end())
        c.problems.push_back("the copy command \"" + copy + "\" does not copy a name of the listing");
    c.confirmation = "Copy " + copy.substr(5);
}

}  // namespace

CleanRun clean_run(const Road& road) {
    CleanRun c;
    c.road = &road;
    sim::Machine m;
    set_up(m, road);
    c.before = snapshot(m.files);
    m.interpreter = [&c](sim::Machine& machine, const std::string& command) {
        sim::run_interpreter_command(machine, command);
        if (command.rfind("DIR ", 0) == 0) c.listing = entry_at(machine, listing_path);
    };
    sim::RunResult r = sim::run_program(m);
    if (r.stopped) c.problems.push_back("the clean run stopped: " + r.why_stopped);
    // Writes to standard output are no steps: an error they meet is dropped where it was met (host
    // tests show that), so the walk leaves them out, as it does every call the sweep does not fail.
    for (uint32_t n : m.faults.failable_calls())
        if (!kinds_for(m.faults.log[n - 1].service).empty())
            c.calls.push_back({n, m.faults.log[n - 1].service, m.faults.log[n - 1].arguments});
    take_facts(c, m);
    check_commands(c, m);
    c.copied = entry_at(m, output_path);
    c.copy_output = rows_of(m.output_of(sim::Writer::interpreter));
    return c;
}

}  // namespace sweep
