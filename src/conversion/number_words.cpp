#include "conversion/number_words.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace bookloom {
namespace {

#include "number_words.inc"

struct Entry {
    std::string_view rest;
    std::size_t shared = 0;
    int value = 0;
    int other = 0;
};

// The entry at `at`, moving `at` past it.
Entry read_entry(std::size_t& at) {
    const auto byte = [](std::size_t k) { return static_cast<unsigned char>(kNumberWordData[k]); };
    Entry e;
    e.shared = byte(at);
    const std::size_t length = byte(at + 1);
    e.rest = std::string_view(kNumberWordData + at + 2, length);
    at += 2 + length;
    e.value = byte(at) | (byte(at + 1) << 8);
    e.other = byte(at + 2) | (byte(at + 3) << 8);
    at += 4;
    return e;
}

std::string_view head_word(std::size_t block) {
    std::size_t at = kNumberWordHeads[block];
    return read_entry(at).rest;
}

}  // namespace

std::size_t spelt_number_count() { return kNumberWordCount; }

SpeltNumber spelt_number(std::string_view key) {
    if (key.empty() || key.size() > 80) return {};
    constexpr std::size_t blocks = std::size(kNumberWordHeads);
    // The last block whose first word is not after the key.
    std::size_t low = 0;
    std::size_t high = blocks;
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (head_word(mid) <= key) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    if (low == 0) return {};
    const std::size_t block = low - 1;
    std::size_t at = kNumberWordHeads[block];
    const std::size_t end = block + 1 < blocks ? kNumberWordHeads[block + 1] : kNumberWordBytes;
    std::string word;
    while (at < end) {
        const Entry e = read_entry(at);
        word.resize(std::min(e.shared, word.size()));
        word += e.rest;
        if (word == key) return {e.value, e.other};
        if (word > key) return {};
    }
    return {};
}

std::string number_key(std::string_view folded) {
    std::string out;
    out.reserve(folded.size());
    for (char c : folded) {
        if (c == ' ' || c == '-' || c == '\'') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace bookloom
