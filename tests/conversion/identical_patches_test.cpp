#include "conversion/identical_patches.h"

#include <gtest/gtest.h>
#include <string>

namespace qvx {
namespace {

TEST(IdenticalPatches, FingerprintsTellTextsApart) {
    const std::string text(72 * 1024 + 3, 'x');
    // Only the text's own bytes count: not where it lies, nor what lies
    // beside it (a tail read past the end would see the neighbours).
    const std::string plain = std::string(8, '\x01') + text + std::string(8, '\x02');
    const std::string_view reference(plain.data() + 8, text.size());
    for (std::size_t shift = 1; shift < 8; ++shift) {
        const std::string shifted = std::string(shift, '<') + text + std::string(8, '>');
        EXPECT_EQ(fingerprintOf(std::string_view(shifted.data() + shift, text.size())), fingerprintOf(reference))
            << shift;
        EXPECT_EQ(fingerprintOf(std::string_view(shifted.data() + shift, 0)), fingerprintOf(std::string_view()))
            << shift;
    }
    EXPECT_FALSE(fingerprintOf(text) == fingerprintOf(text.substr(1)));
    EXPECT_FALSE(fingerprintOf("") == fingerprintOf(std::string(1, '\0')));
    // Every single changed byte, in every word and in the tail, shows.
    for (std::size_t at = 0; at < text.size(); at += 997) {
        std::string changed = text;
        changed[at] = 'y';
        EXPECT_FALSE(fingerprintOf(changed) == fingerprintOf(text)) << at;
    }
    std::string tail = text;
    tail.back() = 'y';
    EXPECT_FALSE(fingerprintOf(tail) == fingerprintOf(text));
}

TEST(IdenticalPatches, TheFirstPlaceOfATextIsKept) {
    FirstPlaceOfEachText<std::string> places;
    EXPECT_EQ(places.earlier(fingerprintOf("a"), "first"), nullptr);
    EXPECT_EQ(places.earlier(fingerprintOf("b"), "other"), nullptr);
    const std::string* first = places.earlier(fingerprintOf("a"), "second");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, "first");
    ASSERT_NE(places.earlier(fingerprintOf("a"), "third"), nullptr);
    EXPECT_EQ(*places.earlier(fingerprintOf("a"), "fourth"), "first");
}

}  // namespace
}  // namespace qvx
