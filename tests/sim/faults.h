// Fault injection and the call log: every service call of a run counted in one sequence, any of them
// made to fail with a DOS error or a critical error.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

// What an injected failure makes a service answer.
struct Fault {
    enum class Kind : uint8_t { dos_error, critical_error };
    Kind kind = Kind::dos_error;
    uint16_t code = 5;       // the DOS error, or the int 24h error code (DI)
    uint8_t flags = 0x38;    // AH of a critical error: a disk error with Fail, Retry and Ignore allowed
    uint16_t extended = 0;   // what 59h answers afterwards; 0: the usual value for the error
    uint16_t largest = 0;    // a resize refused with error 8: the largest block reported

    static Fault error(uint16_t code, uint16_t extended = 0);
    static Fault critical(uint8_t code, uint16_t extended = 0);
    static Fault no_memory(uint16_t largest);  // error 8 with the largest block DOS could give
};

// How a service can fail: with an error code, through a critical error (a disk service), or both.
enum class CanFail : uint8_t { no = 0, with_error = 1, critically = 2, either = 3 };

struct Call {
    const char* service;
    std::string arguments;
    bool faulted;  // an injected fault answered it
};

// The run stopped inside the machine: a bound on service calls reached, or a wait that never ends.
struct Stopped : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Faults {
public:
    void fail_call(uint32_t number, Fault fault);        // the number-th call of the run, from 1
    void fail_calls_from(uint32_t number, Fault fault);  // that call and every later one
    // The occurrence-th call of one service (from 1), or that one and every later call of it.
    void fail_service(const std::string& service, uint32_t occurrence, Fault fault);
    void fail_service_from(const std::string& service, uint32_t occurrence, Fault fault);
    void clear_plans() { plans_.clear(); }

    // Counts and logs one call; the fault planned for it when the call can fail that way.
    std::optional<Fault> enter(const char* service, std::string arguments, CanFail can_fail);

    // A new run: the count and the log start again, the plans stay.
    void restart();

    uint32_t limit = 2'000'000;  // service calls a run may make
    std::vector<Call> log;

    uint32_t calls() const { return static_cast<uint32_t>(log.size()); }
    uint32_t count(const std::string& service) const;
    std::vector<std::string> names() const;
    // Numbers (from 1) of the calls that could have failed.
    std::vector<uint32_t> failable_calls() const { return failable_; }

private:
    struct Plan {
        std::string service;  // empty: a call number of the whole run
        uint32_t number;
        bool onward;
        Fault fault;
    };
    std::vector<Plan> plans_;
    std::map<std::string, uint32_t> per_service_;
    std::vector<uint32_t> failable_;
};

}  // namespace sim
