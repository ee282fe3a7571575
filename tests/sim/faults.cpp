// The fault plans and the call log.
#include "sim/faults.h"

namespace sim {

Fault Fault::error(uint16_t code, uint16_t extended) {
    Fault f;
    f.code = code;
    f.extended = extended;
    return f;
}

Fault Fault::critical(uint8_t code, uint16_t extended) {
    Fault f;
    f.kind = Kind::critical_error;
    f.code = code;
    f.extended = extended;
    return f;
}

Fault Fault::no_memory(uint16_t largest) {
    Fault f;
    f.code = 8;
    f.largest = largest;
    return f;
}

void Faults::fail_call(uint32_t number, Fault fault) { plans_.push_back({"", number, false, fault}); }

void Faults::fail_calls_from(uint32_t number, Fault fault) { plans_.push_back({"", number, true, fault}); }

void Faults::fail_service(const std::string& service, uint32_t occurrence, Fault fault) {
    plans_.push_back({service, occurrence, false, fault});
}

void Faults::fail_service_from(const std::string& service, uint32_t occurrence, Fault fault) {
    plans_.push_back({service, occurrence, true, fault});
}

void Faults::restart() {
    log.clear();
    per_service_.clear();
    failable_.clear();
}

std::optional<Fault> Faults::enter(const char* service, std::string arguments, CanFail can_fail) {
    if (log.size() >= limit) throw Stopped("more than " + std::to_string(limit) + " service calls");
    log.push_back({service, std::move(arguments), false});
    uint32_t number = calls();
    uint32_t occurrence = ++per_service_[service];
    if (can_fail == CanFail::no) return std::nullopt;
    failable_.push_back(number);
    for (const Plan& p : plans_) {
        uint32_t n = p.service.empty() ? number : p.service == service ? occurrence : 0;
        CanFail needed = p.fault.kind == Fault::Kind::critical_error ? CanFail::critically : CanFail::with_error;
        if (n == 0 || !(static_cast<uint8_t>(can_fail) & static_cast<uint8_t>(needed))) continue;
        if (n == p.number || (p.onward && n > p.number)) {
            log.back().faulted = true;
            return p.fault;
        }
    }
    return std::nullopt;
}

uint32_t Faults::count(const std::string& service) const {
    auto it = per_service_.find(service);
    return it == per_service_.end() ? 0 : it->second;
}

std::vector<std::string> Faults::names() const {
    std::vector<std::string> out;
    out.reserve(log.size());
    for (const Call& c : log) out.emplace_back(c.service);
    return out;
}

}  // namespace sim
