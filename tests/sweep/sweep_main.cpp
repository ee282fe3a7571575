// The fault sweep: every road run clean, then with each of its calls failing in each way the call
// can fail, once and from there on; each end that goes against the rules is printed with its case.
#include <cstdio>
#include <string>
#include <vector>

#include "sweep/case_check.h"

namespace {

using namespace sweep;

struct Tally {
    std::string road;
    unsigned cases = 0, failing = 0;
};

void print_failure(const Road& road, const FailableCall* call, const Case& c, const std::vector<std::string>& problems) {
    if (!call)
        std::printf("FAIL %s, clean run:\n", road.name.c_str());
    else
        std::printf("FAIL %s, call %u %s(%s), %s, %s:\n", road.name.c_str(), call->number, call->service.c_str(),
                    call->arguments.c_str(), c.kind->label.c_str(), c.mode == Mode::once ? "once" : "from there on");
    for (const std::string& p : problems) std::printf("    %s\n", p.c_str());
}

Tally sweep_road(const Road& road) {
    Tally t{road.name};
    CleanRun run = clean_run(road);
    auto count = [&](const FailableCall* call, const Case& c, std::vector<std::string> problems) {
        ++t.cases;
        if (problems.empty()) return;
        ++t.failing;
        print_failure(road, call, c, problems);
    };
    std::vector<std::string> clean = check_case(run, Case{});
    clean.insert(clean.end(), run.problems.begin(), run.problems.end());
    count(nullptr, Case{}, clean);
    for (const FailableCall& call : run.calls)
        for (const FaultKind& kind : kinds_for(call.service))
            for (Mode mode : {Mode::once, Mode::onward}) {
                Case c{call.number, &kind, mode};
                count(&call, c, check_case(run, c));
            }
    return t;
}

}  // namespace

// With road names as arguments only those roads are swept; with none, all of them. With
// --retrying-kernel, on a kernel that retries a call whose critical error a handler answered with
// Fail and then returns as if it had succeeded.
int main(int argc, char** argv) {
    std::vector<const Road*> chosen;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--retrying-kernel") {
            kernel = sim::Kernel::retries_then_succeeds;
            continue;
        }
        const Road* r = find_road(argv[i]);
        if (!r) {
            std::fprintf(stderr, "no road named %s\n", argv[i]);
            return 2;
        }
        chosen.push_back(r);
    }
    if (chosen.empty())
        for (const Road& r : roads()) chosen.push_back(&r);
    std::vector<Tally> tallies;
    for (const Road* r : chosen) tallies.push_back(sweep_road(*r));
    unsigned failing = 0;
    for (const Tally& t : tallies) {
        std::printf("%s: %u cases, %u failing\n", t.road.c_str(), t.cases, t.failing);
        failing += t.failing;
    }
    return failing ? 1 : 0;
}
