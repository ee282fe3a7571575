#include "pack/lz.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace lz {
namespace {

// The instructions stub.S's decoder runs on each of its paths, an element of a repeated string
// instruction counted as one.
namespace run {
// A bit read at each place that reads one: as it comes out of the bit byte, or with the next bit
// byte taken first.
constexpr unsigned flag_after_match[2] = {2, 3}, flag_after_match_taken[2] = {7, 6};
constexpr unsigned flag_after_literals = 3, flag_after_literals_taken = 5;
// A gamma code: its site sets CX and shifts the first bit out; a 0 with bits left ends it there.
constexpr unsigned gamma_site = 2, gamma_one = 1;
// Else a call, and the first bit as it came (a 1), or with the next bit byte taken first.
constexpr unsigned gamma_called = 3, gamma_called_taken = 6;
// Each digit, and each bit after it: a 1 goes on, a 0 ends it; either with the next bit byte
// taken first.
constexpr unsigned gamma_digit = 3, gamma_digit_taken = 5;
constexpr unsigned gamma_more[2] = {2, 3}, gamma_more_taken = 6;
constexpr unsigned gamma_return = 1;
constexpr unsigned new_offset = 4;         // the offset from h and its low byte
constexpr unsigned copy = 4;               // save SI, lea, movsb, restore; + a repeated movsb
constexpr unsigned end_test = 2;           // after literals: cmp, je
constexpr unsigned end = 2;                // cld, ret
}  // namespace run

// What each part of a stream costs the packer: its bits, and an estimate of the decoder's
// instructions for it.
struct Cost {
    double bits = 0, instructions = 0;
    Cost operator+(Cost other) const { return {bits + other.bits, instructions + other.instructions}; }
};

// About what taking a bit byte adds to a bit's reading, on average over the places that read one.
constexpr double refill_per_bit = 3.0 / 8;

unsigned digits(unsigned value) {
    unsigned k = 0;
    while (value >>= 1) ++k;
    return k;
}

Cost bits(unsigned count) { return {double(count), count * refill_per_bit}; }

Cost gamma_cost(unsigned value) {
    unsigned k = digits(value);
    double instructions =
        k == 0 ? run::gamma_site + run::gamma_one
               : run::gamma_site + run::gamma_called + k * run::gamma_digit + (k - 1) * run::gamma_more[1] +
                     run::gamma_more[0] + run::gamma_return;
    return bits(2 * k + 1) + Cost{0, instructions};
}

// The first run is the stream's start: no flag before it. The test for the end follows each.
Cost literals_cost(unsigned count, bool first) {
    Cost flag = first ? Cost{} : bits(1) + Cost{0, double(run::flag_after_match[0])};
    return flag + Cost{8.0 * count, double(count + run::end_test)} + gamma_cost(count);
}

unsigned high_part(unsigned offset) { return (offset - 1) / 256 + 1; }

Cost copy_cost(unsigned length) { return gamma_cost(length - 1) + Cost{0, double(run::copy + length - 1)}; }

// The flag before a match costs as much after a match (1) as after literals, either way.
Cost new_offset_cost(unsigned offset, unsigned length) {
    return bits(1) + Cost{8, double(run::flag_after_match[1] + run::new_offset)} +
           gamma_cost(high_part(offset)) + copy_cost(length);
}

Cost last_offset_cost(unsigned length) {
    return bits(1) + Cost{0, double(run::flag_after_literals)} + copy_cost(length);
}

// The most bits the byte read first holds: its last bit is the 1 that ends them.
constexpr unsigned most_first_bits = 7;

// Writes bits and bytes in the order the decoder reads them; the stream is laid out the other way
// round, as it is read from its last byte down.
class Writer {
public:
    // The first byte holds FIRST_BITS bits (0 to 7) and then the 1 that marks their end: the
    // byte read first, whole, before any bit.
    explicit Writer(unsigned first_bits) : out_(1, uint8_t(0x80 >> first_bits)), left_(8), low_(8 - first_bits) {}
    void bit(unsigned value) {
        if (left_ == low_) {
            at_ = out_.size();
            out_.push_back(0);
            left_ = 8;
            low_ = 0;
        }
        --left_;
        out_[at_] |= uint8_t(value << left_);
    }
    void byte(uint8_t value) { out_.push_back(value); }
    void gamma(unsigned value) {
        for (unsigned k = digits(value); k--;) {
            bit(1);
            bit(value >> k & 1);
        }
        bit(0);
    }
    Bytes take() {
        std::reverse(out_.begin(), out_.end());
        return std::move(out_);
    }

private:
    Bytes out_;
    size_t at_ = 0;
    unsigned left_, low_;
};

// Reads packed bytes as the decoder does, from their last byte down, and writes the output from
// its last byte down: counts the decoder's instructions and notes how far up the output a write
// lands on a stream byte not yet read, or the stream ends before its bytes in place.
class Decoder {
public:
    Decoder(const Bytes& in, size_t size) : in_(in), out_(size), to_read_(in.size()), to_write_(size) {}

