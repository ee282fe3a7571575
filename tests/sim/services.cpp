// The services of the seam, carried out on the current simulated machine: each call counted and
// logged, and answered by an injected fault when one is planned for it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sim/machine.h"
#include "sim/parse_name.h"
#include "sim/run.h"
#include "sim/transient.h"
#include "system/services.h"

namespace {

using sim::Fault;
using sim::Machine;

std::string hex(uint32_t value, int digits = 4) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

using sim::CanFail;

std::optional<Fault> enter(const char* service, std::string arguments = {}, CanFail can_fail = CanFail::no) {
    Machine& m = sim::current();
    if (m.before_each_service) m.before_each_service(m, service);
    return m.faults.enter(service, std::move(arguments), can_fail);
}

// An int 21h service: as the strictest kernels do, a call that succeeds leaves no extended error
// from an earlier one, so 59h must be asked right after the call it explains. A call made while a
// service left part-way keeps the kernel's critical-error flag set is one the kernel is not fit for.
std::optional<Fault> enter_dos(const char* service, std::string arguments = {}, CanFail can_fail = CanFail::no) {
    Machine& m = sim::current();
    m.extended_error = 0;
    if (m.critical_flag) {
        m.violations.push_back(std::string(service) + " called while the kernel's critical-error flag is still set");
        m.critical_flag = false;  // told once
    }
    return enter(service, std::move(arguments), can_fail);
}

// What the program's own int 24h handler (handlers.S) does with the flags in AH: Fail where the
// kernel allows it, else Ignore; where it allows neither (a genuine DOS 2), the service is left.
enum class Answer { fail, ignore, leave };

Answer own_handler_answer(uint8_t flags) {
    if (flags & 0x08) return Answer::fail;
    return flags & 0x20 ? Answer::ignore : Answer::leave;
}

// What DOS answers a service that a planned fault reaches: its error, or for a critical error what
// the kernel makes of the answer of the int 24h handler in place. Nothing when the service goes on
// as if it had not failed.
std::optional<dos::Result> answer_to(const std::optional<Fault>& fault) {
    Machine& m = sim::current();
    m.service_left = false;
    if (!fault) return std::nullopt;
    const Fault& f = *fault;
    if (f.kind == Fault::Kind::dos_error) {
        m.extended_error = f.extended ? f.extended : f.code;
        return dos::Result{true, f.code};
    }
    // A genuine DOS 2 offers no answer in AH; a kernel told to report DOS 2 may.
    bool genuine_dos_2 = m.dos_version < 0x0300 && !m.answers_offered_on_dos_2;
    uint8_t flags = genuine_dos_2 ? static_cast<uint8_t>(f.flags & ~0x38) : f.flags;
    uint16_t critical = static_cast<uint16_t>(flags << 8 | (f.code & 0xFF));
    m.extended_error = f.extended ? f.extended : static_cast<uint16_t>(0x13 + (f.code & 0xFF));
    bool own = m.vectors[0x24] == m.own_handler(0x24);
    if (own) {
        // The program's handler records the error and reads 59h (DOS 3 and later) or, leaving on
        // DOS 2, 30h, whose AX it then keeps.
        m.critical_error = critical;
        m.critical_extended = m.dos_version >= 0x0300 ? m.extended_error
                                                      : static_cast<uint16_t>(m.dos_version << 8 | m.dos_version >> 8);
        if (own_handler_answer(flags) == Answer::leave) {
            if (flags & 0x28) {  // the kernel could have unwound itself
                m.service_left = true;
                m.critical_flag = true;
                if (m.faults.log.back().service == std::string("open_read")) ++m.file_table_entries_kept;
            }
            return dos::Result{true, 0x53};
        }
        ++m.critical_answers;
        if (own_handler_answer(flags) == Answer::ignore) {
            m.extended_error = 0;
            return std::nullopt;  // the kernel goes on as if nothing had failed
        }
    } else {
        m.critical_errors_elsewhere.push_back(critical);
    }
    // Fail, and the kernel does what it does with that.
    if (m.kernel == sim::Kernel::fails_the_call) return dos::Result{true, 83};  // "fail on int 24h"
    for (unsigned i = 1; i < m.retries_before_success; ++i) {
        if (own) ++m.critical_answers;
        else m.critical_errors_elsewhere.push_back(critical);
    }
    m.extended_error = 0;
    return std::nullopt;
}

dos::Result error(uint16_t code) {
    sim::current().extended_error = code;
    return {true, code};
}

void violation(const std::string& what) { sim::current().violations.push_back(what); }

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

}  // namespace

