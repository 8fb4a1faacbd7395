#include "scanner/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::TempDir;

std::vector<std::string> linesOf(const std::string& bytes) {
  TempDir dir;
  dir.write("F.FOR", bytes);
  LineReader reader;
  EXPECT_TRUE(openLineReader(reader, dir.path / "F.FOR"));
  std::vector<std::string> lines;
  std::string_view text;
  for (;;) {
    const ReadOutcome outcome = readLine(reader, text);
    EXPECT_NE(outcome, ReadOutcome::kFailure);
    if (outcome != ReadOutcome::kLine) break;
    // A block of 64 bytes may be loaded at any byte of the text: under AddressSanitizer a
    // read past the buffer or the spill stops the test.
    volatile char past = text.data()[text.size() + kReadBufferSlack - 1];
    (void)past;
    lines.emplace_back(text);
  }
  return lines;
}

TEST(LineReaderTest, Lines) {
  using namespace std::string_literals;
  const std::string a80(80, 'a'), b81 = std::string(80, 'b') + "X";
  const std::string huge(300000, 'h');
  // A line that begins 10 bytes before the end of the first buffer fill and ends after it.
  const std::string first(kReadBufferSize - 11, 'f');
  const std::string across = "call across(" + std::string(40, 'a') + ")";
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> texts;
  } cases[] = {
      {"LF", "A\nB\n", {"A", "B"}},
      {"CR LF", "A\r\nB\r\n", {"A", "B"}},
      {"LF and CR LF", "A\nB\r\n\n", {"A", "B", ""}},
      {"CR in mid-line ends the text", "AB\rCD\nE\n", {"AB", "E"}},
      {"empty file", "", {}},
      {"empty line", "\n\n", {"", ""}},
      {"80 bytes", a80 + "\nZ\n", {a80, "Z"}},
      {"more than 80 bytes, whole", b81 + "\nZ\n", {b81, "Z"}},
      {"80 bytes and CR LF", a80 + "\r\nZ\r\n", {a80, "Z"}},
      {"CR after column 80", b81 + "\rCD\nZ\n", {b81, "Z"}},
      {"LF far after column 80",
       b81 + std::string(200, 'c') + "\nZ",
       {b81 + std::string(200, 'c'), "Z"}},
      {"last line without LF", "A\nB", {"A", "B"}},
      {"Ctrl-Z at the end", "A\n\x1A", {"A"}},
      {"Ctrl-Z and NUL at the end", "A\n\x1A\0\x1A"s, {"A"}},
      {"Ctrl-Z ending the last line", "A\x1A", {"A"}},
      {"Ctrl-Z not at the end",
       "A\x1A"
       "B\n",
       {"A\x1A"
        "B"}},
      {"Ctrl-Z line followed by LF", "A\n\x1A\n", {"A", "\x1A"}},
      {"NUL inside a line", "A\0B\n"s, {"A\0B"s}},
      {"tab is one byte", "\tCALL X\n", {"\tCALL X"}},
      {"longer than the read buffer", huge + "\nX", {huge, "X"}},
      {"across two buffer fills", first + "\n" + across + "\nZ\n", {first, across, "Z"}},
      {"across two buffer fills, CR LF", first + "\r\n" + across + "\r\nZ", {first, across, "Z"}},
      {"end junk beyond the read buffer", "X\n" + a80 + std::string(300000, '\x1A'), {"X", a80}},
      {"end junk only, beyond the read buffer", "X\n" + std::string(300000, '\0'), {"X"}},
      {"CR then junk at the end", "AB\r\x1A", {"AB"}},
  };
  for (const Case& c : cases) EXPECT_EQ(linesOf(c.bytes), c.texts) << c.what;
}

// Lines are taken from breaks found 64 bytes at a time, in 64 KB reads: lines of every length
// from 0 to 140, ending in LF, CR LF or a CR in mid-line, over several reads, give what the
// plain rule gives.
TEST(LineReaderTest, LinesOfEveryLengthOverManyReads) {
  std::string bytes;
  std::vector<std::string> texts;
  for (int i = 0; bytes.size() < 300000; ++i) {
    std::string text;
    for (int k = 0; k < i % 141; ++k) text += static_cast<char>('A' + (i + k) % 26);
    const int ending = i % 7;
    bytes += text;
    if (ending == 5) {
      bytes += "\r\n";
    } else if (ending == 6) {
      bytes += "\rTAIL\n";
    } else {
      bytes += "\n";
    }
    texts.push_back(text);
  }
  EXPECT_EQ(linesOf(bytes), texts);
  // Without any CR only line feeds are looked for. Files of short lines, of several sizes, so
  // that the last read ends anywhere in a 64-byte window, with older bytes after it.
  for (std::size_t size = 140000; size < 140064; size += 9) {
    std::string lf;
    std::vector<std::string> lfTexts;
    for (int i = 0; lf.size() < size; ++i) {
      const std::string text(static_cast<std::size_t>(i % 13), 'L');
      lf += text + "\n";
      lfTexts.push_back(text);
    }
    EXPECT_EQ(linesOf(lf), lfTexts) << size;
  }
}