    Bytes run() {
        buffer_ = byte();
        if (buffer_ == 0) throw std::runtime_error("a first bit byte without the 1 that ends its bits");
        bool literals_before = false, any_offset = false, first = true;
        unsigned minus_one = 0;  // the last offset less one
        for (;;) {
            if (first || (!literals_before && !flag_after_match())) {
                unsigned count = gamma();
                instructions_ += count;
                for (unsigned n = count; n; --n) put(byte());
                instructions_ += run::end_test;
                if (to_read_ == to_write_) {
                    instructions_ += run::end;
                    std::copy(in_.begin(), in_.begin() + long(to_read_), out_.begin());
                    return std::move(out_);
                }
                literals_before = true;
                first = false;
                continue;
            }
            if (!literals_before || !flag_after_literals()) {
                unsigned high = gamma();
                if (high > 255) throw std::runtime_error("an offset beyond 65280");
                minus_one = (high - 1) * 256 + byte();
                instructions_ += run::new_offset;
                any_offset = true;
            } else if (!any_offset) {
                throw std::runtime_error("a match at the last offset before any");
            }
            unsigned length = gamma() + 1;
            instructions_ += run::copy + length - 1;
            for (unsigned n = length; n; --n) {
                if (to_write_ + minus_one + 1 > out_.size()) throw std::runtime_error("a match beyond the output");
                put(out_[to_write_ + minus_one]);
            }
            literals_before = false;
        }
    }
    size_t overrun() const { return overrun_; }
    size_t instructions() const { return instructions_; }
    // The bytes left in place below where the stream ended.
    size_t in_place() const { return to_write_; }

private:
    uint8_t byte() {
        if (to_read_ == 0) throw std::runtime_error("stream ends early");
        return in_[--to_read_];
    }
    // The bit buffer as the decoder holds it in AL: the bits not yet read, a 1, then zeros.
    // Shifts one bit out; true when it had none left, and the next bit byte came in instead.
    bool shift(unsigned& bit) {
        bit = buffer_ >> 7;
        buffer_ = uint8_t(buffer_ << 1);
        if (buffer_ != 0) return false;
        uint8_t next = byte();
        bit = next >> 7;
        buffer_ = uint8_t(next << 1 | 1);
        return true;
    }
    bool flag_after_match() {
        unsigned bit;
        instructions_ += shift(bit) ? run::flag_after_match_taken[bit] : run::flag_after_match[bit];
        return bit;
    }
    bool flag_after_literals() {
        unsigned bit;
        instructions_ += shift(bit) ? run::flag_after_literals_taken : run::flag_after_literals;
        return bit;
    }
    unsigned gamma() {
        unsigned value = 1, more, digit;
        instructions_ += run::gamma_site;
        bool taken = shift(more);
        if (!taken && !more) {
            instructions_ += run::gamma_one;
            return value;
        }
        instructions_ += taken ? run::gamma_called_taken : run::gamma_called;
        while (more) {
            instructions_ += shift(digit) ? run::gamma_digit_taken : run::gamma_digit;
            if (value >= 0x8000) throw std::runtime_error("a gamma code beyond 16 bits");
            value = value * 2 + digit;
            instructions_ += shift(more) ? run::gamma_more_taken : run::gamma_more[more];
        }
        instructions_ += run::gamma_return;
        return value;
    }
    // A write must land above every byte not yet read: the first TO_WRITE_ + 1 bytes of the output
    // would have to be in place for this one not to.
    void put(uint8_t value) {
        if (to_write_ == 0) throw std::runtime_error("more output than expected");
        --to_write_;
        if (to_write_ < to_read_) overrun_ = std::max(overrun_, to_write_ + 1);
        out_[to_write_] = value;
    }

