/*
 * Turns a byte buffer into literals and back-references in one greedy left-to-right pass. At each
 * position, compress looks up earlier places whose next four bytes share a hash, keeps the longest
 * match, and emits a copy only if that takes fewer bytes than the literals. The position tables
 * must hold only places before the current one, so bytes are inserted after their token is
 * written. The header comes last, since it holds the token size.
 */
#include "LzCompressor.h"

#include <array>
#include <stdexcept>

namespace tools::respack {

namespace {

constexpr int MIN_COPY = 4;
constexpr int HASH_BITS = 16;

uint32_t hash4(const uint8_t* p) {
    uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                 (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    // The product wraps at 32 bits and its top 16 bits are kept, so the result always fits the
    // 65536-entry head table.
    return (v * 2654435761u) >> (32 - HASH_BITS);
}

void appendLittleEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

}  // namespace

int LzCompressor::varSizeBytes(uint32_t value) {
    int n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

// For example, 300 splits into the groups 2 and 44 and is written as 0x82 0x2c.
void LzCompressor::appendVarSize(std::vector<uint8_t>& out, uint32_t value) {
    for (int group = varSizeBytes(value) - 1; group >= 0; --group) {
        uint8_t bits = static_cast<uint8_t>((value >> (7 * group)) & 0x7f);
        out.push_back(group > 0 ? static_cast<uint8_t>(bits | 0x80) : bits);
    }
}

uint8_t LzCompressor::chooseMarker(const std::vector<uint8_t>& data) {
    std::array<size_t, 256> counts{};
    for (uint8_t b : data) {
        ++counts[b];
    }
    int best = 0;
    for (int v = 1; v < 256; ++v) {
        if (counts[v] < counts[best]) {
            best = v;
        }
    }
    return static_cast<uint8_t>(best);
}

std::vector<uint8_t> LzCompressor::compress(const std::vector<uint8_t>& input) {
    if (input.empty()) {
        throw std::invalid_argument("an empty body is not compressed");
    }
    const size_t n = input.size();
    const uint8_t* data = input.data();
    const uint8_t marker = chooseMarker(input);

    std::vector<uint8_t> tokens;
    tokens.reserve(n / 2 + 16);
    std::vector<int64_t> head(size_t{1} << HASH_BITS, -1);
    std::vector<int64_t> prev(n, -1);
    // head holds the newest position for a hash and prev links each position to the next older
    // one, with -1 ending the chain. The last three positions are left out because hash4 reads
    // four bytes.
    auto insert = [&](size_t pos) {
        if (pos + MIN_COPY <= n) {
            uint32_t h = hash4(data + pos);
            prev[pos] = head[h];
            head[h] = static_cast<int64_t>(pos);
        }
    };
    auto literalCost = [&](size_t from, size_t count) {
        size_t cost = count;
        for (size_t k = from; k < from + count; ++k) {
            cost += data[k] == marker ? 1 : 0;
        }
        return cost;
    };

    size_t i = 0;
    while (i < n) {
        size_t bestLength = 0;
        size_t bestOffset = 0;
        if (i + MIN_COPY <= n) {
            int64_t candidate = head[hash4(data + i)];
            for (int depth = 0; candidate >= 0 && depth < CHAIN_DEPTH; ++depth) {
                size_t j = static_cast<size_t>(candidate);
                size_t length = 0;
                // The match may run past i into bytes it produces itself: in eight equal bytes,
                // position 1 matches position 0 for length 7 at offset 1. Comparing from the first
                // byte also weeds out hash collisions.
                while (i + length < n && data[j + length] == data[i + length]) {
                    ++length;
                }
                // The chain runs from newest to oldest, so the strict comparison keeps the nearest
                // of equally long matches, whose offset takes no more bytes.
                if (length > bestLength) {
                    bestLength = length;
                    bestOffset = i - j;
                }
                candidate = prev[j];
            }
        }
        if (bestLength >= MIN_COPY && bestLength <= 0x7fffffff) {
            size_t copyCost = 1 + varSizeBytes(static_cast<uint32_t>(bestLength)) +
                              varSizeBytes(static_cast<uint32_t>(bestOffset));
            // Four bytes at offset 200 cost 1 + 1 + 2 = 4, so they stay literals unless one of
            // them is the marker.
            if (copyCost < literalCost(i, bestLength)) {
                tokens.push_back(marker);
                appendVarSize(tokens, static_cast<uint32_t>(bestLength));
                appendVarSize(tokens, static_cast<uint32_t>(bestOffset));
                // Positions inside the copy are inserted too, so later matches can start there.
                for (size_t k = 0; k < bestLength; ++k) {
                    insert(i + k);
                }
                i += bestLength;
                continue;
            }
        }
        tokens.push_back(data[i]);
        if (data[i] == marker) {
            // A copy's length is at least 4 and its first byte is never zero, so 0x00 after the
            // marker can only mean a literal.
            tokens.push_back(0x00);
        }
        insert(i);
        ++i;
    }

    if (n > 0xffffffffu || tokens.size() + 1 > 0xffffffffu) {
        throw std::invalid_argument("body too large to compress");
    }
    std::vector<uint8_t> body;
    body.reserve(tokens.size() + 9);
    appendLittleEndian(body, static_cast<uint32_t>(n));
    // The stored size counts the marker byte along with the tokens, but not the eight header
    // bytes.
    appendLittleEndian(body, static_cast<uint32_t>(tokens.size() + 1));
    body.push_back(marker);
    body.insert(body.end(), tokens.begin(), tokens.end());
    return body;
}

}  // namespace tools::respack
