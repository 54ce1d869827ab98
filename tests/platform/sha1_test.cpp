#include "platform/sha1.h"

#include <gtest/gtest.h>

#include <string>

#include "core/hex_text.h"

namespace {

struct Sha1Case {
    std::string input;
    const char* digest;
};

// FIPS 180 example vectors: empty input, one block, two blocks (padding spills
// over), and a long input of many blocks.
const Sha1Case CASES[] = {
    {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {std::string(1'000'000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
};

}  // namespace

TEST(Sha1, MatchesTheStandardVectors) {
    for (const auto& c : CASES) {
        auto digest = sha1(c.input);
        ASSERT_TRUE(digest.has_value()) << "input of " << c.input.size() << " bytes";
        EXPECT_EQ(hex_text(*digest), c.digest) << "input of " << c.input.size() << " bytes";
    }
}

// Bodies arrive in pieces of any size, cut anywhere, also inside a block.
TEST(Sha1, PiecesGiveTheDigestOfTheWhole) {
    for (const auto& c : CASES) {
        for (std::size_t piece : {std::size_t{7}, std::size_t{1}, std::size_t{64}, std::size_t{16384}}) {
            Sha1 hash;
            for (std::size_t at = 0; at < c.input.size(); at += piece) {
                hash.update(std::string_view(c.input).substr(at, piece));
            }
            auto digest = hash.finish();
            ASSERT_TRUE(digest.has_value());
            EXPECT_EQ(hex_text(*digest), c.digest) << c.input.size() << " bytes in pieces of " << piece;
            if (c.input.size() > 100'000) break;  // one cut of the long input is enough
        }
    }
}
