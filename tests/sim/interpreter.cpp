// The stand-in command interpreter: carries out DIR (bare names) and COPY, with ">" and ">>"
// redirection of standard output, the way the program relies on.
#include <memory>

#include "sim/machine.h"
#include "sim/parse_name.h"

namespace sim {
namespace {

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// A name against an 8.3 pattern, field by field as DOS compares them.
bool matches(const std::string& pattern, const std::string& name) {
    uint8_t p[16], n[16];
    parse_file_name(pattern.c_str(), 0, p);
    parse_file_name(name.c_str(), 0, n);
    for (int i = 1; i < 12; ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

// The command's standard output: the program's own, or a redirection file.
struct ChildOutput {
    Machine& m;
    std::shared_ptr<std::string> file;
    void write(const std::string& s) {
        if (file)
            file->append(s);
        else
            m.write_output(Writer::interpreter, s.data(), s.size());
    }
};

constexpr uint8_t unseen = attribute::hidden | attribute::system | attribute::volume;

void dir(Machine& m, const std::vector<std::string>& args, ChildOutput& out) {
    std::string target = "*.*";
    for (const std::string& a : args)
        if (a[0] != '/') target = a;
    std::optional<std::string> full = m.files.resolve(target);
    if (!full) return;
    std::string directory = *full, pattern = "*.*";
    if (!m.files.is_directory(directory)) {
        directory = FileSystem::parent_of(*full);
        pattern = FileSystem::name_of(*full);
    }
    if (!m.files.is_directory(directory)) return;  // nothing listed, nothing said
    for (const std::string& child : m.files.children(directory)) {
        std::string name = FileSystem::name_of(child);
        if ((m.files.find(child)->attribute & unseen) || !matches(pattern, name)) continue;
        out.write(upper(name) + "\r\n");
    }
}

void copy(Machine& m, const std::vector<std::string>& args, ChildOutput& out) {
    auto copied = [&out](int n) { out.write("        " + std::to_string(n) + " file(s) copied\r\n"); };
    if (args.empty()) return out.write("Required parameter missing\r\n");
    if (args.size() > 2) return out.write("Too many parameters - " + args[2] + "\r\n");
    std::optional<std::string> source = m.files.resolve(args[0]);
    const Entry* from = source ? m.files.find(*source) : nullptr;
    if (!from || !from->bytes || (from->attribute & unseen)) {
        out.write("File not found - " + upper(args[0]) + "\r\n");
        return copied(0);
    }
    std::optional<std::string> target = m.files.resolve(args.size() > 1 ? args[1] : ".");
    if (!target) return out.write("Invalid drive\r\n");
    if (m.files.is_directory(*target)) target = *target + (target->size() > 3 ? "\\" : "") + FileSystem::name_of(*source);
    if (*target == *source) {
        out.write("File cannot be copied onto itself\r\n");
        return copied(0);
    }
    const Entry* to = m.files.find(*target);
    if ((to && (to->attribute & (attribute::read_only | unseen))) ||
        !m.files.is_directory(FileSystem::parent_of(*target))) {
        out.write("Access denied\r\n");
        return copied(0);
    }
    std::string bytes = *from->bytes;
    m.files.add_file(*target, bytes, attribute::archive);
    copied(1);
}

}  // namespace

void run_interpreter_command(Machine& m, const std::string& command) {
    std::string text = command;
    ChildOutput out{m, nullptr};
    size_t arrow = text.find('>');
    if (arrow != std::string::npos) {
        bool append = arrow + 1 < text.size() && text[arrow + 1] == '>';
        size_t start = arrow + (append ? 2 : 1);
        while (start < text.size() && text[start] == ' ') ++start;
        size_t end = start;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
        std::string name = text.substr(start, end - start);
        text = text.substr(0, arrow) + " " + text.substr(end);
        std::optional<std::string> full = m.files.resolve(name);
        Entry* existing = full ? m.files.find(*full) : nullptr;
        bool refused = name.empty() || !full || !m.files.is_directory(FileSystem::parent_of(*full)) ||
                       (existing && (existing->attribute & (attribute::read_only | attribute::directory | unseen)));
        if (refused) return m.write_output(Writer::interpreter, "File creation error\r\n", 21);
        if (!existing || !append) m.files.add_file(*full, "", attribute::archive);  // made before the command runs
        out.file = m.files.find(*full)->bytes;
    }
    std::vector<std::string> w = words(text);
    if (w.empty()) return;
    std::string verb = upper(w[0]);
    w.erase(w.begin());
    if (verb == "DIR")
        dir(m, w, out);
    else if (verb == "COPY")
        copy(m, w, out);
    else
        out.write("Bad command or file name\r\n");
}

}  // namespace sim
