#include "conversion/choice_math.h"

#include <gtest/gtest.h>
#include <cmath>

namespace qvx {
namespace {

TEST(ChoiceMath, TruncationOfWildValuesGivesTheInvalidChoice) {
    EXPECT_EQ(truncateTowardZero(-2.9), -2);
    EXPECT_EQ(truncateTowardZero(2147483647.9), 2147483647);
    EXPECT_EQ(truncateTowardZero(-2147483648.9), -2147483647 - 1);
    EXPECT_EQ(truncateTowardZero(2147483648.0), kInvalidChoice);
    EXPECT_EQ(truncateTowardZero(std::nan("")), kInvalidChoice);
    EXPECT_EQ(truncateTowardZero(-INFINITY), kInvalidChoice);
}

}  // namespace
}  // namespace qvx
