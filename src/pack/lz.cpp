#include "pack/lz.h"

#include <algorithm>
#include <stdexcept>

namespace lz {
namespace {

// The instructions stub.S's decoder runs on each of its paths.
namespace run {
constexpr unsigned token = 3;                        // lodsb, a copy, the first shift
constexpr unsigned literals[3] = {2, 3, 4};          // none, one (movsb), two (movsw)
constexpr unsigned many_literals = 6;                // + the ext and a repeated movsb
constexpr unsigned nearest = 11, by_byte = 8, far = 13, last = 6;  // + nibbles
constexpr unsigned end = 7;
constexpr unsigned length = 4, copy = 4;             // + the length
constexpr unsigned longer = 2;                       // + the ext
constexpr unsigned call = 1;                         // of the ext or the nibble
constexpr unsigned ext[3] = {5, 9, 11};              // a nibble; 15 and a byte; 15, 255, a word
constexpr unsigned nibble_left_over = 7, nibble_fetched = 8;
}  // namespace run

enum Source : uint8_t { nearest, by_byte, far, last };

constexpr unsigned ext_limits[2] = {15, 15 + 255};

unsigned ext_kind(unsigned value) { return value < ext_limits[0] ? 0 : value < ext_limits[1] ? 1 : 2; }

// Bits of a value given as ext: a nibble, and a byte, and a word.
constexpr unsigned ext_bits_of_kind[3] = {4, 12, 28};

unsigned ext_bits(unsigned value) { return ext_bits_of_kind[ext_kind(value)]; }

Source source_for(unsigned offset) { return offset <= 32 ? nearest : offset <= 512 ? by_byte : far; }

// What each part of a stream costs the packer: its bits, and an estimate of the decoder's
// instructions for it (a nibble costs the mean of its two paths).
struct Cost {
    double bits = 0, instructions = 0;
    Cost operator+(Cost other) const { return {bits + other.bits, instructions + other.instructions}; }
};

constexpr double nibble_instructions = run::call + (run::nibble_left_over + run::nibble_fetched) / 2.0;

Cost ext_cost(unsigned value) {
    return {double(ext_bits(value)), run::call + run::ext[ext_kind(value)] + nibble_instructions};
}

Cost literals_cost(unsigned count) {
    Cost bytes{8.0 * count, 0};
    if (count < 3) return bytes + Cost{0, double(run::literals[count])};
    return bytes + ext_cost(count - 3) + Cost{0, double(run::many_literals + count)};
}

Cost source_cost(Source source) {
    switch (source) {
    case nearest: return {4, run::nearest + nibble_instructions};
    case by_byte: return {8, run::by_byte};
    case far: return {12, run::far + nibble_instructions};
    case last: return {0, run::last};
    }
    return {};
}

Cost length_cost(unsigned length) {
    Cost copy{0, double(run::length + run::copy + length)};
    if (length <= 8) return copy;
    return copy + ext_cost(length - 9) + Cost{0, double(run::longer)};
}

constexpr double token_bits = 8;

// A token, then its ext, literals, offset parts and length ext, nibbles packed two to a byte where
// the decoder reads them.
class Writer {
public:
    void byte(uint8_t value) { out_.push_back(value); }
    void word(unsigned value) {
        byte(uint8_t(value));
        byte(uint8_t(value >> 8));
    }
    void nibble(unsigned value) {
        if (left_over_) {
            out_[left_over_at_] |= uint8_t(value << 4);
            left_over_ = false;
        } else {
            left_over_at_ = out_.size();
            out_.push_back(uint8_t(value));
            left_over_ = true;
        }
    }
    void ext(unsigned value) {
        if (value < ext_limits[0]) return nibble(value);
        nibble(15);
        if (value < ext_limits[1]) return byte(uint8_t(value - 15));
        byte(255);
        word(value);
    }
    Bytes take() { return std::move(out_); }

private:
    Bytes out_;
    size_t left_over_at_ = 0;
    bool left_over_ = false;
};

// Reads a stream as the decoder does: notes for every byte written how far the write runs ahead
// of the reads, and counts the decoder's instructions.
class Decoder {
public:
    explicit Decoder(const Bytes& in) : in_(in) {}

