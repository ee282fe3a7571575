// The command tail rules.
#include "fuzz/tail_rules.h"

namespace fuzz {

TailReading read_tail(const uint8_t (&psp)[127]) {
    TailReading t;
    size_t at = 0;
    while (at < 127 && psp[at] == ' ') ++at;
    for (; at < 127 && psp[at] != '\r' && psp[at] != 0 && t.tail.size() < 126; ++at)
        t.tail += static_cast<char>(psp[at] >= 'a' && psp[at] <= 'z' ? psp[at] - 32 : psp[at]);
    size_t blank = t.tail.find(' ');
    if (t.tail.empty())
        t.road = Road::no_arguments;
    else if (t.tail == "?" || t.tail == "/?")
        t.road = Road::usage;
    else if (blank == std::string::npos)
        t.road = Road::missing_output_name;
    else {
        t.road = Road::job;
        t.source = t.tail.substr(0, blank);
        t.output = t.tail.substr(blank + 1);
    }
    return t;
}

}  // namespace fuzz
