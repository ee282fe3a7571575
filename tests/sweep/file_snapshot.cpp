// Walking the drives into a snapshot, and comparing two snapshots.
#include "sweep/file_snapshot.h"

namespace sweep {
namespace {

void walk(const sim::FileSystem& files, const std::string& directory, Snapshot& into) {
    for (const std::string& path : files.children(directory)) {
        const sim::Entry* e = files.find(path);
        into[path] = {e->attribute, e->bytes ? std::optional<std::string>(*e->bytes) : std::nullopt};
        if (files.is_directory(path)) walk(files, path, into);
    }
}

std::string describe(const std::optional<EntryState>& e) {
    if (!e) return "nothing";
    std::string s = "attribute " + std::to_string(e->attribute);
    if (e->bytes) s += ", " + std::to_string(e->bytes->size()) + " bytes";
    return s;
}

}  // namespace

Snapshot snapshot(const sim::FileSystem& files) {
    Snapshot s;
    for (uint8_t drive : files.drives) walk(files, std::string(1, static_cast<char>('A' + drive)) + ":\\", s);
    return s;
}

std::vector<std::string> differences(const Snapshot& expected, const Snapshot& actual) {
    std::vector<std::string> out;
    auto look_up = [](const Snapshot& s, const std::string& path) -> std::optional<EntryState> {
        auto it = s.find(path);
        return it == s.end() ? std::nullopt : std::optional<EntryState>(it->second);
    };
    std::map<std::string, bool> paths;
    for (const auto& [path, e] : expected) paths[path] = true;
    for (const auto& [path, e] : actual) paths[path] = true;
    for (const auto& [path, unused] : paths) {
        std::optional<EntryState> want = look_up(expected, path), got = look_up(actual, path);
        if (want == got) continue;
        std::string line = path + ": expected " + describe(want) + ", got " + describe(got);
        if (want && got && describe(want) == describe(got)) line += " with other bytes";
        out.push_back(line);
    }
    return out;
}

}  // namespace sweep
