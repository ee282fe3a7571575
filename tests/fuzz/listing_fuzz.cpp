// Fuzz target: arbitrary bytes as the listing file "random". Both passes must read exactly the lines
// the line rules give, never past the buffer or the end of the content, and the picking pass must
// take one line of the listing or none.
#include <cstdint>
#include <string>
#include <vector>

#include "common/listing_reads.h"
#include "common/report_form.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/line_rules.h"
#include "picker/job.h"
#include "picker/listing.h"
#include "picker/random.h"
#include "sim/run.h"

namespace {

using fuzz::require;

constexpr size_t longest_line = 32767;

struct Seen {
    uint16_t length;
    std::string kept;  // the bytes the line buffer holds
};

Seen seen(const Line& line) {
    size_t kept = line.length < sizeof line.bytes ? line.length : sizeof line.bytes;
    return {line.length, std::string(line.bytes, kept)};
}

bool same(const Seen& s, const std::string& rule_line) {
    return s.length == rule_line.size() && rule_line.compare(0, s.kept.size(), s.kept) == 0;
}

// A generator state that differs from file to file, so that the draws cover every line.
uint32_t state_for(const std::string& bytes) {
    uint32_t h = 2166136261u;
    for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
    return h & 0xFFFFFF;
}

std::string report_text(const sim::Machine& m) {
    return report_form::first_failure(m.output_of(sim::Writer::direct_06h));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = fuzz::lines_by_rules(bytes);
    size_t too_long = 0;
    while (too_long < lines.size() && lines[too_long].size() <= longest_line) ++too_long;

    sim::Machine m;
    m.stdout_device = sim::Device::file;
    m.files.add_file("C:\\RANDOM", bytes);
    static Line line;
    std::vector<Seen> counted;
    uint32_t count = 0, picked = 0;
    unsigned reads = 0;
    Seen picked_line{0, ""}, last_line{0, ""};
    bool at_end_after_all = false, finished = false;
    sim::RunResult r = sim::run_step_reporting_failure(m, [&] {
        listing::open(listing::Handle::counting, "random");  // the counting pass
        count = 1 + listing::count_lines();
        listing::close(listing::Handle::counting);
        reads = m.faults.count("read");

        random_generator::state = state_for(bytes);  // the picking pass, after the draw
        picked = job::pick_line(count);
        line.length = 0;
        listing::open(listing::Handle::picking, "random");
        listing::read_lines(picked, line);
        picked_line = seen(line);
        listing::close(listing::Handle::picking);

        listing::open(listing::Handle::picking, "random");  // the last line, behind every other one passed over
        if (count > 1) listing::read_lines(count - 1, line);
        last_line = seen(line);
        listing::close(listing::Handle::picking);

        listing::open(listing::Handle::picking, "random");  // every line read on its own, to its end
        for (uint32_t i = 1; i < count; ++i) {
            listing::read_lines(1, line);
            counted.push_back(seen(line));
        }
        at_end_after_all = listing::count_lines() == 0;
        listing::close(listing::Handle::picking);
        finished = true;
    });

    require(!r.stopped, "the run stopped: " + r.why_stopped);
    require(m.violations.empty(), m.violations.empty() ? "" : "a service misused: " + m.violations.front());
    if (too_long < lines.size()) {
        require(r.status == 255 && report_text(m) == "Illegal function call",
                "a line of " + std::to_string(lines[too_long].size()) + " bytes read without \"Illegal function call\"");
        require(count == 0, "the counting pass went on past the line of " + std::to_string(lines[too_long].size()) +
                                " bytes");
        return 0;
    }
    require(finished && r.status == -1, "the passes failed with \"" + report_text(m) + "\"");
    if (count != lines.size() + 1) {
        std::string read, by_rules;
        for (const Seen& c : counted) read += " " + fuzz::escaped(c.kept);
        for (const std::string& l : lines) by_rules += " " + fuzz::escaped(l);
        fuzz::broken("the counting pass read " + std::to_string(count - 1) + " line(s):" + read + "; the rules give " +
                     std::to_string(lines.size()) + ":" + by_rules);
    }
    for (size_t i = 0; i < lines.size(); ++i)
        require(same(counted[i], lines[i]), "line " + std::to_string(i + 1) + " read as " + fuzz::escaped(counted[i].kept) +
                                                " (" + std::to_string(counted[i].length) + " bytes), by the rules " +
                                                fuzz::escaped(lines[i]));
    require(reads == listing_reads::to_the_end(bytes), "the counting pass made " + std::to_string(reads) +
                                                           " reads, expected " +
                                                           std::to_string(listing_reads::to_the_end(bytes)));
    require(picked < count, "picked line " + std::to_string(picked) + " of " + std::to_string(lines.size()));
    require(picked == 0 ? picked_line.length == 0 : same(picked_line, lines[picked - 1]),
            "the picking pass took " + fuzz::escaped(picked_line.kept) + " for line " + std::to_string(picked));
    require(lines.empty() || same(last_line, lines.back()),
            "passing over every line but the last took " + fuzz::escaped(last_line.kept) + " for it");
    require(at_end_after_all, "content left after the last line");
    return 0;
}
