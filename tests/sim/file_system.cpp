// Paths, entries and handles of the simulated disks.
#include "sim/file_system.h"

#include <algorithm>
#include <stdexcept>

namespace sim {
namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

bool is_root(const std::string& full) { return full.size() == 3; }

}  // namespace

std::optional<std::string> FileSystem::resolve(std::string_view path) const {
    std::string p = upper(path);
    uint8_t drive = current_drive;
    if (p.size() >= 2 && p[1] == ':' && p[0] >= 'A' && p[0] <= 'Z') {
        drive = static_cast<uint8_t>(p[0] - 'A');
        p.erase(0, 2);
    }
    if (!drives.count(drive)) return std::nullopt;
    std::vector<std::string> parts;
    auto split_into = [&parts](const std::string& s) {
        size_t start = 0;
        while (start <= s.size()) {
            size_t end = s.find('\\', start);
            if (end == std::string::npos) end = s.size();
            std::string part = s.substr(start, end - start);
            if (part == "..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            start = end + 1;
        }
    };
    if (p.empty() || p[0] != '\\') {
        auto it = current_directories.find(drive);
        if (it != current_directories.end()) split_into(upper(it->second));
    }
    split_into(p);
    std::string full = std::string(1, static_cast<char>('A' + drive)) + ":\\";
    for (size_t i = 0; i < parts.size(); ++i) full += (i ? "\\" : "") + parts[i];
    return full;
}

std::string FileSystem::name_of(const std::string& full) { return full.substr(full.rfind('\\') + 1); }

std::string FileSystem::parent_of(const std::string& full) {
    size_t cut = full.rfind('\\');
    return cut <= 2 ? full.substr(0, 3) : full.substr(0, cut);
}

void FileSystem::add_directory(std::string_view path, uint8_t attribute) {
    std::optional<std::string> full = resolve(path);
    if (!full) throw std::invalid_argument("no such drive: " + std::string(path));
    if (is_root(*full)) return;
    add_directory(parent_of(*full));
    auto it = entries_.find(*full);
    if (it != entries_.end()) {
        it->second.attribute = attribute;
        return;
    }
    entries_[*full] = Entry{attribute, nullptr, next_order_++};
}

void FileSystem::add_file(std::string_view path, std::string bytes, uint8_t attribute) {
    std::optional<std::string> full = resolve(path);
    if (!full || is_root(*full)) throw std::invalid_argument("not a file name: " + std::string(path));
    add_directory(parent_of(*full));
    auto it = entries_.find(*full);
    auto content = std::make_shared<std::string>(std::move(bytes));
    if (it != entries_.end()) {
        it->second.attribute = attribute;
        it->second.bytes = content;
        return;
    }
    entries_[*full] = Entry{attribute, content, next_order_++};
}

void FileSystem::set_attribute(std::string_view path, uint8_t attribute) {
    std::optional<std::string> full = resolve(path);
    auto it = full ? entries_.find(*full) : entries_.end();
    if (it == entries_.end()) throw std::invalid_argument("no such entry: " + std::string(path));
    it->second.attribute = attribute;
}

void FileSystem::remove(std::string_view path) {
    if (std::optional<std::string> full = resolve(path)) entries_.erase(*full);
}

void FileSystem::buffer_removal(const std::string& full) {
    auto it = entries_.find(full);
    if (it == entries_.end()) return;
    unwritten_.insert(*it);
    entries_.erase(it);
}

void FileSystem::discard_buffers() {
    entries_.insert(unwritten_.begin(), unwritten_.end());
    unwritten_.clear();
}

bool FileSystem::well_formed(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
    if (path.find("\\\\") != std::string_view::npos) return false;
    return path.size() <= 1 || path.back() != '\\';
}

void FileSystem::set_current_directory(std::string_view path) {
    std::optional<std::string> full = resolve(path);
    if (!full || !well_formed(path) || !is_directory(*full))
        throw std::invalid_argument("no such directory: " + std::string(path));
    current_drive = static_cast<uint8_t>((*full)[0] - 'A');
    current_directories[current_drive] = full->substr(3);
}

const Entry* FileSystem::find(std::string_view path) const {
    std::optional<std::string> full = resolve(path);
    if (!full) return nullptr;
    auto it = entries_.find(*full);
    return it == entries_.end() ? nullptr : &it->second;
}

Entry* FileSystem::find(std::string_view path) {
    return const_cast<Entry*>(static_cast<const FileSystem*>(this)->find(path));
}

bool FileSystem::is_directory(std::string_view path) const {
    std::optional<std::string> full = resolve(path);
    if (!full) return false;
    if (is_root(*full)) return true;
    auto it = entries_.find(*full);
    return it != entries_.end() && (it->second.attribute & attribute::directory);
}

std::optional<std::string> FileSystem::bytes(std::string_view path) const {
    const Entry* e = find(path);
    if (!e || !e->bytes) return std::nullopt;
    return *e->bytes;
}

std::optional<uint8_t> FileSystem::attribute_of(std::string_view path) const {
    const Entry* e = find(path);
    if (!e) return std::nullopt;
    return e->attribute;
}

std::vector<std::string> FileSystem::children(std::string_view directory) const {
    std::optional<std::string> full = resolve(directory);
    std::vector<std::string> out;
    if (!full) return out;
    for (const auto& [path, entry] : entries_)
        if (!is_root(path) && parent_of(path) == *full) out.push_back(path);
    std::stable_sort(out.begin(), out.end(), [this](const std::string& a, const std::string& b) {
        const Entry& x = entries_.at(a);
        const Entry& y = entries_.at(b);
        bool dx = x.attribute & attribute::directory, dy = y.attribute & attribute::directory;
        if (dx != dy) return dx;
        return x.order < y.order;
    });
    return out;
}

std::optional<uint16_t> FileSystem::open(const std::string& full) {
    if (handles.size() + 5 >= handle_limit) return std::nullopt;
    uint16_t h = 5;
    while (handles.count(h)) ++h;
    const Entry* e = find(full);
    handles[h] = OpenFile{full, e && e->bytes ? e->bytes : std::make_shared<std::string>(), 0};
    return h;
}

}  // namespace sim