namespace dos {

uint8_t tail_byte(uint8_t index) {
    enter("tail_byte", hex(index, 2));
    Machine& m = sim::current();
    if (0x81u + index >= m.psp.size()) {
        violation("tail_byte read past the program segment prefix");
        return 0;
    }
    return m.psp[0x81 + index];
}

ExecParameters& exec_parameters() {
    enter("exec_parameters");
    static_assert(sizeof(ExecParameters) == 0x100 - 0x5C, "the parameters fill the prefix from 5Ch");
    return *reinterpret_cast<ExecParameters*>(sim::current().psp.data() + 0x5C);
}

uint8_t environment_byte(uint16_t offset) {
    enter("environment_byte", hex(offset));
    Machine& m = sim::current();
    if (!m.has_environment) return 0;
    return offset < m.environment.size() ? m.environment[offset] : 0;
}

uint16_t code_segment() {
    enter("code_segment");
    return sim::current().code_segment;
}

uint16_t resident_paragraphs() {
    enter("resident_paragraphs");
    return sim::current().resident_paragraphs;
}

uint16_t image_paragraphs() {
    enter("image_paragraphs");
    return sim::current().image_paragraphs;
}

uint16_t version() {
    enter("version");
    return sim::current().dos_version;
}

Result device_info(uint16_t handle) {
    if (auto refused = answer_to(enter_dos("device_info", hex(handle), CanFail::with_error))) return *refused;
    Machine& m = sim::current();
    if (handle > 1) {
        if (!m.files.handles.count(handle)) return error(6);
        return {false, m.files.current_drive};
    }
    switch (handle == 0 ? m.stdin_device : m.stdout_device) {
    case sim::Device::console: return {false, 0x80D3};
    case sim::Device::console_input_only: return {false, 0x80D1};
    case sim::Device::console_output_only: return {false, 0x80D2};
    case sim::Device::file: return {false, m.files.current_drive};  // the drive in bits 0 to 5
    case sim::Device::nul: return {false, 0x8084};
    case sim::Device::printer: return {false, 0xA0C0};
    case sim::Device::closed: return error(6);
    }
    return error(6);
}

void write_stdout(const char* bytes, uint16_t count) {
    // A printer off-line behind a redirection meets a critical error; the write is then lost.
    if (answer_to(enter_dos("write_stdout", std::string(bytes, count), CanFail::critically))) return;
    Machine& m = sim::current();
    if (m.stdout_device != sim::Device::closed) m.write_output(sim::Writer::write_40h, bytes, count);
}

void direct_console_out(uint8_t c) {
    enter_dos("direct_console_out", std::string(1, static_cast<char>(c)));
    Machine& m = sim::current();
    if (c == 0xFF) violation("06h with DL=FFh reads a key instead of writing");
    if (m.stdout_device != sim::Device::closed) m.write_output(sim::Writer::direct_06h, reinterpret_cast<char*>(&c), 1);
}

uint8_t flush_and_read_key() {
    enter_dos("flush_and_read_key");
    Machine& m = sim::current();
    if (!sim::is_console(m.stdin_device)) violation("a key read from a standard input that is no console");
    m.keys.pending.clear();
    ++m.keys.waits;
    if (m.keys.presses.empty()) throw sim::Stopped("waits for a key that never comes");
    std::vector<uint8_t> press = m.keys.presses.front();
    m.keys.presses.pop_front();
    uint8_t first = press.front();
    m.keys.pending.insert(m.keys.pending.end(), press.begin() + 1, press.end());
    return first;
}

void flush_keys() {
    enter_dos("flush_keys");
    sim::current().keys.pending.clear();
}

Time time_of_day() {
    enter_dos("time_of_day");
    return sim::current().clock;
}

uint8_t current_drive() {
    enter_dos("current_drive");
    return sim::current().files.current_drive;
}

bool drive_present(uint8_t drive) {
    if (answer_to(enter_dos("drive_present", hex(drive, 2), CanFail::either))) return false;
    Machine& m = sim::current();
    uint8_t d = drive == 0 ? m.files.current_drive : static_cast<uint8_t>(drive - 1);
    return m.files.drives.count(d) != 0;
}

Result current_directory(uint8_t drive, char* into64) {
    if (auto refused = answer_to(enter_dos("current_directory", hex(drive, 2), CanFail::either))) return *refused;
    Machine& m = sim::current();
    uint8_t d = drive == 0 ? m.files.current_drive : static_cast<uint8_t>(drive - 1);
    if (!m.files.drives.count(d)) return error(15);
    std::string dir = m.files.current_directories[d];
    if (dir.size() > 63) violation("a current directory longer than 63 bytes");
    size_t n = dir.size() < 63 ? dir.size() : 63;
    std::memcpy(into64, dir.data(), n);
    into64[n] = 0;
    return {false, 0x0100};
}

Result open_read(const char* path) {
    if (auto refused = answer_to(enter_dos("open_read", path, CanFail::either))) return *refused;
    Machine& m = sim::current();
    std::optional<std::string> full = m.files.resolve(path);
    if (!full || !sim::FileSystem::well_formed(path) || has_wildcard(*full)) return error(3);
    if (!m.files.is_directory(sim::FileSystem::parent_of(*full))) return error(3);
    const sim::Entry* e = m.files.find(*full);
    if (!e) return error(2);
    if (!e->bytes) return error(5);  // a directory or a volume label
    std::optional<uint16_t> h = m.files.open(*full);
    if (!h) return error(4);
    return {false, *h};
}

Result read(uint16_t handle, uint8_t* into, uint16_t count) {
    if (auto refused = answer_to(enter_dos("read", hex(handle) + " " + std::to_string(count), CanFail::either))) return *refused;
    Machine& m = sim::current();
    auto it = m.files.handles.find(handle);
    if (it == m.files.handles.end()) return error(6);
    sim::OpenFile& f = it->second;
    size_t left = f.position < f.bytes->size() ? f.bytes->size() - f.position : 0;
    uint16_t n = static_cast<uint16_t>(left < count ? left : count);
    std::memcpy(into, f.bytes->data() + f.position, n);
    f.position += n;
    return {false, n};
}

Result close(uint16_t handle) {
    Machine& m = sim::current();
    if (auto refused = answer_to(enter_dos("close", hex(handle), CanFail::either))) {
        m.files.handles.erase(handle);  // DOS releases a handle it failed to flush
        return *refused;
    }
    if (!m.files.handles.erase(handle)) return error(6);
    return {false, 0};
}

Result find_first(const char* path, uint16_t attributes, FindData* into) {
    if (auto refused = answer_to(enter_dos("find_first", std::string(path) + " " + hex(attributes), CanFail::either))) return *refused;
    Machine& m = sim::current();
    std::optional<std::string> full = m.files.resolve(path);
    if (!full || !sim::FileSystem::well_formed(path)) return error(3);
    std::string directory = sim::FileSystem::parent_of(*full), pattern = sim::FileSystem::name_of(*full);
    if (!m.files.is_directory(directory)) return error(3);
    for (const std::string& child : m.files.children(directory)) {
        const sim::Entry& e = *m.files.find(child);
        std::string name = sim::FileSystem::name_of(child);
        uint8_t a[16], b[16];
        sim::parse_file_name(pattern.c_str(), 0, a);
        sim::parse_file_name(name.c_str(), 0, b);
        bool match = true;
        for (int i = 1; i < 12; ++i) match = match && (a[i] == '?' || a[i] == b[i]);
        // Read-only and archived files always match; hidden, system and directories only when asked.
        uint8_t special = e.attribute & (sim::attribute::hidden | sim::attribute::system | sim::attribute::directory |
                                         sim::attribute::volume);
        if (!match || (special & ~attributes)) continue;
        std::memset(into, 0, sizeof *into);
        into->attribute = e.attribute;
        uint32_t size = e.bytes ? static_cast<uint32_t>(e.bytes->size()) : 0;
        std::memcpy(into->rest + 4, &size, 4);
        std::memcpy(into->rest + 8, name.c_str(), name.size() < 12 ? name.size() : 12);
        return {false, 0};
    }
    return error(18);
}

Result remove(const char* path) {
    auto fault = enter_dos("remove", path, CanFail::either);
    Machine& m = sim::current();
    // A write-protected disk: the deletion is made in the kernel's buffers before their write fails.
    bool critical = fault && fault->kind == Fault::Kind::critical_error;
    if (critical && (fault->code & 0xFF) == 0x00) {
        std::optional<std::string> full = m.files.resolve(path);
        const sim::Entry* e = full ? m.files.find(*full) : nullptr;
        if (e && e->bytes && !(e->attribute & 0x07)) m.files.buffer_removal(*full);
    }
    if (auto refused = answer_to(fault)) return *refused;
    if (critical) return {false, 0};  // a kernel that goes on reports success; the disk took nothing
    std::optional<std::string> full = m.files.resolve(path);
    if (!full || !sim::FileSystem::well_formed(path) || !m.files.is_directory(sim::FileSystem::parent_of(*full)))
        return error(3);
    const sim::Entry* e = m.files.find(*full);
    if (!e || (e->attribute & (sim::attribute::hidden | sim::attribute::system | sim::attribute::volume)))
        return error(2);
    if (e->attribute & (sim::attribute::read_only | sim::attribute::directory)) return error(5);
    m.files.remove(*full);
    return {false, 0};
}

uint16_t extended_error() {
    enter("extended_error");
    Machine& m = sim::current();
    if (m.dos_version < 0x0300) {
        violation("59h called on DOS 2, which does not have it");
        return 0x5900;
    }
    return m.extended_error;
}

ResizeResult resize(uint16_t paragraphs) {
    auto fault = enter_dos("resize", hex(paragraphs), CanFail::with_error);
    Machine& m = sim::current();
    uint32_t room = uint32_t{m.memory.block} + m.memory.free_after;
    if (fault) {
        m.extended_error = fault->code;
        uint16_t largest = fault->code == 8 ? (fault->largest ? fault->largest : static_cast<uint16_t>(room)) : 0;
        return {true, fault->code, largest};
    }
    if (m.memory.arena_damaged) {
        m.extended_error = 7;
        return {true, 7, 0};
    }
    if (paragraphs > room) {
        m.extended_error = 8;
        return {true, 8, static_cast<uint16_t>(room)};
    }
    m.memory.block = paragraphs;
    m.memory.free_after = static_cast<uint16_t>(room - paragraphs);
    sim::set_transient_reachable(m.memory.block >= m.image_paragraphs);
    if (m.memory.block < m.image_paragraphs) sim::set_before_first_command_reachable(false);
    return {false, 0, paragraphs};
}

const char* parse_name(const char* text, uint8_t option, Fcb* into) {
    enter_dos("parse_name", hex(option, 2));
    return sim::parse_file_name(text, option, into->bytes);
}

FarPtr environment_pointer(uint16_t offset) {
    enter("environment_pointer", hex(offset));
    return uint32_t{sim::current().environment_segment} << 16 | offset;
}

FarPtr program_pointer(const char* text) {
    enter("program_pointer");
    Machine& m = sim::current();
    m.program_texts.push_back(text);
    return uint32_t{m.code_segment} << 16 | static_cast<uint16_t>(m.program_texts.size() - 1);
}

Result exec(FarPtr far_path, const ExecParameters& parameters) {
    Machine& m = sim::current();
    const uint8_t* tail = parameters.tail;
    std::string text_of_path = m.text_at(far_path);
    const char* path = text_of_path.c_str();
    auto fault = enter_dos("exec", path, CanFail::either);
    sim::ExecRecord r;
    r.call_number = m.faults.calls();
    r.path = path;
    r.tail.assign(tail, tail + tail[0] + 2);
    // DOS copies 128 bytes of tail into the child's prefix: the count, 126 bytes at most and the CR.
    if (tail[0] > 126) violation("an exec tail whose CR falls outside the 128 bytes DOS hands the child");
    else if (tail[tail[0] + 1] != '\r') violation("an exec tail without its CR after the count");
    std::memcpy(r.fcb1.data(), parameters.fcbs[0].bytes, 16);
    std::memcpy(r.fcb2.data(), parameters.fcbs[1].bytes, 16);
    r.free_paragraphs = m.memory.free_after;
    r.block_paragraphs = m.memory.block;
    r.handles_open = m.files.handles.size();
    r.break_checking = m.break_checking;
    r.vectors = m.vectors;
    r.cursor_shape = m.video.cursor_shape;
    r.cursor = m.video.cursor();
    std::string text(reinterpret_cast<const char*>(tail + 1), tail[0]);
    if (text.size() >= 3 && text[0] == '/' && (text[1] | 0x20) == 'c' && text[2] == ' ')
        r.command = text.substr(3);
    else
        violation("the interpreter was not given /C and a blank");

    auto finish = [&m, &r](dos::Result result) {
        r.result = result;
        m.execs.push_back(r);
        return result;
    };
    if (auto refused = answer_to(fault)) return finish(*refused);
    std::optional<std::string> full = m.files.resolve(path);
    if (!*path || !full) return finish(error(2));
    if (!sim::FileSystem::well_formed(path) || !m.files.is_directory(sim::FileSystem::parent_of(*full))) return finish(error(3));
    const sim::Entry* program = m.files.find(*full);
    if (!program) return finish(error(2));
    if (!program->bytes) return finish(error(5));
    if (m.memory.free_after < m.interpreter_paragraphs) return finish(error(8));

    m.execs.push_back(r);
    size_t record = m.execs.size() - 1;
    // The transient buffers were given back to DOS: the interpreter may have used that memory.
    sim::spoil_transient();
    if (m.interpreter)
        m.interpreter(m, r.command);
    else
        sim::run_interpreter_command(m, r.command);
    m.execs[record].result = {false, 0};
    return {false, 0};
}

bool break_checking() {
    enter_dos("break_checking");
    return sim::current().break_checking;
}

void set_break_checking(bool on) {
    enter_dos("set_break_checking", on ? "on" : "off");
    sim::current().break_checking = on;
}

FarPtr vector(uint8_t number) {
    enter_dos("vector", hex(number, 2));
    return sim::current().vectors[number];
}

void set_vector(uint8_t number, FarPtr handler) {
    enter_dos("set_vector", hex(number, 2) + " " + hex(handler, 8));
    sim::current().vectors[number] = handler;
}

FarPtr own_handler(uint8_t number) {
    enter("own_handler", hex(number, 2));
    Machine& m = sim::current();
    if (number != 0x00 && number != 0x04 && number != 0x23 && number != 0x24)
        violation("no handler of the program's own for interrupt " + hex(number, 2));
    return m.own_handler(number);
}

void disk_reset() {
    auto fault = enter_dos("disk_reset", {}, CanFail::critically);  // a critical error can be met while buffers are written
    Machine& m = sim::current();
    ++m.disk_resets;
    // Buffers that a write-protected disk refused meet the protection again.
    if (!fault && m.files.buffers_dirty()) fault = Fault::critical(0x00);
    answer_to(fault);
    if (!m.service_left) m.files.discard_buffers();  // completed: what could not be written is dropped
}

void end_program(uint8_t status) {
    enter_dos("end_program", std::to_string(status));
    Machine& m = sim::current();
    m.exit_status = status;
    m.handles_open_at_end = m.files.handles.size();
    // What the kernel was left with stays after the program: the next program's disk reset meets
    // the buffers, and the file table stays short.
    if (m.files.buffers_dirty()) violation("the program ended with a refused write still in the kernel's buffers");
    if (m.file_table_entries_kept)
        violation(std::to_string(m.file_table_entries_kept) + " file-table entries kept by opens left part-way");
    m.files.handles.clear();  // DOS closes what the program left open
    throw sim::ProgramEnded{status};
}

uint16_t take_critical_error() {
    enter("take_critical_error");
    Machine& m = sim::current();
    uint16_t taken = m.critical_error;
    m.critical_error = no_critical_error;
    return taken;
}

uint16_t critical_extended_error() {
    enter("critical_extended_error");
    return sim::current().critical_extended;
}

VideoState video_state() {
    enter("video_state");
    const sim::Video& v = sim::current().video;
    return {v.mode, v.columns, v.page};
}

uint8_t text_rows() {
    enter("text_rows");
    const sim::Video& v = sim::current().video;
    return v.answers_rows() ? v.rows : 0;
}

void set_video_mode(uint8_t mode) {
    enter("set_video_mode", hex(mode, 2));
    sim::current().video.set_mode(mode);
}

void load_font(uint8_t font) {
    enter("load_font", hex(font, 2));
    sim::current().video.load_font(font);
}

void select_scan_lines(uint8_t lines) {
    enter("select_scan_lines", hex(lines, 2));
    if (lines != lines_350 && lines != lines_400) violation("10h 12h BL=30h with AL neither 1 nor 2");
    sim::current().video.select_scan_lines(lines == lines_350 ? 350 : 400);
}

void teletype(uint8_t c, uint8_t page, uint8_t colour) {
    enter("teletype", std::string(1, static_cast<char>(c)) + " " + hex(page, 2) + " " + hex(colour, 2));
    sim::Video& v = sim::current().video;
    if (page != v.page) violation("teletype output to a page that is not displayed");
    v.teletyped.emplace_back(c, colour);
    v.teletype(c);
}

void set_page(uint8_t page) {
    enter("set_page", hex(page, 2));
    sim::Video& v = sim::current().video;
    if (page > 7) return violation("page " + std::to_string(page) + " does not exist");
    v.page = page;
}

Cursor cursor(uint8_t page) {
    enter("cursor", hex(page, 2));
    const sim::Video& v = sim::current().video;
    const sim::Video::Position& p = v.cursors[page & 7];
    return {v.cursor_shape, p.row, p.column};
}

void set_cursor_shape(uint16_t shape) {
    enter("set_cursor_shape", hex(shape));
    sim::current().video.cursor_shape = shape;
}

void set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
    enter("set_cursor_position", hex(page, 2) + " " + std::to_string(row) + " " + std::to_string(column));
    sim::current().video.cursors[page & 7] = {row, column};
}

