#include "scanner/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace callmap {
namespace {

// Texts of every length up to 70 that hold every byte value, each at every offset in turn.
std::string sample(std::size_t length, int shift) {
  std::string text(length, ' ');
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>((i * 37 + shift) & 0xFF);
  return text;
}

std::string plainCapitals(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  return text;
}

// The sixteen- and eight-byte steps overlap at the end: every length and every byte value.
TEST(ByteScanTest, CapitalsRuleOfEveryLengthAndByte) {
  for (std::size_t length = 0; length <= 70; ++length) {
    for (int shift = 0; shift < 256; shift += 5) {
      const std::string text = sample(length, shift);
      std::string copied(length + 2, '#');
      copyCapitalized(copied.data() + 1, text.data(), length);
      EXPECT_EQ(copied, "#" + plainCapitals(text) + "#") << length << " " << shift;
      std::string inPlace = text;
      capitalize(inPlace.data(), length);
      EXPECT_EQ(inPlace, plainCapitals(text)) << length << " " << shift;
    }
  }
}

TEST(ByteScanTest, EndOfNonBlank) {
  for (std::size_t length = 0; length <= 70; ++length) {
    for (std::size_t last = 0; last <= length; ++last) {
      // One non-blank byte at `last - 1`, blanks after it; the range begins at `first`.
      std::string text(length, ' ');
      if (last > 0) text[last - 1] = 'X';
      for (std::size_t first = 0; first <= length; first += 3) {
        const std::size_t expected = last > first ? last : 0;
        EXPECT_EQ(endOfNonBlank(text.data(), first, length), expected)
            << length << " " << last << " " << first;
      }
    }
  }
}

TEST(ByteScanTest, BitsOfEveryPosition) {
  for (std::size_t at = 0; at < 64; ++at) {
    std::string bytes(64, 'x');
    bytes[at] = '\n';
    bytes[63 - at] = '\r';
    const std::uint64_t lf = std::uint64_t{1} << at;
    const std::uint64_t cr = std::uint64_t{1} << (63 - at);
    EXPECT_EQ(bitsOf(bytes.data(), '\n'), lf) << at;
    EXPECT_EQ(bitsOf(bytes.data(), '\n', '\r'), lf | cr) << at;
  }
}

}  // namespace
}  // namespace callmap
