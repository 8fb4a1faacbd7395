#include "scanner/byte_blocks.h"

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
TEST(ByteBlocksTest, CapitalsRuleOfEveryLengthAndByte) {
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

TEST(ByteBlocksTest, EndOfNonBlank) {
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

TEST(ByteBlocksTest, LineBreaksAtEveryPosition) {
  for (std::size_t at = 0; at < 64; ++at) {
    std::string bytes(64, 'x');
    bytes[at] = '\n';
    bytes[63 - at] = '\r';
    const std::uint64_t lf = std::uint64_t{1} << at;
    const std::uint64_t cr = std::uint64_t{1} << (63 - at);
    EXPECT_EQ(lineFeeds(bytes.data()), lf) << at;
    EXPECT_EQ(lineBreaks(bytes.data()), lf | cr) << at;
  }
}

// The masks of sixteen bytes against their plain definitions: every byte value at every place,
// next to every other byte value that matters, and the letter pairs in every case.
TEST(ByteBlocksTest, SixteenByteMasksAgreeWithThePlainTests) {
  const auto isName = [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  };
  const std::string neighbours = "FUfu\x86\xA6\x06\x26 _";  // also the letters with other high bits
  for (int value = 0; value < 256; ++value) {
    for (const char next : neighbours) {
      for (std::size_t at = 0; at < 16; ++at) {
        std::string bytes(17, 'Q');
        bytes[at] = static_cast<char>(value);
        bytes[at + 1] = next;
        unsigned byte = 0, pair = 0, folded = 0, name = 0;
        for (std::size_t k = 0; k < 16; ++k) {
          const auto c = static_cast<unsigned char>(bytes[k]);
          const auto d = static_cast<unsigned char>(bytes[k + 1]);
          byte |= unsigned{c == 'F'} << k;
          pair |= unsigned{c == 'F' && d == 'U'} << k;
          folded |= unsigned{(c == 'F' || c == 'f') && (d == 'U' || d == 'u')} << k;
          name |= unsigned{isName(c)} << k;
        }
        ASSERT_EQ(byteMask16(bytes.data(), 'F'), byte) << value << " " << at;
        ASSERT_EQ(pairMask16(bytes.data(), 'F', 'U'), pair) << value << " " << at;
        ASSERT_EQ(foldedPairMask16(bytes.data(), 'F', 'U'), folded) << value << " " << at;
        ASSERT_EQ(nameMask16(bytes.data()), name) << value << " " << at;
      }
    }
  }
}

// The free-form normal form: only "a" to "z" and the tab change, to capitals and a blank.
TEST(ByteBlocksTest, NormalFormOfEveryByte) {
  for (int first = 0; first < 256; first += 16) {
    char bytes[16], normal[16];
    for (int k = 0; k < 16; ++k) bytes[k] = static_cast<char>(first + k);
    store16(normal, normalized16(load16(bytes)));
    for (int k = 0; k < 16; ++k) {
      const char c = bytes[k];
      const char expected = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20)
                            : c == '\t'          ? ' '
                                                 : c;
      EXPECT_EQ(normal[k], expected) << first + k;
    }
  }
}

// Counters of line feeds, flushed before a byte counter could wrap.
TEST(ByteBlocksTest, ByteCountersSumWhatTheyCounted) {
  Bytes16 counters = every16(0);
  std::string bytes(16, 'x');
  bytes[3] = bytes[9] = bytes[15] = '\n';
  for (int i = 0; i < 255; ++i) counters = count16(counters, equal16(load16(bytes.data()), '\n'));
  EXPECT_EQ(sum16(counters), 3u * 255u);
}

// A short text's chunk holds its bytes and zeros after them, whatever lies past it; the next
// chunk is the same moved down by one.
TEST(ByteBlocksTest, ShortChunkOfEveryLength) {
  for (std::size_t n = 0; n < 16; ++n) {
    std::string bytes(32, '\xFF');
    for (std::size_t k = 0; k < n; ++k) bytes[k] = static_cast<char>('a' + k);
    char chunk[16], next[16];
    const Bytes16 v = loadShort16(bytes.data(), n);
    store16(chunk, v);
    store16(next, nextBytes16(v));
    std::string expected(16, '\0');
    expected.replace(0, n, bytes, 0, n);
    EXPECT_EQ(std::string(chunk, 16), expected) << n;
    EXPECT_EQ(std::string(next, 16), expected.substr(1) + '\0') << n;
  }
}

}  // namespace
}  // namespace callmap