bool holdsPair(std::string_view text) {
  for (std::size_t k = 0; k + 1 < text.size(); ++k) {
    if ((text[k] | 0x20) == 'f' && (text[k + 1] | 0x20) == 'u') return true;
  }
  return false;
}

// The pass over lines without "FU" (in either case) passes over only such lines, counts each,
// and leaves the next line to be read; runs of thousands of lines without it overflow the
// byte counters many times over, and the pair stands at every column, across block edges.
TEST(LineReaderTest, SkipsExactlyTheLinesWithoutThePair) {
  std::vector<std::string> texts;
  std::string bytes;
  for (int i = 0; bytes.size() < 400000; ++i) {
    // Long runs of short lines first (many line feeds at each byte of a block), then the pair
    // often.
    const std::size_t length = static_cast<std::size_t>(i < 12000 ? i % 3 : i * 7 % 83);
    std::string text(length, 'A' + static_cast<char>(i % 5));
    const int gap = i < 12000 ? 3001 : 37;
    if (i % gap == gap - 1 && text.size() >= 2) {
      const std::size_t at = static_cast<std::size_t>(i) % text.size();
      text.replace(at, 2, i % 3 == 0 ? "fu" : (i % 3 == 1 ? "FU" : "fU"));
    }
    if (i % 11 == 0) text += 'F';  // "F" at the end of a line, "U" at the next one's start
    if (i % 11 == 1) text.insert(0, "U");
    bytes += text + "\n";
    texts.push_back(text);
  }
  TempDir dir;
  dir.write("F.FOR", bytes);
  LineReader reader;
  ASSERT_TRUE(openLineReader(reader, dir.path / "F.FOR"));
  std::size_t next = 0;
  std::string_view text;
  for (;;) {
    const std::size_t skipped = skipLinesWithoutPair(reader, 'F', 'U');
    ASSERT_LE(next + skipped, texts.size());
    for (std::size_t k = next; k < next + skipped; ++k) ASSERT_FALSE(holdsPair(texts[k])) << k;
    next += skipped;
    const ReadOutcome outcome = readLine(reader, text);
    ASSERT_NE(outcome, ReadOutcome::kFailure);
    if (outcome != ReadOutcome::kLine) break;
    ASSERT_LT(next, texts.size());
    ASSERT_EQ(text, texts[next]) << next;
    ++next;
  }
  EXPECT_EQ(next, texts.size());
}

// A line peeked at is the line read next; most lines can be peeked at, those that end past the
// bytes read or in a carriage return cannot.
TEST(LineReaderTest, PeekedLineIsTheNextOneRead) {
  std::string bytes;
  std::vector<std::string> texts;
  for (int i = 0; bytes.size() < 200000; ++i) {
    const std::string text(static_cast<std::size_t>(i * 13 % 97), static_cast<char>('A' + i % 26));
    bytes += text + (i % 50 == 49 ? "\r\n" : "\n");
    texts.push_back(text);
  }
  TempDir dir;
  dir.write("F.FOR", bytes);
  LineReader reader;
  ASSERT_TRUE(openLineReader(reader, dir.path / "F.FOR"));
  std::string_view text;
  ASSERT_EQ(readLine(reader, text), ReadOutcome::kLine);
  std::size_t next = 1, peeked = 0;
  for (;; ++next) {
    std::string_view ahead;
    const bool known = peekLine(reader, ahead);
    const std::string copy(ahead);
    if (readLine(reader, text) != ReadOutcome::kLine) {
      EXPECT_FALSE(known);
      break;
    }
    ASSERT_LT(next, texts.size());
    ASSERT_EQ(text, texts[next]) << next;
    if (known) {
      ++peeked;
      ASSERT_EQ(copy, text) << next;
    }
    if (next % 50 == 49) {
      EXPECT_FALSE(known) << next;  // ends in a carriage return
    }
  }
  EXPECT_EQ(next, texts.size());
  EXPECT_GT(peeked, texts.size() * 9 / 10);
}

TEST(LineReaderTest, OpensOnlyRegularFiles) {
  TempDir dir;
  std::filesystem::create_directory(dir.path / "D.FOR");
  LineReader reader;
  EXPECT_FALSE(openLineReader(reader, dir.path / "D.FOR"));
  EXPECT_FALSE(openLineReader(reader, dir.path / "MISSING.FOR"));
  dir.write("R.FOR", "X\n");
  std::filesystem::permissions(dir.path / "R.FOR", std::filesystem::perms::owner_read);
  EXPECT_TRUE(openLineReader(reader, dir.path / "R.FOR"));
}

}  // namespace
}  // namespace callmap
