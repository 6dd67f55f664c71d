#include "conversion/identical_patches.h"

#include <gtest/gtest.h>
#include <string>

namespace qvx {
namespace {

TEST(IdenticalPatches, FingerprintsTellTextsApart) {
    const std::string text(72 * 1024 + 3, 'x');
    EXPECT_EQ(fingerprintOf(text), fingerprintOf(std::string(text)));
    EXPECT_EQ(fingerprintOf(""), fingerprintOf(std::string_view()));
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
