// Reading, testing and splitting the command tail.
#include "picker/command_tail.h"

#include "system/sections.h"
#include "system/services.h"

namespace command_tail {

BEFORE_FIRST_COMMAND void read(TailText& tail) {
    uint8_t at = 0;
    while (at < 127 && dos::tail_byte(at) == ' ') ++at;
    tail.length = 0;
    for (; at < 127 && tail.length < 126; ++at) {
        uint8_t c = dos::tail_byte(at);
        if (c == '\r' || c == 0) break;
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
        tail.bytes[tail.length++] = static_cast<char>(c);
    }
}

BEFORE_FIRST_COMMAND bool split(const TailText& tail, Span& source, Span& output) {
    uint16_t blank = 0;
    while (blank < tail.length && tail.bytes[blank] != ' ') ++blank;
    if (blank == tail.length) return false;
    source = {tail.bytes, blank};
    output = {tail.bytes + blank + 1, static_cast<uint16_t>(tail.length - blank - 1)};
    return true;
}

BEFORE_FIRST_COMMAND bool is_usage_request(const TailText& tail) {
    return (tail.length == 1 && tail.bytes[0] == '?') ||
           (tail.length == 2 && tail.bytes[0] == '/' && tail.bytes[1] == '?');
}

}  // namespace command_tail
