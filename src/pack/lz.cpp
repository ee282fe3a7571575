#include "pack/lz.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace lz {
namespace {

unsigned gamma_bits(unsigned value) {
    unsigned bits = 1;
    while (value > 1) {
        value >>= 1;
        bits += 2;
    }
    return bits;
}

unsigned offset_bits(unsigned offset) { return gamma_bits(((offset - 1) >> 8) + 1) + 8; }

class Writer {
public:
    void bit(bool set) {
        if (bits_left_ == 0) {
            bit_byte_ = out_.size();
            out_.push_back(0);
            bits_left_ = 8;
        }
        --bits_left_;
        if (set) out_[bit_byte_] |= uint8_t(1u << bits_left_);
    }
    void byte(uint8_t value) { out_.push_back(value); }
    void gamma(unsigned value) {
        unsigned top = 1;
        while (top * 2 <= value) top *= 2;
        for (top >>= 1; top; top >>= 1) {
            bit(false);
            bit(value & top);
        }
        bit(true);
    }
    Bytes take() { return std::move(out_); }

private:
    Bytes out_;
    size_t bit_byte_ = 0;
    unsigned bits_left_ = 0;
};

// Reads a stream as the decoder does, and notes for every byte written how far the write runs
// ahead of the reads.
class Decoder {
public:
    explicit Decoder(const Bytes& in) : in_(in) {}

    Bytes run() {
        for (;;) {
            if (!bit()) {
                for (unsigned n = gamma(); n; --n) put(byte());
            }
            unsigned high = gamma();
            if (high == end_marker) return std::move(out_);
            if (high > max_offset / 256) throw std::runtime_error("offset out of range");
            size_t offset = (high - 1) * 256 + byte() + 1;
            if (offset > out_.size()) throw std::runtime_error("match before the start");
            for (unsigned n = gamma() + 1; n; --n) put(out_[out_.size() - offset]);
        }
    }
    size_t gap() const { return gap_; }

private:
    uint8_t byte() {
        if (read_ == in_.size()) throw std::runtime_error("stream ends early");
        return in_[read_++];
    }
    bool bit() {
        if (bits_left_ == 0) {
            bit_byte_ = byte();
            bits_left_ = 8;
        }
        --bits_left_;
        return (bit_byte_ >> bits_left_) & 1;
    }
    unsigned gamma() {
        unsigned value = 1;
        while (!bit()) {
            if (value > 0x7FFF) throw std::runtime_error("gamma out of range");
            value = value * 2 + bit();
        }
        return value;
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
    uint8_t bit_byte_ = 0;
    unsigned bits_left_ = 0;
};

}  // namespace

Bytes pack(const Bytes& data) {
    const size_t n = data.size();
    constexpr unsigned never = std::numeric_limits<unsigned>::max() / 2;
    // Bits from position j to the end: after_match[j] where a flag comes next (also the start),
    // after_literals[j] where a match must come next.
    std::vector<unsigned> after_match(n + 1, never), after_literals(n + 1, never);
    std::vector<size_t> literal_end(n + 1, 0), match_offset(n + 1, 0), match_length(n + 1, 0);
    after_literals[n] = gamma_bits(end_marker);
    after_match[n] = 1 + after_literals[n];
    // length[o]: how many bytes from j on equal those offset o before them.
    std::vector<size_t> length(std::min<size_t>(n, max_offset) + 1, 0);
    for (size_t j = n; j-- > 0;) {
        unsigned best_match = never;
        size_t longest = 1;
        for (size_t o = 1; o <= std::min<size_t>(j, max_offset); ++o) {
            length[o] = data[j] == data[j - o] ? length[o] + 1 : 0;
            // A nearer offset costs no more bits: only lengths that no nearer offset reaches.
            if (length[o] <= longest) continue;
            unsigned cost_offset = offset_bits(unsigned(o));
            for (size_t l = longest + 1; l <= length[o]; ++l) {
                unsigned cost = cost_offset + gamma_bits(unsigned(l - 1)) + after_match[j + l];
                if (cost < best_match) {
                    best_match = cost;
                    match_offset[j] = o;
                    match_length[j] = l;
                }
            }
            longest = length[o];
        }
        after_literals[j] = best_match;
        unsigned best_literals = never;
        for (size_t i = j + 1; i <= n; ++i) {
            unsigned cost = gamma_bits(unsigned(i - j)) + 8 * unsigned(i - j) + after_literals[i];
            if (cost < best_literals) {
                best_literals = cost;
                literal_end[j] = i;
            }
        }
        after_match[j] = 1 + std::min(best_literals, best_match);
        if (best_literals > best_match) literal_end[j] = 0;
    }

    Writer out;
    size_t j = 0;
    bool flag_due = true;
    while (j < n) {
        if (flag_due) {
            bool literals = literal_end[j] != 0;
            out.bit(!literals);
            if (literals) {
                size_t end = literal_end[j];
                out.gamma(unsigned(end - j));
                for (; j < end; ++j) out.byte(data[j]);
                flag_due = false;
                continue;
            }
        }
        out.gamma(unsigned((match_offset[j] - 1) / 256 + 1));
        out.byte(uint8_t((match_offset[j] - 1) % 256));
        out.gamma(unsigned(match_length[j] - 1));
        j += match_length[j];
        flag_due = true;
    }
    if (flag_due) out.bit(true);
    out.gamma(end_marker);
    return out.take();
}

Bytes unpack(const Bytes& stream) { return Decoder(stream).run(); }

size_t in_place_gap(const Bytes& stream) {
    Decoder decoder(stream);
    decoder.run();
    return decoder.gap();
}

}  // namespace lz
