// Running a case and comparing the end with the expected one: status, reports, the program's own
// lines, the disks, handles, and what the program must put back.
#include "sweep/case_check.h"

#include <cstdio>

#include "common/program_texts.h"
#include "common/report_form.h"
#include "sim/run.h"

namespace sweep {
namespace {

using report_form::is_hex4;
using texts::banner, texts::usage, texts::key_prompt;
constexpr uint16_t normal_shape = 0x0707;  // the underline shown while a command runs

void plan(sim::Machine& m, const CleanRun& run, const Case& c) {
    if (!c.target) return;
    if (c.mode == Mode::once) return m.faults.fail_call(c.target, c.kind->fault);
    for (const std::string& service : c.kind->reaches) {
        uint32_t before = 0;  // calls of the service ahead of the failing one: the same as in the clean run
        for (const FailableCall& call : run.calls)
            if (call.service == service && call.number < c.target) ++before;
        m.faults.fail_service_from(service, before + 1, c.kind->fault);
    }
}

struct Line {
    std::string text;
    bool interpreter;  // written by the command, not by the program
};

std::vector<Line> program_lines(const CleanRun& run, const Expected& e) {
    std::vector<Line> lines = {{"", false}, {banner, false}, {"", false}};
    switch (run.road->kind) {
    case RoadKind::usage: lines.insert(lines.end(), {{"", false}, {usage, false}, {"", false}}); break;
    case RoadKind::missing_output_name: lines.push_back({texts::no_output_name, false}); break;
    case RoadKind::job:
        if (e.copied)
            for (const std::string& row : run.copy_output) lines.push_back({row, true});
        if (e.confirmed) lines.insert(lines.end(), {{"", false}, {run.confirmation, false}});
        break;
    case RoadKind::no_arguments: break;
    }
    return lines;
}

std::string hex4(uint16_t v) {
    char s[8];
    std::snprintf(s, sizeof s, "%04X", v);
    return s;
}

std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char ch : s) {
        if (ch == '\r') out += "\\r";
        else if (ch == '\n') out += "\\n";
        else if (ch < 32 || ch > 126) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", ch);
            out += b;
        } else out += static_cast<char>(ch);
    }
    return "\"" + out + "\"";
}

// The bytes written through 06h: nothing, the bare text, a short report or one full report.
bool report_matches(const std::string& got, End end, const std::string& text, uint16_t segment, bool prompt) {
    switch (end) {
    case End::ordinary: return got.empty();
    case End::bare_text: return got == text;
    case End::short_report: return got == "\r\n" + text + "\r\n";
    case End::full_report: {
        std::string head = "\r\n" + text + texts::report_place + hex4(segment) + ":", tail = "\r\n" + (prompt ? key_prompt : "");
        return got.size() == head.size() + 4 + tail.size() && got.compare(0, head.size(), head) == 0 &&
               is_hex4(got, head.size()) && got.compare(head.size() + 4, tail.size(), tail) == 0;
    }
    }
    return false;
}

class Checker {
public:
    Checker(const CleanRun& run, const Case& c, const Expected& e, const sim::Machine& m, const sim::RunResult& r)
        : run_(run), c_(c), e_(e), m_(m), r_(r) {}

    std::vector<std::string> problems;

    void all() {
        if (!e_.model_problem.empty()) problems.push_back("the calls left the rules' order: " + e_.model_problem);
        if (r_.stopped) return problems.push_back("the run never ended: " + r_.why_stopped);
        status();
        report();
        program_output();
        files();
        if (m_.handles_open_at_end) problems.push_back(std::to_string(m_.handles_open_at_end) + " handle(s) left open at the end");
        put_back();
        for (const std::string& v : m_.violations) problems.push_back("a service misused: " + v);
        critical_errors();
    }

private:
    const CleanRun& run_;
    const Case& c_;
    const Expected& e_;
    const sim::Machine& m_;
    const sim::RunResult& r_;

    bool prompt() const { return e_.end == End::full_report && e_.stdin_console && e_.stdout_console; }

    void status() {
        if (r_.status == e_.status) return;
        problems.push_back("exit status " + std::to_string(r_.status) + ", expected " + std::to_string(e_.status) +
                           " after " + describe(e_.end) + (e_.texts.empty() ? "" : " \"" + e_.texts[0] + "\""));
    }

    void report() {
        std::string got = m_.output_of(sim::Writer::direct_06h);
        std::vector<std::string> texts = e_.texts.empty() ? std::vector<std::string>{""} : e_.texts;
        if (m_.keys.waits != (prompt() ? 1u : 0u)) problems.push_back("waited for " + std::to_string(m_.keys.waits) + " key(s)");
        for (const std::string& text : texts)
            if (report_matches(got, e_.end, text, m_.code_segment, prompt())) return;
        problems.push_back("expected " + describe(e_.end) + (e_.texts.empty() ? "" : " \"" + e_.texts[0] + "\"") +
                           (prompt() ? " and the key prompt" : "") + ", got " + printable(got));
    }

