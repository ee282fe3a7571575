// The rules walked step by step. Up to the failing call the program makes the calls of the clean
// run; from there the walk follows the rules alone, with the fault answering the calls it reaches.
#include "sweep/expected_end.h"

namespace sweep {
namespace {

// A failure that the trap catches while nothing has failed yet.
struct Ordinary {
    std::string text;
};
// A memory-chain failure: the short report, or the bare text while the program is set up.
struct Chain {
    std::string text;
};
// The walk asked for a call that the clean run did not make there.
struct OffTheRun {
    std::string what;
};

const std::string arena_error = "DOS memory-arena error", heap_corrupt = "Far heap corrupt";

class Walk {
public:
    Walk(const CleanRun& run, uint32_t target, const FaultKind* kind, Mode mode)
        : run_(run), target_(target), kind_(kind), mode_(mode) {}

    // The program's next call of a service that can fail: true when the fault answers it.
    bool call(const std::string& service) {
        if (!reached_) {
            if (next_ >= run_.calls.size() || run_.calls[next_].service != service)
                throw OffTheRun{"the rules call " + service + " where the run called " +
                                (next_ < run_.calls.size() ? run_.calls[next_].service : std::string("nothing more"))};
            if (run_.calls[next_++].number != target_) return false;
            reached_ = true;
            return true;
        }
        return mode_ == Mode::onward && kind_->reaches_service(service);
    }

    // The clean run made no call that the walk has not taken.
    bool at_end_of_run() const { return reached_ || next_ == run_.calls.size(); }

    const sim::Fault& fault() const { return kind_->fault; }

private:
    const CleanRun& run_;
    uint32_t target_;
    const FaultKind* kind_;
    Mode mode_;
    size_t next_ = 0;
    bool reached_ = false;
};

uint16_t extended_error(const sim::Fault& f) {
    if (f.extended) return f.extended;
    return f.kind == sim::Fault::Kind::critical_error ? static_cast<uint16_t>(0x13 + (f.code & 0xFF)) : f.code;
}

bool sharing_or_lock(const sim::Fault& f, uint16_t version) {
    uint16_t e = extended_error(f);
    return version >= 0x0300 && (e == 0x20 || e == 0x21);
}

std::string critical_text(const sim::Fault& f, uint16_t version) {
    uint8_t code = static_cast<uint8_t>(f.code);
    if (sharing_or_lock(f, version) || code == 0x00) return "Permission denied";
    switch (code) {
    case 0x01: return "Device unavailable";
    case 0x0A: return "Device fault";
    case 0x02: return "Disk not ready";
    case 0x07: return "Disk-media error";
    default: return "Device I/O error";
    }
}

class Rules {
public:
    Rules(const CleanRun& run, Walk& walk) : run_(run), walk_(walk), version_(run.road->dos_version) {}

    Expected e;
    bool open1 = false, open2 = false, handler_running = false;

    void start_up() {
        for (const FailableCall& c : run_.start_up) {
            if (c.service == "resize") {
                if (walk_.call("resize")) resize_at_start();
            } else if (c.service == "device_info") {
                if (!walk_.call("device_info")) continue;
                if (c.arguments == "0000") e.stdin_console = false;
                if (c.arguments == "0001") e.stdout_console = false;
            } else {
                throw OffTheRun{"a start-up call of " + c.service};
            }
        }
    }

    void job() {
        // The current directory is searched for a "random" of any kind first; none stands there on
        // a job road, and a search refused otherwise than critically says there is none.
        full_path();
        if (walk_.call("find_first") && walk_.fault().kind == sim::Fault::Kind::critical_error)
            throw Ordinary{critical()};
        run_command_line([this] {
            e.listing_written = true;
            e.random = ListingFile::listing;
        });
        counting_pass();
        picking_pass();
        if (!run_.picks_a_name) return;
        run_command_line([this] { e.copied = true; });
        e.confirmed = true;
    }

    // One pass of the clean-up; a failure in it throws.
    void clean_up() {
        if (open2) {
            open2 = false;  // released even when the close is refused
            if (walk_.call("close")) throw Ordinary{read_or_close_failure()};
        }
        if (open1) {
            open1 = false;
            if (walk_.call("close")) throw Ordinary{read_or_close_failure()};
        }
        full_path();
        bool found = e.random != ListingFile::absent;
        if (walk_.call("find_first")) {
            if (walk_.fault().kind == sim::Fault::Kind::critical_error) throw Ordinary{critical()};
            found = false;  // the search says there is no such file
        }
        if (!found) return;
        if (walk_.call("remove")) {
            if (walk_.fault().kind == sim::Fault::Kind::critical_error) throw Ordinary{critical()};
            throw Ordinary{walk_.fault().code == 5 ? "Path/File access error" : "File not found"};
        }
        // DOS refuses to delete a read-only file.
        if (e.random == ListingFile::as_before && run_.road->stale_listing == StaleListing::read_only)
            throw Ordinary{"Path/File access error"};
        e.random = ListingFile::absent;
    }

private:
    const CleanRun& run_;
    Walk& walk_;
    uint16_t version_;

    std::string critical() const { return critical_text(walk_.fault(), version_); }

    std::string read_or_close_failure() const {
        if (walk_.fault().kind == sim::Fault::Kind::critical_error) return critical();
        return sharing_or_lock(walk_.fault(), version_) ? "Permission denied" : "Path/File access error";
    }

