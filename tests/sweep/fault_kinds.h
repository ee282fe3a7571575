// The ways each failable service can fail on a real machine, and how far a lasting condition of each
// kind reaches.
#pragma once
#include <string>
#include <vector>

#include "sim/faults.h"

namespace sweep {

struct FaultKind {
    std::string label;
    sim::Fault fault;
    // Services that a condition of this kind makes fail as long as it lasts: a disk that is not
    // ready fails every disk service, short memory fails every resize and exec, a refusal of one
    // service repeats only for that service.
    std::vector<std::string> reaches;

    bool reaches_service(const std::string& service) const;
    bool critical() const { return fault.kind == sim::Fault::Kind::critical_error; }
};

// Every kind a call of this service can meet; empty for a service that cannot fail.
const std::vector<FaultKind>& kinds_for(const std::string& service);

}  // namespace sweep