    const Bytes& in_;
    Bytes out_;
    size_t to_read_, to_write_;  // the bytes below the next to read, and below the next to write
    size_t overrun_ = 0;
    size_t instructions_ = 0;
    uint8_t buffer_ = 0;
};

// How many offsets beyond those of the cheapest matches each position offers for a later match:
// as many as make a difference on the program's image, and no more, for the time it takes.
constexpr unsigned farther_offsets = 64;
// How many ways to a position the parse keeps: a bound on its time on data that repeats by chance
// at many offsets.
constexpr size_t kept = 256;

// The parse, over the data in the order it is unpacked: for every position the cheapest ways found
// to reach it after a match and after literals, one for each last offset worth keeping.
struct State {
    double cost;
    unsigned offset;       // the last offset, 0 before any
    unsigned from;         // where the part that led here began
    unsigned from_offset;  // the last offset there
    bool after_literals;   // for a state after a match: what came before it
    bool repeated;         // for a state after a match: whether its offset was the last one
};

class Parse {
public:
    Parse(const Bytes& data, double weight, size_t in_place)
        : data_(data), n_(data.size()), weight_(weight), in_place_(in_place),
          after_match_(n_ + 1), after_literals_(n_ + 1) {}

    // The parse; then write() lays out what it found.
    void run() {
        after_match_[0].push_back({0, 0, 0, 0, false, false});
        std::vector<unsigned> length(std::min<size_t>(n_, max_offset) + 1, 0);
        for (size_t i = 0; i <= n_; ++i) {
            prune(after_match_[i]);
            for (const State& s : after_match_[i]) add_source(i, s);
            arrive_with_literals(i);
            prune(after_literals_[i]);
            for (const State& s : after_literals_[i]) consider_end(i, s);
            if (i == n_) break;
            update_lengths(i, length);
            matches(i, length);
        }
    }

    // From the cheapest end, each part back to the start; then the bytes in place and the stream,
    // FIRST_BITS of its bits in the byte read first.
    Bytes write(unsigned first_bits) const {
        if (!end_found_) throw std::invalid_argument("no data: nothing to begin the stream");
        struct Part {
            bool literals, repeated;
            unsigned at, length, offset;
        };
        std::vector<Part> parts;
        unsigned at = end_at_, offset = end_offset_;
        bool literals = true;
        while (at > 0) {
            const State& s = find(literals ? after_literals_[at] : after_match_[at], offset);
            parts.push_back({literals, s.repeated, s.from, at - s.from, s.offset});
            at = s.from;
            offset = s.from_offset;
            literals = !literals && s.after_literals;
        }
        std::reverse(parts.begin(), parts.end());

        Writer out(first_bits);
        bool literals_before = false;
        for (const Part& p : parts) {
            if (p.literals) {
                if (p.at > 0) out.bit(0);
                out.gamma(p.length);
                for (unsigned k = 0; k < p.length; ++k) out.byte(data_[p.at + k]);
            } else {
                out.bit(literals_before ? p.repeated : !p.repeated);
                if (!p.repeated) {
                    out.gamma(high_part(p.offset));
                    out.byte(uint8_t((p.offset - 1) % 256));
                }
                out.gamma(p.length - 1);
            }
            literals_before = p.literals;
        }
        Bytes packed(data_.rbegin(), data_.rend() - end_at_);
        Bytes stream = out.take();
        packed.insert(packed.end(), stream.begin(), stream.end());
        return packed;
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
    // offset, which saves at most what the dearest new offset costs over it.
    double worth() const { return cost(new_offset_cost(max_offset, 2)) - cost(last_offset_cost(2)) + 1; }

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
    double literals_spread() const {
        return cost(literals_cost(0xFFFF, false)) - per_byte() * 0xFFFF - cost(literals_cost(1, true)) + per_byte();
    }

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
            if (j > l.at && j - l.at <= 0xFFFF)
                relax(after_literals_[j], {l.cost + cost(literals_cost(unsigned(j - l.at), l.at == 0)), l.offset, l.at,
                                           l.offset, false, false});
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
            while (i + l < n_ && l < 0xFFFF && data_[i + l] == data_[i + l - o]) ++l;
            length[o] = l;
        }
    }