    std::string open_failure() const {
        const sim::Fault& f = walk_.fault();
        if (f.kind == sim::Fault::Kind::critical_error) return critical();
        switch (f.code) {
        case 3: return "Path not found";
        case 4: return "Too many files";
        case 5: return sharing_or_lock(f, version_) ? "Permission denied" : "Path/File access error";
        default: return "File not found";
        }
    }

    // After a refused resize: true when asking again for the largest size reported is refused too.
    enum class Resize { done, short_of_memory, arena, heap };
    Resize refused_resize() {
        const sim::Fault& f = walk_.fault();
        if (f.kind == sim::Fault::Kind::dos_error && f.code == 7) return Resize::arena;
        if (f.kind == sim::Fault::Kind::critical_error || f.code != 8) return Resize::heap;
        return walk_.call("resize") ? Resize::short_of_memory : Resize::done;
    }

    void resize_at_start() {
        switch (refused_resize()) {
        case Resize::done: return;
        case Resize::heap: throw Chain{heap_corrupt};
        default: throw Chain{arena_error};  // also when the largest size reported is refused
        }
    }

    // A resize around a command line; true when it took the whole of memory.
    bool resize_around_command() {
        if (!walk_.call("resize")) return false;
        switch (refused_resize()) {
        case Resize::done: return true;
        case Resize::short_of_memory: throw Ordinary{"Out of memory"};
        case Resize::arena: throw Chain{arena_error};
        case Resize::heap: throw Chain{heap_corrupt};
        }
        return false;
    }

    // What a refused start fails with. The interpreter is loaded under the system's critical-error
    // handler, which answers Fail: a retrying kernel then starts it as if nothing had failed.
    static std::string exec_refusal(const sim::Fault& f) {
        if (f.kind == sim::Fault::Kind::critical_error)
            return kernel == sim::Kernel::retries_then_succeeds ? "" : "Illegal function call";
        return f.code == 8 ? "Out of memory" : "Illegal function call";
    }

    template <typename Ran>
    void run_command_line(Ran ran) {
        // Asked again for the largest size, the block keeps all memory and gives nothing back.
        bool nothing_given_back = resize_around_command();
        ++e.hand_overs;
        std::string refusal;
        if (walk_.call("exec")) refusal = exec_refusal(walk_.fault());
        if (refusal.empty() && nothing_given_back) refusal = "Out of memory";
        if (refusal.empty()) ran();
        resize_around_command();  // memory is taken back also when the interpreter did not start
        if (!refusal.empty()) throw Ordinary{refusal};
    }

    void full_path() {
        for (const std::string& service : run_.path_services)
            if (walk_.call(service))
                throw Ordinary{walk_.fault().kind == sim::Fault::Kind::critical_error ? critical()
                                                                                       : "Device unavailable"};
    }

    void open_listing(bool& open) {
        full_path();
        if (walk_.call("open_read")) throw Ordinary{open_failure()};
        open = true;
    }

    void read_listing(unsigned reads) {
        for (unsigned i = 0; i < reads; ++i)
            if (walk_.call("read")) throw Ordinary{read_or_close_failure()};
    }

    void counting_pass() {
        open_listing(open1);
        read_listing(run_.counting_reads);
        open1 = false;
        if (walk_.call("close")) throw Ordinary{read_or_close_failure()};
    }

    void picking_pass() {
        open_listing(open2);
        read_listing(run_.picking_reads);
    }
};

}  // namespace

std::string describe(End end) {
    switch (end) {
    case End::ordinary: return "the ordinary end";
    case End::full_report: return "a full report";
    case End::short_report: return "a short report";
    case End::bare_text: return "the bare failure text";
    }
    return "?";
}

Expected expected_end(const CleanRun& run, uint32_t target, const FaultKind* kind, Mode mode) {
    Walk walk(run, target, kind, mode);
    Rules rules(run, walk);
    Expected& e = rules.e;
    e.random = run.road->stale_listing != StaleListing::none ? ListingFile::as_before : ListingFile::absent;
    e.stdout_console = !run.road->redirected;
    bool set_up = false;
    try {
        rules.start_up();
        set_up = true;
        try {
            if (run.road->kind == RoadKind::job) rules.job();
        } catch (const Ordinary&) {
            rules.handler_running = true;
        }
        for (bool clean_up = run.road->kind != RoadKind::usage; clean_up;) {  // the usage road has none
            try {
                rules.clean_up();
                clean_up = false;
            } catch (const Ordinary& o) {
                if (rules.handler_running) {
                    e.end = End::full_report;
                    e.texts = {o.text};
                    clean_up = false;
                }
                rules.handler_running = true;  // the clean-up starts again
            }
        }
        if (!walk.at_end_of_run()) e.model_problem = "the run made calls after the rules' end";
        // An ordinary end says whether the run did what it was asked: 0 after the no-arguments
        // and usage roads and after the copy, 1 after "No Output filename", an empty listing or
        // any caught failure.
        if (e.end == End::ordinary) {
            bool done = run.road->kind == RoadKind::no_arguments || run.road->kind == RoadKind::usage ||
                        (run.road->kind == RoadKind::job && e.copied);
            e.status = done && !rules.handler_running ? 0 : 1;
        }
    } catch (const Chain& c) {
        e.end = set_up ? End::short_report : End::bare_text;
        e.texts = {c.text};
    } catch (const OffTheRun& o) {
        e.model_problem = o.what;
    }
    return e;
}

}  // namespace sweep