    void program_output() {
        std::string plain = m_.output_of(sim::Writer::write_40h);
        if (e_.end == End::bare_text) {
            if (!plain.empty() || m_.faults.count("put_cell")) problems.push_back("the program printed before it was set up");
            return;
        }
        std::vector<Line> lines = program_lines(run_, e_);
        if (!e_.stdout_console) {
            std::string want;
            for (const Line& l : lines)
                if (!l.interpreter) want += l.text + "\r\n";
            if (plain != want) problems.push_back("redirected output " + printable(plain) + ", expected " + printable(want));
            return;
        }
        if (!plain.empty()) problems.push_back("plain output on the console: " + printable(plain));
        if (m_.video.row_text(0) != prompt_line) problems.push_back("the row above the program's output was changed");
        lines.push_back({"", false});  // nothing after the last line
        for (size_t i = 0; i < lines.size(); ++i) {
            uint8_t row = static_cast<uint8_t>(first_row + i);
            if (m_.video.row_text(row) != lines[i].text)
                problems.push_back("row " + std::to_string(row) + " shows " + printable(m_.video.row_text(row)) +
                                   ", expected " + printable(lines[i].text));
        }
    }

    void files() {
        Snapshot want = run_.before;
        want.erase(listing_path);
        if (e_.random == ListingFile::as_before && run_.before.count(listing_path)) want[listing_path] = run_.before.at(listing_path);
        if (e_.random == ListingFile::listing && run_.listing) want[listing_path] = *run_.listing;
        if (e_.copied && run_.copied) want[output_path] = *run_.copied;
        for (const std::string& d : differences(want, snapshot(m_.files))) problems.push_back("on the disk, " + d);
    }

    void put_back() {
        sim::Machine fresh;
        bool restores = e_.end == End::ordinary || e_.end == End::full_report;
        if (restores && m_.break_checking != user_break_checking) problems.push_back("Ctrl-Break checking not put back");
        if (e_.end == End::short_report && m_.break_checking) problems.push_back("Ctrl-Break checking put back after the short report");
        for (uint8_t v : {0x00, 0x04, 0x24})
            if (m_.vectors.at(v) != fresh.vectors.at(v)) problems.push_back("vector " + hex4(v).substr(2) + "h not put back");
        dos::FarPtr own23 = fresh.own_handler(0x23), break_vector = m_.vectors.at(0x23);
        if (e_.end != End::bare_text && break_vector != own23) problems.push_back("the break action is not the program's at the end");
        if (e_.end == End::bare_text && break_vector != own23 && break_vector != fresh.vectors.at(0x23))
            problems.push_back("vector 23h is neither the system's nor the program's");
        cursor();
    }

    void cursor() {
        uint16_t shape = m_.video.cursor_shape;
        const sim::Video::Position& at = m_.video.cursors[0];
        if (e_.end == End::bare_text || !e_.stdout_console) {
            // Redirected, only a command changes the cursor; every end but the short report's puts it back.
            uint16_t want = e_.end == End::short_report && e_.hand_overs ? normal_shape : start_shape;
            if (shape != want) problems.push_back("cursor shape " + hex4(shape) + ", expected " + hex4(want));
            return;
        }
        if (e_.end == End::short_report) {
            if (!(shape & 0x2000)) problems.push_back("the cursor shows after the short report (shape " + hex4(shape) + ")");
            return;
        }
        size_t row = first_row + program_lines(run_, e_).size() + (e_.end == End::full_report ? 2 : 0) + (prompt() ? 2 : 0);
        if (shape != start_shape) problems.push_back("cursor shape " + hex4(shape) + " not put back to " + hex4(start_shape));
        if (at.row != row || at.column != 0)
            problems.push_back("cursor at row " + std::to_string(at.row) + " column " + std::to_string(at.column) +
                               ", expected row " + std::to_string(row) + " column 0");
    }

    // Critical errors met before the end: the program's handler met each one but those of the
    // interpreter's run, each write-protected disk had its buffers reset, none was left untaken.
    void critical_errors() {
        if (!c_.kind || !c_.kind->critical()) return;
        unsigned own = 0, during_commands = 0;
        for (const sim::Call& call : m_.faults.log) {
            std::string service = call.service;
            if (service == "direct_console_out") break;  // a report: the program is ending
            if (!call.faulted || service == "disk_reset") continue;
            ++(service == "exec" ? during_commands : own);
        }
        size_t elsewhere = during_commands * (kernel == sim::Kernel::retries_then_succeeds ? m_.retries_before_success : 1);
        if (m_.critical_errors_elsewhere.size() != elsewhere)
            problems.push_back(std::to_string(m_.critical_errors_elsewhere.size()) + " critical error(s) met the system's handler, expected " +
                               std::to_string(elsewhere) + " (those of the interpreter's start)");
        unsigned resets = c_.kind->fault.code == 0x00 ? own : 0;
        if (m_.disk_resets != resets)
            problems.push_back(std::to_string(m_.disk_resets) + " disk reset(s), expected " + std::to_string(resets));
        if (e_.end == End::ordinary && m_.critical_error != dos::no_critical_error)
            problems.push_back("a critical error met by the program's handler was never taken (code " +
                               hex4(m_.critical_error) + ")");
    }
};

}  // namespace

std::vector<std::string> check_case(const CleanRun& run, const Case& c) {
    Expected e = expected_end(run, c.target, c.kind, c.mode);
    sim::Machine m;
    set_up(m, *run.road);
    plan(m, run, c);
    sim::RunResult r = sim::run_program(m);
    Checker checker(run, c, e, m, r);
    checker.all();
    return checker.problems;
}

}  // namespace sweep