void scroll_up(uint8_t attribute, uint8_t bottom_row, uint8_t right_column) {
    enter("scroll_up", hex(attribute, 2) + " " + std::to_string(bottom_row) + " " + std::to_string(right_column));
    sim::Video& v = sim::current().video;
    if (bottom_row >= v.rows || right_column >= v.columns) violation("a scroll window off the screen");
    v.scroll_up(attribute, 0, 0, bottom_row, right_column);
}

uint8_t equipment_byte() {
    enter("equipment_byte");
    return sim::current().video.equipment;
}

void set_equipment_byte(uint8_t value) {
    enter("set_equipment_byte", hex(value, 2));
    sim::current().video.equipment = value;
}

uint16_t page_offset() {
    enter("page_offset");
    return sim::current().video.page_offset();
}

void put_cell(uint16_t segment, uint16_t offset, uint16_t cell) {
    enter("put_cell", hex(segment) + ":" + hex(offset) + " " + hex(cell));
    sim::Video& v = sim::current().video;
    if (!v.text_mode()) return violation("a text cell written in graphics mode " + hex(v.mode, 2));
    if (segment != v.segment()) return violation("a cell written at " + hex(segment) + " while text memory is at " + hex(v.segment()));
    if (offset & 1) return violation("a cell written at an odd offset");
    if (offset / 2 >= v.memory.size()) return violation("a cell written past text memory");
    v.memory[offset / 2] = cell;
}

}  // namespace dos
