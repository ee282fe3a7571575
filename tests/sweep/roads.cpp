// The roads: no arguments (also with a listing left that cannot be deleted), usage, missing output
// name, and the job on a directory of screens, on an empty directory, on DOS 2.10 (which has no
// extended error) and with standard output redirected to a file.
#include "sweep/roads.h"

namespace sweep {

sim::Kernel kernel = sim::Kernel::fails_the_call;

const std::vector<Road>& roads() {
    static const std::vector<Road> all = {
        {"no-arguments", RoadKind::no_arguments, "", StaleListing::none, 0x0616},
        {"read-only-listing", RoadKind::no_arguments, "", StaleListing::read_only, 0x0616},
        {"usage", RoadKind::usage, "?", StaleListing::ordinary, 0x0616},
        {"missing-output-name", RoadKind::missing_output_name, "ABC", StaleListing::ordinary, 0x0616},
        {"job", RoadKind::job, "C:\\ANSI C:\\OUT.ANS", StaleListing::none, 0x0616},
        {"job-empty-listing", RoadKind::job, "C:\\EMPTY C:\\OUT.ANS", StaleListing::none, 0x0616},
        {"job-dos-2", RoadKind::job, "C:\\ANSI C:\\OUT.ANS", StaleListing::none, 0x020A},
        {"job-redirected", RoadKind::job, "C:\\ANSI C:\\OUT.ANS", StaleListing::none, 0x0616, true},
    };
    return all;
}

const Road* find_road(const std::string& name) {
    for (const Road& r : roads())
        if (r.name == name) return &r;
    return nullptr;
}

void set_up(sim::Machine& m, const Road& road) {
    m.dos_version = road.dos_version;
    m.files.add_directory("C:\\ANSI");
    for (const char* name : {"TITLE.ANS", "LOGON.ANS", "NEWS.ANS", "BYE.ANS"})
        m.files.add_file(std::string("C:\\ANSI\\") + name, std::string("\x1B[2J") + name + "\r\n");
    m.files.add_directory("C:\\EMPTY");
    m.files.add_directory("C:\\WORK");
    m.files.set_current_directory("C:\\WORK");
    if (road.stale_listing == StaleListing::ordinary) m.files.add_file(listing_path, "OLD.ANS\r\n");
    if (road.stale_listing == StaleListing::read_only)
        m.files.add_file(listing_path, "OLD.ANS\r\n", sim::attribute::read_only | sim::attribute::archive);
    m.set_tail(road.tail);
    if (road.redirected) m.stdout_device = sim::Device::file;
    m.kernel = kernel;
    m.break_checking = user_break_checking;
    m.video.put_text(0, 0, prompt_line);
    m.video.cursors[0] = {first_row, 0};
    m.video.cursor_shape = start_shape;
    m.keys.presses.push_back({'y'});
    m.faults.limit = 20000;  // a run that goes on past this is looping
}

}  // namespace sweep