    Bytes run() {
        unsigned minus_offset = 0;
        bool any_offset = false;
        for (;;) {
            unsigned token = byte();
            instructions_ += run::token;
            unsigned count = token >> 6;
            if (count < 3) {
                instructions_ += run::literals[count];
            } else {
                count = 3 + ext();
                instructions_ += run::many_literals + count;
            }
            literals(count);
            unsigned z = token & 1;
            switch (token >> 4 & 3) {
            case 0:  // minus (2n + Z + 1)
                minus_offset = 0xFF00 | (~(2 * nibble() + z) & 0xFF);
                instructions_ += run::nearest;
                break;
            case 1:
                minus_offset = (0xFE | z) << 8 | byte();
                instructions_ += run::by_byte;
                break;
            case 2:
                minus_offset = ((~(2 * nibble() + z) - 2) & 0xFF) << 8;
                minus_offset |= byte();
                instructions_ += run::far;
                break;
            case 3:
                if (!z) {
                    instructions_ += run::end;
                    return std::move(out_);
                }
                if (!any_offset) throw std::runtime_error("a match at the last offset before any");
                instructions_ += run::last;
                break;
            }
            any_offset = true;
            unsigned length = token >> 1 & 7;
            instructions_ += run::length;
            if (length == 0) {
                length = 8 + ext();
                instructions_ += run::longer;
            }
            copy(0x10000 - minus_offset, length + 1);
        }
    }
    size_t gap() const { return gap_; }
    size_t instructions() const { return instructions_; }

private:
    uint8_t byte() {
        if (read_ == in_.size()) throw std::runtime_error("stream ends early");
        return in_[read_++];
    }
    unsigned nibble() {
        instructions_ += run::call;
        if (left_over_) {
            left_over_ = false;
            instructions_ += run::nibble_left_over;
            return left_over_byte_ >> 4;
        }
        left_over_byte_ = byte();
        left_over_ = true;
        instructions_ += run::nibble_fetched;
        return left_over_byte_ & 15;
    }
    unsigned ext() {
        unsigned value = nibble();
        instructions_ += run::call;
        if (value == 15) {
            value += byte();
            if (value == 15 + 255) value = byte() | byte() << 8;
        }
        instructions_ += run::ext[ext_kind(value)];
        return value;
    }
    void literals(unsigned count) {
        for (unsigned n = count; n; --n) put(byte());
    }
    void copy(size_t offset, size_t length) {
        if (offset > out_.size()) throw std::runtime_error("match before the start");
        instructions_ += run::copy + length;
        for (size_t n = length; n; --n) put(out_[out_.size() - offset]);
    }
    void put(uint8_t value) {
        // Written at address out_.size(); the first byte not yet read lies at gap + read_.
        gap_ = std::max(gap_, out_.size() + 1 > read_ ? out_.size() + 1 - read_ : 0);
        out_.push_back(value);
    }

    const Bytes& in_;
    Bytes out_;
    size_t read_ = 0;
    size_t gap_ = 0;
    size_t instructions_ = 0;
    uint8_t left_over_byte_ = 0;
    bool left_over_ = false;
};

// How many offsets beyond those of the cheapest matches each position offers for a later match:
// as many as make a difference on the program's image, and no more, for the time it takes.
constexpr unsigned farther_offsets = 64;
// How many ways to a position the parse keeps: a bound on its time on data that repeats by chance
// at many offsets.
constexpr size_t kept = 256;

// The parse: for every position the cheapest ways found to reach it after a match, one for each
// last offset worth keeping, and after the literals of a sequence that has not had its match yet.
struct State {
    double cost;
    unsigned offset;       // the last offset, 0 before any
    unsigned from;         // where the part that led here began
    unsigned from_offset;  // the last offset there
    Source source;         // for a state after a match: where its offset came from
};

class Parse {
public:
    Parse(const Bytes& data, double weight)
        : data_(data), n_(data.size()), weight_(weight), after_match_(n_ + 1), after_literals_(n_ + 1) {}

