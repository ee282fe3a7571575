// The simulated disks: files and directories with attributes on lettered drives, the current drive
// and directories, and the DOS handles open on files.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

namespace attribute {
inline constexpr uint8_t read_only = 0x01, hidden = 0x02, system = 0x04, volume = 0x08, directory = 0x10,
                         archive = 0x20;
}

struct Entry {
    uint8_t attribute;
    std::shared_ptr<std::string> bytes;  // shared with the handles open on it
    uint64_t order;                      // when it was made: the order of its directory
};

struct OpenFile {
    std::string path;
    std::shared_ptr<const std::string> bytes;
    uint32_t position = 0;
};

class FileSystem {
public:
    std::set<uint8_t> drives{2};  // valid drives, 0 = A; C: alone at first
    uint8_t current_drive = 2;
    std::map<uint8_t, std::string> current_directories;  // "" the root, else e.g. "GAMES\ANSI"

    // The full upper-case path "C:\DIR\NAME" of a name, completed from the current drive and
    // directory, "." and ".." resolved; nothing for an invalid drive.
    std::optional<std::string> resolve(std::string_view path) const;

    // Makes the file (and the directories above it), or replaces its bytes and attribute.
    void add_file(std::string_view path, std::string bytes, uint8_t attribute = attribute::archive);
    void add_directory(std::string_view path, uint8_t attribute = attribute::directory);
    void set_attribute(std::string_view path, uint8_t attribute);
    void remove(std::string_view path);
    void set_current_directory(std::string_view path);  // a full path, e.g. "C:\WORK"

    // A real kernel takes a path apart at its backslashes and refuses an empty part: a doubled
    // backslash, or one that ends anything but the root, is error 3 (path not found) to 3Dh, 4Eh,
    // 41h and 4B00h alike. resolve() forgives both, as the stand-in interpreter may.
    static bool well_formed(std::string_view path);

    const Entry* find(std::string_view path) const;
    Entry* find(std::string_view path);
    bool exists(std::string_view path) const { return find(path) || is_directory(path); }
    bool is_directory(std::string_view path) const;
    std::optional<std::string> bytes(std::string_view path) const;
    std::optional<uint8_t> attribute_of(std::string_view path) const;

    // The full paths in a directory, directories first, then in the order they were made.
    std::vector<std::string> children(std::string_view directory) const;

    static std::string name_of(const std::string& full);
    static std::string parent_of(const std::string& full);

    // DOS handles; 0 to 4 are the standard ones and are never here.
    std::map<uint16_t, OpenFile> handles;
    uint16_t handle_limit = 20;  // FILES=20, the five standard handles among them
    std::optional<uint16_t> open(const std::string& full);  // nothing when no handle is free

    // The kernel's disk buffers: a deletion that a write-protected disk refused stays in them, so
    // that the kernel no longer sees the file though the disk still holds it, until a disk reset
    // completes and drops what could not be written.
    void buffer_removal(const std::string& full);
    void discard_buffers();
    bool buffers_dirty() const { return !unwritten_.empty(); }

private:
    std::map<std::string, Entry> entries_;
    std::map<std::string, Entry> unwritten_;  // deleted in the buffers, still on the disk
    uint64_t next_order_ = 0;
};

}  // namespace sim
