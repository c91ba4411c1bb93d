/*
 * Checks the number helpers. The strict parsers return an empty optional on any stray character or
 * overflow. The lenient readers take whatever number leads the text. Formatting and decimal
 * parsing do not depend on the C locale. Rounding sends ties to the even neighbour.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>
#include <utility>

#include "platform/Arith.h"
#include "platform/Numbers.h"
#include "support/ScopedEnvironment.h"

TEST(Numbers, WholeNumbers)
{
    EXPECT_EQ(parseWholeNumber("42"), 42);
    EXPECT_EQ(parseWholeNumber("  -7"), -7);
    EXPECT_EQ(parseWholeNumber("0"), 0);
    // Leading blanks are accepted, but not trailing blanks, a plus sign, a fraction, an exponent
    // or a value that overflows.
    for (const char* bad : {"", " ", "-", "+3", "4 ", "4.0", "1e3", "x1", "99999999999999999999"})
        EXPECT_FALSE(parseWholeNumber(bad).has_value()) << bad;
}

TEST(Numbers, DecimalsIgnoreTheLocale)
{
    // A comma locale must not change what "." means.
    {
        ScopedEnvironment env;
        env.setLocale(LC_NUMERIC, "de_DE.UTF-8");
        // Under a comma-decimal locale "." must still be the decimal point, both when reading and
        // when formatting.
        EXPECT_EQ(parseDecimal("7.83"), 7.83L);
        EXPECT_EQ(formatFixed(7.5, 2), "7.50");
    }

    EXPECT_EQ(parseDecimal("60"), 60.0L);
    EXPECT_EQ(parseDecimal("-0.5"), -0.5L);
    // A lone "." is refused, but a missing digit on either side of the point is accepted.
    EXPECT_EQ(parseDecimal(".5"), 0.5L);
    EXPECT_EQ(parseDecimal("5."), 5.0L);
    for (const char* bad : {"", ".", "-", " 1", "1 ", "1,5", "1e3", "inf", "nan", "1.2.3", "+1"})
        EXPECT_FALSE(parseDecimal(bad).has_value()) << bad;
    EXPECT_FALSE(parseDecimal(std::string(5000, '9')).has_value()) << "beyond a long double";
}

TEST(Numbers, LenientPrefixes)
{
    // With no leading number, leadingDecimal gives 0 while leadingInteger gives an empty optional;
    // leadingInteger also refuses a sign.
    EXPECT_EQ(leadingDecimal("440.5Hz"), 440.5L);
    EXPECT_EQ(leadingDecimal("r5"), 0.0L);
    EXPECT_EQ(leadingDecimal(""), 0.0L);
    EXPECT_EQ(leadingInteger("  16 s"), 16);
    EXPECT_EQ(leadingInteger("64"), 64);
    EXPECT_FALSE(leadingInteger("none").has_value());
    EXPECT_FALSE(leadingInteger(" -3").has_value());
}

TEST(Numbers, FormatAndRoundToEven)
{
    EXPECT_EQ(formatFixed(9.899999618530273, 1), "9.9");
    EXPECT_EQ(formatFixed(40.0, 2), "40.00");
    EXPECT_EQ(formatInt(-2000), "-2000");
    // Ties round to even, so 0.5 gives 0 and -2.5 gives -2; the last check needs a 64-bit result.
    EXPECT_EQ(roundEven(0.5L), 0);
    EXPECT_EQ(roundEven(1.5L), 2);
    EXPECT_EQ(roundEven(2.5L), 2);
    EXPECT_EQ(roundEven(-2.5L), -2);
    EXPECT_EQ(roundEven32(5512.5L), 5512);
    EXPECT_EQ(roundEven(1e12L + 0.5L), 1000000000000LL);
}

TEST(Numbers, LenientReadersOfOtherProgramsFiles)
{
    // leadingWhole saturates at the 32-bit limits and gives 0 when no digits lead.
    constexpr std::int32_t kMax = 2147483647;
    const std::pair<const char*, std::int32_t> wholes[] = {
        {"  +12x", 12}, {"-7:30", -7}, {"", 0}, {"abc", 0}, {"- 5", 0}, {"3.9", 3},
        {"2147483647", kMax}, {"99999999999999999999999", kMax}, {"-99999999999999999999", -kMax - 1},
    };
    for (const auto& [text, value] : wholes)
        EXPECT_EQ(leadingWhole(text), value) << text;

    const long double inf = std::numeric_limits<long double>::infinity();
    // leadingReal stops at an exponent ("1e3" gives 1), overflows to ±infinity and underflows to
    // 0.
    const std::pair<std::string, long double> reals[] = {
        {" 7.83Hz", 7.83L}, {"-.5", -0.5L}, {"+5.", 5.0L}, {".", 0}, {"1e3", 1}, {"", 0}, {"x1", 0},
        {std::string(6000, '9'), inf}, {"-" + std::string(6000, '9'), -inf}, {"0." + std::string(6000, '0') + "1", 0},
    };
    for (const auto& [text, value] : reals)
        EXPECT_EQ(leadingReal(text), value) << text.substr(0, 12);
}