    Bytes run() {
        after_match_[0].push_back({0, 0, 0, 0, last});
        std::vector<unsigned> length(std::min<size_t>(n_, max_offset) + 1, 0);
        for (size_t i = 0; i <= n_; ++i) {
            prune(after_match_[i]);
            for (const State& s : after_match_[i]) add_source(i, s);
            arrive_with_literals(i);
            if (i == n_) break;
            prune(after_literals_[i]);
            update_lengths(i, length);
            matches(i, length);
        }
        return write();
    }

private:
    struct Literals {  // a state after a match, from which literals begin
        unsigned at, offset;
        double start;  // its cost less what literal bytes up to position 0 would cost
        double cost;
    };

    double cost(Cost c) const { return c.bits + weight_ * c.instructions; }

    double per_byte() const { return cost(Cost{8, 1}); }

    // A state whose offset differs from the cheapest's pays off only through a match at the last
    // offset, which saves at most what the dearest offset costs over it.
    double worth() const { return cost(source_cost(far)) - cost(source_cost(last)) + 1; }

    // The cheapest first; of two alike, the nearer offset.
    static bool cheaper(const State& a, const State& b) {
        return a.cost < b.cost || (a.cost == b.cost && a.offset < b.offset);
    }

    void prune(std::vector<State>& states) const {
        if (states.empty()) return;
        std::sort(states.begin(), states.end(), cheaper);
        double least = states.front().cost;
        states.erase(std::find_if(states.begin(), states.end(),
                                  [&](const State& s) { return s.cost > least + worth(); }),
                     states.end());
        if (states.size() > kept) states.resize(kept);
    }

    // What literals cost beyond their bytes, at least and at most.
    double literals_spread() const { return cost(literals_cost(0xFFFF)) - per_byte() * 0xFFFF - cost(literals_cost(0)); }

    void add_source(size_t at, const State& s) {
        double start = s.cost - per_byte() * double(at);
        double best = start;
        for (const Literals& l : sources_) best = std::min(best, l.start);
        if (start > best + literals_spread() + worth()) return;
        sources_.push_back({unsigned(at), s.offset, start, s.cost});
        // Sources no cheaper run can come from: those begun too long ago, and those dominated.
        sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                      [&](const Literals& l) {
                                          return at - l.at > 0xFFFF ||
                                                 l.start > best + literals_spread() + worth();
                                      }),
                       sources_.end());
        if (sources_.size() > kept) {
            std::sort(sources_.begin(), sources_.end(), [](const Literals& a, const Literals& b) {
                return a.start < b.start || (a.start == b.start && a.at > b.at);
            });
            sources_.resize(kept);
        }
    }

    void arrive_with_literals(size_t j) {
        for (const Literals& l : sources_)
            if (j - l.at <= 0xFFFF)
                relax(after_literals_[j], {l.cost + cost(literals_cost(unsigned(j - l.at))), l.offset, l.at,
                                           l.offset, last});
    }

    static void relax(std::vector<State>& states, const State& s) {
        for (State& t : states)
            if (t.offset == s.offset) {
                if (s.cost < t.cost) t = s;
                return;
            }
        states.push_back(s);
    }

    // length[o]: how many bytes from I on equal those O before them.
    void update_lengths(size_t i, std::vector<unsigned>& length) const {
        for (size_t o = 1; o < length.size() && o <= i; ++o) {
            if (length[o] > 1) {
                --length[o];
                continue;
            }
            unsigned l = 0;
            while (i + l < n_ && data_[i + l] == data_[i + l - o]) ++l;
            length[o] = l;
        }
    }

    double match_cost(const State& from, Source source, unsigned length) const {
        return from.cost + token_bits + cost(source_cost(source) + length_cost(length));
    }

