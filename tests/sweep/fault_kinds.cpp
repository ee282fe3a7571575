// The kinds of failure per service: the DOS errors each one returns, the critical errors of the
// disk services, short memory and a destroyed arena.
#include "sweep/fault_kinds.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace sweep {
namespace {

using sim::Fault;

const std::vector<std::string> disk_services = {"drive_present", "current_directory", "open_read", "read",
                                                "close",         "find_first",        "remove",    "exec",
                                                "disk_reset"};

FaultKind refusal(const std::string& service, uint16_t code, const std::string& what, uint16_t extended = 0) {
    return {"error " + std::to_string(code) + " (" + what + ")", Fault::error(code, extended), {service}};
}

FaultKind short_memory() { return {"error 8 (out of memory)", Fault::no_memory(0), {"resize", "exec"}}; }

// Int 24h codes the program tells apart, and one it does not, each with and without a sharing
// violation named by the extended error; and a lock violation.
std::vector<FaultKind> critical_errors() {
    struct Code {
        uint8_t code;
        const char* what;
    };
    const Code codes[] = {{0x00, "write-protected"}, {0x01, "unknown unit"},  {0x02, "drive not ready"},
                          {0x07, "unknown media"},   {0x0A, "write fault"}, {0x0C, "general failure"}};
    std::vector<FaultKind> out;
    for (const Code& c : codes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02Xh", c.code);
        std::string label = std::string("critical ") + hex + " (" + c.what + ")";
        out.push_back({label, Fault::critical(c.code), disk_services});
        out.push_back({label + " with sharing violation 20h", Fault::critical(c.code, 0x20), disk_services});
    }
    out.push_back({"critical 0Ch (general failure) with lock violation 21h", Fault::critical(0x0C, 0x21), disk_services});
    return out;
}

std::vector<FaultKind> with_critical_errors(std::vector<FaultKind> kinds) {
    std::vector<FaultKind> critical = critical_errors();
    kinds.insert(kinds.end(), critical.begin(), critical.end());
    return kinds;
}

std::map<std::string, std::vector<FaultKind>> make_table() {
    std::map<std::string, std::vector<FaultKind>> t;
    t["device_info"] = {refusal("device_info", 1, "invalid function"), refusal("device_info", 6, "invalid handle")};
    t["resize"] = {refusal("resize", 7, "arena damaged"), short_memory(),
                   refusal("resize", 9, "invalid memory block")};
    t["exec"] = with_critical_errors({refusal("exec", 1, "invalid function"), refusal("exec", 2, "file not found"),
                                      refusal("exec", 3, "path not found"), refusal("exec", 4, "too many open files"),
                                      refusal("exec", 5, "access denied"), short_memory(),
                                      refusal("exec", 10, "bad environment"), refusal("exec", 11, "bad format")});
    t["drive_present"] = with_critical_errors({refusal("drive_present", 15, "invalid drive")});
    t["current_directory"] = with_critical_errors({refusal("current_directory", 15, "invalid drive")});
    t["open_read"] = with_critical_errors(
        {refusal("open_read", 2, "file not found"), refusal("open_read", 3, "path not found"),
         refusal("open_read", 4, "too many open files"), refusal("open_read", 5, "access denied"),
         refusal("open_read", 5, "access denied, sharing violation 20h", 0x20),
         refusal("open_read", 5, "access denied, lock violation 21h", 0x21),
         refusal("open_read", 12, "invalid access code")});
    t["read"] = with_critical_errors({refusal("read", 5, "access denied"),
                                      refusal("read", 5, "access denied, sharing violation 20h", 0x20),
                                      refusal("read", 5, "access denied, lock violation 21h", 0x21),
                                      refusal("read", 6, "invalid handle")});
    t["close"] = with_critical_errors({refusal("close", 6, "invalid handle")});
    t["find_first"] = with_critical_errors({refusal("find_first", 2, "file not found"),
                                            refusal("find_first", 3, "path not found"),
                                            refusal("find_first", 18, "no more files")});
    t["remove"] = with_critical_errors({refusal("remove", 2, "file not found"), refusal("remove", 3, "path not found"),
                                        refusal("remove", 5, "access denied")});
    return t;
}

}  // namespace

bool FaultKind::reaches_service(const std::string& service) const {
    return std::find(reaches.begin(), reaches.end(), service) != reaches.end();
}

const std::vector<FaultKind>& kinds_for(const std::string& service) {
    static const std::map<std::string, std::vector<FaultKind>> table = make_table();
    static const std::vector<FaultKind> none;
    auto it = table.find(service);
    return it == table.end() ? none : it->second;
}

}  // namespace sweep
