// The machine's own state handling: defaults, the tail and environment, standard output.
#include "sim/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace sim {
namespace {

Machine* bound = nullptr;

}  // namespace

Machine::Machine() {
    vectors = {{0x00, 0xF000FF53}, {0x04, 0xF000FF54}, {0x23, 0x0A120146}, {0x24, 0x0A12014A}};
    set_tail("");
    set_environment({"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS"});
    files.add_file("C:\\COMMAND.COM", "MZ", attribute::archive);
}

void Machine::set_tail(std::string_view text) {
    std::fill(psp.begin() + 0x5C, psp.end(), 0);
    size_t n = text.size() < 126 ? text.size() : 126;
    psp[0x80] = static_cast<uint8_t>(n);
    for (size_t i = 0; i < n; ++i) psp[0x81 + i] = static_cast<uint8_t>(text[i]);
    psp[0x81 + n] = '\r';
}

void Machine::set_environment(const std::vector<std::string>& entries) {
    environment.clear();
    for (const std::string& e : entries) {
        environment.insert(environment.end(), e.begin(), e.end());
        environment.push_back(0);
    }
    environment.push_back(0);
}

std::string Machine::text_at(dos::FarPtr pointer) {
    uint16_t segment = static_cast<uint16_t>(pointer >> 16), offset = static_cast<uint16_t>(pointer);
    if (segment == code_segment && offset < program_texts.size()) return program_texts[offset];
    if (segment != environment_segment || !has_environment) {
        violations.push_back("a far pointer to neither the environment nor the program's texts");
        return "";
    }
    std::string text;
    for (size_t at = offset; at < environment.size() && environment[at]; ++at) text += static_cast<char>(environment[at]);
    return text;
}

std::string Machine::output_bytes() const {
    std::string all;
    for (const Output& o : output) all += o.bytes;
    return all;
}

std::string Machine::output_of(Writer writer) const {
    std::string some;
    for (const Output& o : output)
        if (o.writer == writer) some += o.bytes;
    return some;
}

void Machine::write_output(Writer writer, const char* bytes, size_t count) {
    if (output.empty() || output.back().writer != writer) output.push_back({writer, ""});
    output.back().bytes.append(bytes, count);
    if (is_console(stdout_device))
        for (size_t i = 0; i < count; ++i) video.teletype(static_cast<uint8_t>(bytes[i]));
}

Machine& current() {
    if (!bound) {
        std::fputs("a DOS service was called with no simulated machine bound\n", stderr);
        std::abort();
    }
    return *bound;
}

Bind::Bind(Machine& m) : previous_(bound) { bound = &m; }

Bind::~Bind() { bound = previous_; }

}  // namespace sim
