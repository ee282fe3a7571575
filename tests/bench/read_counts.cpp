// DOS reads of each pass over listings of the given numbers of names, counted on the simulated
// machine: each pass reads once per 512 bytes, and the counting pass once more to meet the end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/listing_reads.h"
#include "sim/run.h"

namespace {

struct Passes {
    std::string listing;
    unsigned counting_reads = 0, picking_reads = 0;
    int status = -1;
};

Passes count_reads(unsigned names) {
    sim::Machine m;
    m.stdout_device = sim::Device::file;
    m.set_tail("C:\\SCR C:\\OUT.ANS");
    std::string listing;
    char name[24];
    for (unsigned i = 0; i < names; ++i) {
        std::snprintf(name, sizeof name, "F%07u.ANS\r\n", i);
        listing += name;
    }
    m.interpreter = [&listing](sim::Machine& machine, const std::string& command) {
        if (command.rfind("DIR", 0) == 0) machine.files.add_file("C:\\RANDOM", listing);
    };
    Passes p;
    p.listing = listing;
    p.status = sim::run_program(m).status;
    unsigned opens = 0;
    for (const sim::Call& call : m.faults.log) {
        std::string service = call.service;
        if (service == "open_read") ++opens;
        if (service == "read") ++(opens == 1 ? p.counting_reads : p.picking_reads);
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    bool all_right = true;
    std::printf("names\tbytes\tcounting reads\tpicking reads\texpected counting reads\n");
    for (int i = 1; i < argc; ++i) {
        unsigned names = static_cast<unsigned>(std::strtoul(argv[i], nullptr, 10));
        Passes p = count_reads(names);
        unsigned expected = static_cast<unsigned>(listing_reads::to_the_end(p.listing));
        std::printf("%u\t%zu\t%u\t%u\t%u\n", names, p.listing.size(), p.counting_reads, p.picking_reads, expected);
        all_right = all_right && p.status == (names ? 0 : 1) && p.counting_reads == expected && p.picking_reads <= expected;
    }
    return all_right ? 0 : 1;
}