    // A new offset costs as much after a match as after literals: from the cheapest state of
    // either, matches at every offset for the lengths no nearer offset reaches (a nearer offset
    // costs no more bits), and farther offsets at their full length, which may serve a later
    // match as the last offset. From each state after literals, a match at its last offset.
    void matches(size_t i, const std::vector<unsigned>& length) {
        const State* best = nullptr;
        bool after_literals = false;
        for (bool literals : {false, true}) {
            const std::vector<State>& states = literals ? after_literals_[i] : after_match_[i];
            if (!states.empty() && (!best || states.front().cost < best->cost)) {
                best = &states.front();
                after_literals = literals;
            }
        }
        if (!best) return;
        unsigned longest = 1, farther = 0;
        for (size_t o = 1; o < length.size() && o <= i; ++o) {
            unsigned reach = length[o];
            if (reach < 2) continue;
            if (reach <= longest) {
                if (farther++ < farther_offsets) new_match(i, *best, after_literals, unsigned(o), reach);
                continue;
            }
            for (unsigned l = longest + 1; l <= reach; ++l) new_match(i, *best, after_literals, unsigned(o), l);
            longest = reach;
        }
        for (const State& s : after_literals_[i]) {
            if (s.offset == 0 || s.offset > i) continue;
            for (unsigned l = 2; l <= length[s.offset]; ++l)
                relax(after_match_[i + l],
                      {s.cost + cost(last_offset_cost(l)), s.offset, unsigned(i), s.offset, true, true});
        }
    }

    void new_match(size_t i, const State& from, bool after_literals, unsigned offset, unsigned length) {
        relax(after_match_[i + length], {from.cost + cost(new_offset_cost(offset, length)), offset, unsigned(i),
                                         from.offset, after_literals, false});
    }

    static const State& find(const std::vector<State>& states, unsigned offset) {
        for (const State& s : states)
            if (s.offset == offset) return s;
        throw std::logic_error("the parse lost a state");
    }

    // The end, after literals: at least in_place_ bytes left as they are, each a byte of the
    // file. The cheapest such end so far.
    void consider_end(size_t at, const State& s) {
        size_t count = n_ - at;
        if (at == 0 || count < in_place_) return;
        double total = s.cost + cost(Cost{0, run::end}) + 8.0 * double(count);
        if (!end_found_ || total < end_cost_) {
            end_found_ = true;
            end_cost_ = total;
            end_at_ = unsigned(at);
            end_offset_ = s.offset;
        }
    }

    const Bytes& data_;
    const size_t n_;
    const double weight_;
    const size_t in_place_;
    std::vector<std::vector<State>> after_match_, after_literals_;
    std::vector<Literals> sources_;
    double end_cost_ = 0;
    unsigned end_at_ = 0, end_offset_ = 0;
    bool end_found_ = false;
};

Decoder decoded(const Bytes& packed, size_t size) {
    Decoder decoder(packed, size);
    decoder.run();
    return decoder;
}

}  // namespace

Bytes pack_leaving(const Bytes& data, double weight, size_t in_place) {
    Bytes order(data.rbegin(), data.rend());
    Parse parse(order, weight, in_place);
    parse.run();
    return parse.write(most_first_bits);
}

Bytes pack(const Bytes& data, double weight) {
    // More bytes left in place where a write would land on the stream, or where the stream would
    // end above them after literals that happen to leave reads and writes at the same byte. The
    // bits the first byte holds move every later bit byte: where the stream's last bits would
    // need a bit byte of their own, under the last match's writes, another count may fit them.
    Bytes order(data.rbegin(), data.rend());
    for (size_t in_place = 0;;) {
        Parse parse(order, weight, in_place);
        parse.run();
        Bytes best;
        size_t least_more = SIZE_MAX;
        for (unsigned first_bits = most_first_bits + 1; first_bits--;) {
            Bytes packed = parse.write(first_bits);
            Decoder decoder(packed, data.size());
            Bytes out = decoder.run();
            size_t more = std::max(decoder.overrun(), out == data ? 0 : decoder.in_place());
            if (more == 0 && (best.empty() || packed.size() < best.size())) best = std::move(packed);
            least_more = std::min(least_more, more);
        }
        if (!best.empty()) return best;
        in_place = std::max(in_place + 1, least_more);
    }
}

Bytes unpack(const Bytes& packed, size_t size) { return Decoder(packed, size).run(); }

size_t in_place_overrun(const Bytes& packed, size_t size) { return decoded(packed, size).overrun(); }

size_t left_in_place(const Bytes& packed, size_t size) { return decoded(packed, size).in_place(); }

size_t decoder_instructions(const Bytes& packed, size_t size) { return decoded(packed, size).instructions(); }

}  // namespace lz
