#include "conversion/number_text.h"

#include <gtest/gtest.h>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace qvx {
namespace {

struct NumberCase {
    double value;
    const char* text;
};

class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, FormatsLikePercentGWithThreeDigitExponents) {
    EXPECT_EQ(numberText(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTextTest,
    ::testing::Values(NumberCase{0.54f, "0.54"}, NumberCase{96, "96"}, NumberCase{0.333333f, "0.333333"},
                      NumberCase{0.99999997f, "1"}, NumberCase{0.000123456f, "0.000123456"},
                      NumberCase{1e-05f, "1e-005"}, NumberCase{2.5e-07f, "2.5e-007"}, NumberCase{1000000, "1e+006"},
                      NumberCase{123456.7f, "123457"}, NumberCase{-0.5, "-0.5"}, NumberCase{0, "0"},
                      NumberCase{-0.0, "-0"}, NumberCase{1234567, "1.23457e+006"}, NumberCase{999999.5, "1e+006"},
                      NumberCase{0.0001, "0.0001"}, NumberCase{0.00001, "1e-005"}, NumberCase{1e100, "1e+100"},
                      NumberCase{-2147483648.0, "-2.14748e+009"}, NumberCase{1.5e-300, "1.5e-300"},
                      // Exact binary ties go to the even digit.
                      NumberCase{1234565, "1.23456e+006"}, NumberCase{1234575, "1.23458e+006"}, NumberCase{0.5, "0.5"},
                      NumberCase{1.015625, "1.01562"}, NumberCase{1.046875, "1.04688"},
                      NumberCase{-1.015625, "-1.01562"},
                      // Rounding that carries into the next power of ten.
                      NumberCase{9.9999996f, "10"}, NumberCase{0.099999994f, "0.1"}, NumberCase{999999.94f, "1e+006"},
                      // Not finite: "0".
                      NumberCase{std::numeric_limits<double>::quiet_NaN(), "0"},
                      NumberCase{std::numeric_limits<double>::infinity(), "0"},
                      NumberCase{-std::numeric_limits<double>::infinity(), "0"}));

#if defined(__GLIBC__) || defined(__EMSCRIPTEN__)
#define QVX_EXACT_C_LIBRARY 1
#endif

#ifdef QVX_EXACT_C_LIBRARY
// The C library's "%.6g", with its exponent widened to three digits.
std::string referenceText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", value);
    std::string reference = text;
    const std::size_t e = reference.find('e');
    if (e != std::string::npos && reference.size() - e == 4)
        reference = reference.substr(0, e + 2) + "0" + reference.substr(e + 2);
    return reference;
}
#endif

// glibc's printf converts the exact binary value, and so does musl's, which
// emscripten's C library is: a reference for every single-precision value.
// Other C libraries are not all exact.
TEST(NumberText, AgreesWithTheCLibraryAcrossSinglePrecisionValues) {
#ifndef QVX_EXACT_C_LIBRARY
    GTEST_SKIP() << "the C library's %g is a reference only with glibc and musl";
#else
    std::size_t mismatches = 0;
    auto check = [&](float value) {
        const std::string ours = numberText(value);
        const std::string reference = referenceText(value);
        if (ours != reference && ++mismatches <= 10) ADD_FAILURE() << value << ": " << ours << " != " << reference;
    };
    // Every exponent, a spread of mantissas, both signs.
    for (std::uint32_t bits = 0; bits < 0x7F800000u; bits += 1021) {
        check(std::bit_cast<float>(bits));
        check(-std::bit_cast<float>(bits));
    }
    // Short dyadic fractions end in ...5 and so give exact ties.
    for (int shift = 0; shift <= 24; ++shift)
        for (std::uint32_t n = 1; n < (1u << 16); n += 2) check(std::ldexp(static_cast<float>(n), -shift));
    EXPECT_EQ(mismatches, 0u);
#endif
}

TEST(NumberText, RememberedTextsAreTheTextsOfTheirValues) {
    // Far more values than the cache has places: every place is taken over
    // many times, and each value comes back after others have passed.
    NumberTextCache cache;
    std::size_t mismatches = 0;
    for (int round = 0; round < 3; ++round)
        for (std::uint32_t bits = 0x3F000000u; bits < 0x3F000000u + 40000; bits += 7) {
            const float value = std::bit_cast<float>(bits) * (bits % 2 ? -1.0f : 1.0f);
            char text[kMaxNumberTextSize + 1] = {};
            const std::string remembered(text, static_cast<std::size_t>(cache.write(text, value) - text));
            if (remembered != numberText(value) && ++mismatches <= 5) ADD_FAILURE() << value << ": " << remembered;
        }
    EXPECT_EQ(mismatches, 0u);
}

TEST(NumberText, IgnoresTheProcessLocale) {
    bool commaLocale = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE", "fr_FR.UTF-8", "German"})
        if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
            commaLocale = true;
            break;
        }
    if (!commaLocale) GTEST_SKIP() << "no locale with a decimal comma on this machine";
    const std::string text = numberText(0.75) + " " + numberText(1e-05);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(text, "0.75 1e-005");
}

}  // namespace
}  // namespace qvx
