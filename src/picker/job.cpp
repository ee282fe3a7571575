// The job road.
#include "picker/job.h"

#include "picker/listing.h"
#include "picker/random.h"
#include "system/command_line.h"
#include "system/console.h"
#include "system/sections.h"

namespace job {
namespace {

// The listing command's redirection names the listing file in its own bytes (one literal is
// smaller than two appends); the compiler holds the two names together.
BEFORE_FIRST_COMMAND_TEXT constexpr char listing_command[] = "DIR ";
BEFORE_FIRST_COMMAND_TEXT constexpr char listing_redirection[] = "\\*.* /b>random";

constexpr bool ends_with_listing_name(const char* text, uint16_t length) {
    uint16_t name_length = sizeof listing::name - 1;
    for (uint16_t i = 0; i < name_length; ++i)
        if (text[length - name_length + i] != listing::name[i]) return false;
    return text[length - name_length - 1] == '>';
}
static_assert(ends_with_listing_name(listing_redirection, sizeof listing_redirection - 1),
              "the listing command writes the listing file");

// The line just read; the counting pass does not look at it, the picking pass keeps the last. It
// is done with before each command line runs.
TRANSIENT Line line;

void append_text(const char* text) {
    uint16_t length = 0;
    while (text[length]) ++length;
    command_line::append({text, length});
}

// Lines in the listing, plus one.
uint32_t count_lines() {
    listing::open(listing::Handle::counting, listing::name);
    uint32_t count = 1 + listing::count_lines();
    listing::close(listing::Handle::counting);
    return count;
}

// A line longer than the bytes held cannot fit a command text either: its join fails on its
// length before a byte is copied.
static_assert(sizeof Line::bytes >= command_line::capacity, "a line's bytes hold every line a command can take");

}  // namespace

uint32_t pick_line(uint32_t count) {
    if (count <= 1) return 0;
    uint32_t drawn;
    do drawn = random_generator::draw(count, random_generator::next());
    while (drawn == count);  // one past the last name: draw again
    return drawn;
}

BEFORE_FIRST_COMMAND void prepare(Span source) {
    command_line::begin();
    append_text(listing_command);
    command_line::append(source);
    append_text(listing_redirection);
}

bool run(const Span& source, const Span& output) {
    command_line::run();

    uint32_t picked = pick_line(count_lines());

    line.length = 0;
    listing::open(listing::Handle::picking, listing::name);
    listing::read_lines(picked, line);
    if (line.empty()) return false;

    command_line::begin();
    append_text("copy ");
    command_line::append(source);
    append_text("\\");
    command_line::append({line.bytes, line.length});
    append_text(" ");
    command_line::append(output);
    command_line::run();

    console::print_line("", 0);
    console::set_colour(console::light_green);
    WritableSpan confirmation = command_line::last_text();
    confirmation.bytes[0] = 'C';  // the copy command with a capital C
    console::print_line(confirmation.bytes, confirmation.length);
    return true;
}

}  // namespace job
