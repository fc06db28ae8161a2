#include "conversion/number_words.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace bookloom {
namespace {

#include "number_words.inc"

struct Entry {
    std::size_t shared = 0;
    std::string_view rest;
    int value = 0;
    int other = 0;
};

unsigned byte(std::size_t k) { return static_cast<unsigned char>(kNumberWordData[k]); }

// The entry at `at`, moving `at` past it.
Entry read_entry(std::size_t& at) {
    Entry e;
    e.shared = byte(at);
    const std::size_t length = byte(at + 1);
    e.rest = std::string_view(kNumberWordData + at + 2, length);
    at += 2 + length;
    e.value = static_cast<int>(byte(at) | (byte(at + 1) << 8));
    e.other = static_cast<int>(byte(at + 2) | (byte(at + 3) << 8));
    at += 4;
    return e;
}

std::string_view head_word(std::size_t block) {
    std::size_t at = kNumberWordHeads[block];
    return read_entry(at).rest;
}

SpeltNumber search(std::string_view key) {
    constexpr std::size_t blocks = std::size(kNumberWordHeads);
    // The last block whose first word is not after the key.
    const auto* const heads = std::begin(kNumberWordHeads);
    const auto* const after =
        std::upper_bound(heads, heads + blocks, key, [](std::string_view k, std::uint32_t head) {
            std::size_t at = head;
            return k < read_entry(at).rest;
        });
    if (after == heads) return {};
    const auto block = static_cast<std::size_t>(after - heads) - 1;
    std::size_t at = kNumberWordHeads[block];
    const std::size_t end = block + 1 < blocks ? kNumberWordHeads[block + 1] : kNumberWordBytes;
    // Words are decoded in place: each shares a prefix with the one before.
    std::array<char, 512> word{};
    std::size_t length = 0;
    SpeltNumber found;
    bool matched = false;
    const auto extends = [&](std::string_view w) {
        return w.size() > key.size() && w.starts_with(key) && w[key.size()] == ' ';
    };
    while (at < end) {
        const Entry e = read_entry(at);
        length = std::min(e.shared, length);
        std::copy(e.rest.begin(), e.rest.end(), word.begin() + static_cast<std::ptrdiff_t>(length));
        length += e.rest.size();
        const std::string_view w(word.data(), length);
        if (matched) {
            found.longer = extends(w);
            return found;
        }
        if (w == key) {
            found.value = e.value;
            found.other = e.other;
            matched = true;
            continue;
        }
        if (w > key) {
            found.longer = extends(w);
            return found;
        }
    }
    // Past the block: the next block's first word may go on from the key.
    if (block + 1 < blocks) found.longer = extends(head_word(block + 1));
    return found;
}

}  // namespace

std::size_t spelt_number_count() { return kNumberWordCount; }

SpeltNumber spelt_number(std::string_view key) {
    // No entry is longer than a byte can say.
    if (key.empty() || key.size() > 255) return {};
    // A book asks about the same few words on line after line; the answers are kept, up to a
    // bound, so the table is searched once per word (and a book of distinct words still costs
    // one search each).
    constexpr std::size_t kRemembered = 1 << 14;
    thread_local std::unordered_map<std::string, SpeltNumber> remembered;
    if (const auto known = remembered.find(std::string(key)); known != remembered.end()) {
        return known->second;
    }
    if (remembered.size() >= kRemembered) remembered.clear();
    const SpeltNumber found = search(key);
    remembered.emplace(key, found);
    return found;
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