    // From the cheapest state at I, matches at every offset for the lengths no nearer offset
    // reaches (a nearer offset costs no more bits); from each, a match at its last offset.
    void matches(size_t i, const std::vector<unsigned>& length) {
        const std::vector<State>& here = after_literals_[i];
        if (here.empty()) return;
        const State& best = *std::min_element(here.begin(), here.end(),
                                              [](const State& a, const State& b) { return a.cost < b.cost; });
        unsigned longest = 1, farther = 0;
        for (size_t o = 1; o < length.size() && o <= i; ++o) {
            if (length[o] >= 2 && length[o] <= longest && farther < farther_offsets) {
                ++farther;
                // A farther offset at its full length: dearer now, but it may serve a later
                // match as the last offset.
                Source source = source_for(unsigned(o));
                relax(after_match_[i + length[o]], {match_cost(best, source, length[o]), unsigned(o), unsigned(i),
                                                    best.offset, source});
                continue;
            }
            if (length[o] <= longest) continue;
            Source source = source_for(unsigned(o));
            for (unsigned l = longest + 1; l <= length[o] && l <= 0xFFFF; ++l)
                relax(after_match_[i + l], {match_cost(best, source, l), unsigned(o), unsigned(i), best.offset,
                                            source});
            longest = length[o];
        }
        for (const State& s : here) {
            if (s.offset == 0 || s.offset > i) continue;
            for (unsigned l = 2; l <= length[s.offset] && l <= 0xFFFF; ++l)
                relax(after_match_[i + l], {match_cost(s, last, l), s.offset, unsigned(i), s.offset, last});
        }
    }

    static const State& find(const std::vector<State>& states, unsigned offset) {
        for (const State& s : states)
            if (s.offset == offset) return s;
        throw std::logic_error("the parse lost a state");
    }

    Bytes write() const {
        struct Sequence {
            unsigned at, count;             // the literals
            unsigned offset, length;        // the match; length 0 ends the stream
            Source source;
        };
        std::vector<Sequence> sequences;
        // The cheapest end: the last literals, then the end token.
        const State* s = &*std::min_element(after_literals_[n_].begin(), after_literals_[n_].end(),
                                            [](const State& a, const State& b) { return a.cost < b.cost; });
        sequences.push_back({s->from, unsigned(n_ - s->from), 0, 0, last});
        const State* m = &find(after_match_[s->from], s->from_offset);
        size_t at = s->from;
        while (at > 0) {
            const State& literals = find(after_literals_[m->from], m->from_offset);
            sequences.push_back({literals.from, m->from - literals.from, m->offset, unsigned(at - m->from), m->source});
            at = literals.from;
            m = &find(after_match_[at], literals.from_offset);
        }
        std::reverse(sequences.begin(), sequences.end());

        Writer out;
        for (const Sequence& q : sequences) {
            unsigned o = q.offset, kind = 3, z = 0;
            int nibble = -1, byte = -1;
            if (q.length == 0) {  // the end
            } else if (q.source == nearest) {
                kind = 0;
                nibble = int(o - 1) / 2;
                z = (o - 1) % 2;
            } else if (q.source == by_byte) {
                kind = 1;
                z = o <= 256;
                byte = int((2 - z) * 256 - o);
            } else if (q.source == far) {
                kind = 2;
                unsigned h = (o - 1) / 256 - 2;
                nibble = int(h / 2);
                z = h % 2;
                byte = int((h + 3) * 256 - o);
            } else {
                z = 1;
            }
            unsigned length_field = q.length == 0 ? 1 : q.length <= 8 ? q.length - 1 : 0;
            out.byte(uint8_t(std::min(q.count, 3u) << 6 | kind << 4 | length_field << 1 | z));
            if (q.count >= 3) out.ext(q.count - 3);
            for (unsigned k = 0; k < q.count; ++k) out.byte(data_[q.at + k]);
            if (nibble >= 0) out.nibble(unsigned(nibble));
            if (byte >= 0) out.byte(uint8_t(byte));
            if (q.length > 8) out.ext(q.length - 9);
        }
        return out.take();
    }

    const Bytes& data_;
    const size_t n_;
    const double weight_;
    std::vector<std::vector<State>> after_match_, after_literals_;
    std::vector<Literals> sources_;
};

}  // namespace

Bytes pack(const Bytes& data, double weight) { return Parse(data, weight).run(); }

Bytes unpack(const Bytes& stream) { return Decoder(stream).run(); }

size_t in_place_gap(const Bytes& stream) {
    Decoder decoder(stream);
    decoder.run();
    return decoder.gap();
}

size_t decoder_instructions(const Bytes& stream) {
    Decoder decoder(stream);
    decoder.run();
    return decoder.instructions();
}

}  // namespace lz
