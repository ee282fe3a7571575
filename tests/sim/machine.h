// The simulated DOS machine that the services of the host build act on: DOS state, the program
// segment prefix, memory, handles 0 and 1, keyboard, vectors, display, the command interpreter and
// fault injection. Tests set it up, run the program on it and read what the program did.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/faults.h"
#include "sim/file_system.h"
#include "sim/video.h"
#include "system/services.h"

namespace sim {

// What a kernel does when an int 24h handler answers Fail: fail the call (error 83), or, as some
// real kernels do, retry the operation and then return from the service as if it had succeeded.
enum class Kernel : uint8_t { fails_the_call, retries_then_succeeds };

// What handles 0 and 1 stand for. A console device is flagged as console input and output; a
// driver may flag only one of them.
enum class Device : uint8_t { console, console_input_only, console_output_only, file, nul, printer, closed };
inline bool is_console(Device d) {
    return d == Device::console || d == Device::console_input_only || d == Device::console_output_only;
}

// Who put bytes on standard output.
enum class Writer : uint8_t { write_40h, direct_06h, interpreter };

struct Output {
    Writer writer;
    std::string bytes;
};

struct Memory {
    uint16_t block = 0x80D2;  // paragraphs of the program's block: all up to A000h at load
    uint16_t free_after = 0;  // free paragraphs behind it: what a child gets
    bool arena_damaged = false;
};

// What one call of 4B00h was given and what the child found.
struct ExecRecord {
    uint32_t call_number;
    std::string path;
    std::vector<uint8_t> tail;  // the count byte up to and with the CR
    std::string command;        // the text after "/C "
    std::array<uint8_t, 16> fcb1{}, fcb2{};
    uint16_t free_paragraphs, block_paragraphs;
    size_t handles_open;  // the program's own, left open while the child runs
    bool break_checking;
    std::map<uint8_t, dos::FarPtr> vectors;
    uint16_t cursor_shape;
    Video::Position cursor;
    dos::Result result;
};

struct Keyboard {
    std::deque<uint8_t> pending;                  // typed ahead: in the buffer already
    std::deque<std::vector<uint8_t>> presses;     // keys pressed while the program waits, each its codes
    unsigned waits = 0;                           // reads that waited for a key
};

class Machine {
public:
    Machine();

    // DOS.
    uint16_t dos_version = 0x0616;  // major in the high byte: 6.22
    bool answers_offered_on_dos_2 = false;  // told to report DOS 2, it still offers Fail and Ignore
    FileSystem files;
    dos::Time clock{12, 0, 0, 0};
    uint16_t extended_error = 0;
    bool break_checking = false;
    std::map<uint8_t, dos::FarPtr> vectors;
    unsigned disk_resets = 0;

    // The program segment prefix and the environment block.
    // The program segment prefix: its tail's count at 80h, its bytes from 81h, where the program
    // builds the load-and-execute call's parameters from 5Ch on (exec_parameters).
    std::array<uint8_t, 256> psp{};
    void set_tail(std::string_view text);  // the count, the text and a CR, zeros after
    bool has_environment = true;       // PSP:2Ch is not 0
    std::vector<uint8_t> environment;  // raw bytes; reads past them give 0
    void set_environment(const std::vector<std::string>& entries);  // each zero-ended, then an empty one
    uint16_t environment_segment = 0x1E90;
    std::vector<const char*> program_texts;  // what program_pointer was given, by the offset it answered
    // The zero-ended text at a far pointer into the environment or the program's own texts.
    std::string text_at(dos::FarPtr pointer);
    uint16_t code_segment = 0x1F2E;
    uint16_t image_paragraphs = 0x0230;
    uint16_t resident_paragraphs = 0x01E8;  // the image less its transient buffers
    Memory memory;

    // Handles 0 and 1, and what reached standard output.
    Device stdin_device = Device::console, stdout_device = Device::console;
    std::vector<Output> output;
    std::string output_bytes() const;
    std::string output_of(Writer writer) const;
    void write_output(Writer writer, const char* bytes, size_t count);  // the console or the redirection
    Keyboard keys;

    Video video;

    // The command interpreter.
    std::vector<ExecRecord> execs;
    uint16_t interpreter_paragraphs = 0x0400;  // the least free memory it starts in
    // Carries out the command text in place of the stand-in; it may call run_interpreter_command.
    std::function<void(Machine&, const std::string&)> interpreter;

    // Critical errors: while the program's own int 24h handler is in place it records the error for
    // take_critical_error and answers as the program's handler does (Fail, Ignore, or leaving the
    // service); any other handler answers Fail, each time kept here.
    uint16_t critical_error = dos::no_critical_error;
    uint16_t critical_extended = 0;  // what the program's handler read with 59h (DOS 3+) or 30h
    std::vector<uint16_t> critical_errors_elsewhere;
    Kernel kernel = Kernel::fails_the_call;
    unsigned retries_before_success = 3;  // critical errors a retrying kernel raises for one call
    unsigned critical_answers = 0;        // times the program's handler answered into the kernel

    // A kernel that offers an answer unwinds its own state only when the handler returns into it. A
    // service left part-way although the kernel offered Fail or Ignore keeps the kernel's
    // critical-error flag set at the next call, a write-protected disk's deletion in the
    // buffers (files.buffers_dirty()) until a disk reset completes, and an open's file-table entry.
    bool critical_flag = false;
    unsigned file_table_entries_kept = 0;
    bool service_left = false;  // the last critical error's service was left so, its kernel state kept

    Faults faults;
    // Called as each service is entered, before a planned fault answers it: a look at the machine
    // while the program runs, between the commands.
    std::function<void(const Machine&, const char* service)> before_each_service;
    std::vector<std::string> violations;  // services used in a way DOS or the BIOS does not allow
    std::optional<uint8_t> exit_status;
    size_t handles_open_at_end = 0;

    // The fake far pointer of the program's own handler for an interrupt.
    dos::FarPtr own_handler(uint8_t number) const { return uint32_t{code_segment} << 16 | (0x0200u + number); }
};

// The machine the services act on while a test runs the program.
Machine& current();

// Makes a machine the current one for its lifetime.
class Bind {
public:
    explicit Bind(Machine& m);
    ~Bind();
    Bind(const Bind&) = delete;
    Bind& operator=(const Bind&) = delete;

private:
    Machine* previous_;
};

// The stand-in interpreter: DIR with /b, COPY, and ">" redirection into a file.
void run_interpreter_command(Machine& m, const std::string& command);

}  // namespace sim
