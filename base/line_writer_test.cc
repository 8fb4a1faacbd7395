/*
 * Checks the line writer by laying requests out into a LineOutput and comparing the collected
 * `bytes` with text built by hand. The requests stay far below the default delivery size, so the
 * bytes remain in memory and a test needs a stream only to check delivery itself. Files and
 * console are the same type told apart by `isConsole`, so a test picks the layout by setting flags
 * before the first write. Where two paths should agree, both are run on the same text and
 * compared.
 */
#include "base/line_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace callmap {
namespace {

// A default LineOutput counts as a file, but its descriptor is -1: a request that reached the
// delivery size would fail to be written and lose its bytes. Keep the requests small here.
std::string fileBytes(std::initializer_list<LineItem> items) {
  LineOutput out;
  writeFree(out, items);
  return out.bytes;
}

// Requests of text alone take the direct layout; the empty request and those with a number take
// the general one, so the table covers both. A number after text is padded to 11 columns, so 12
// gets 9 blanks in front; a number right after a number is padded to 12, so the 2 following the 1
// gets 11.
TEST(LineWriterTest, FreeLayoutToFile) {
  const std::string s79(79, 'a'), s80(80, 'b'), s100(100, 'c');
  const std::string name20 = "MAIN.FOR            ";
  struct Case {
    const char* what;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"one short item", fileBytes({"Found."}), " Found.\r\n"},
      {"two items side by side", fileBytes({"FILE: ", name20}), " FILE: " + name20 + "\r\n"},
      {"no item", fileBytes({}), " \r\n"},
      {"100 characters wrap after 79", fileBytes({s100}),
       " " + s100.substr(0, 79) + "\r\n " + s100.substr(79) + "\r\n"},
      {"80 characters", fileBytes({s80}), " " + s80.substr(0, 79) + "\r\n b\r\n"},
      {"exactly 79 characters leave a record of one blank", fileBytes({s79}),
       " " + s79 + "\r\n \r\n"},
      {"items totalling 79", fileBytes({std::string(40, 'x'), std::string(39, 'y')}),
       " " + std::string(40, 'x') + std::string(39, 'y') + "\r\n \r\n"},
      {"wrap inside the second item", fileBytes({std::string(70, 'x'), std::string(20, 'y')}),
       " " + std::string(70, 'x') + std::string(9, 'y') + "\r\n " + std::string(11, 'y') + "\r\n"},
      {"integer in 11 columns", fileBytes({"LINE# ", 12, ": ", "X"}), " LINE#          12: X\r\n"},
      {"negative integer", fileBytes({"LINE# ", -7}), " LINE#          -7\r\n"},
      {"second integer in 12 columns", fileBytes({"LINE# ", 1, 2}),
       " LINE#           1           2\r\n"},
      {"trailing blanks are written", fileBytes({"A  "}), " A  \r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.bytes, c.expected) << c.what;
}

TEST(LineWriterTest, FreeLayoutCountingUtf8Characters) {
  const std::string bar = "\xE2\x94\x82";  // one character, three bytes
  auto utf8Bytes = [](std::initializer_list<LineItem> items) {
    LineOutput out;
    // Counting columns also sends requests of text alone through the general layout, never the
    // direct one.
    out.countColumns = true;
    writeFree(out, items);
    return out.bytes;
  };
  std::string bars80;
  // 80 characters in 240 bytes. The first record must take 237 bytes; a cut by bytes at 79 would
  // take 26 bars and the first byte of the 27th.
  for (int i = 0; i < 80; ++i) bars80 += bar;
  struct Case {
    const char* what;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"ASCII as without counting", utf8Bytes({std::string(80, 'b')}),
       " " + std::string(79, 'b') + "\r\n b\r\n"},
      {"80 characters of three bytes wrap after 79 characters", utf8Bytes({bars80}),
       " " + bars80.substr(0, 79 * 3) + "\r\n " + bar + "\r\n"},
      {"the 79th character ends the record whole", utf8Bytes({std::string(78, 'a') + bar + "xy"}),
       " " + std::string(78, 'a') + bar + "\r\n xy\r\n"},
      {"78 characters fit", utf8Bytes({std::string(77, 'a') + bar}),
       " " + std::string(77, 'a') + bar + "\r\n"},
      {"79 characters leave a record of one blank", utf8Bytes({std::string(77, 'a'), bar, "z"}),
       " " + std::string(77, 'a') + bar + "z\r\n \r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.bytes, c.expected) << c.what;
}

TEST(LineWriterTest, RecordsCountEveryLineOfAFile) {
  const std::string bar = "\xE2\x94\x82";  // one column with countColumns
  struct Case {
    const char* what;
    bool countColumns;
    std::vector<std::string> requests;  // each written as one free-layout item
    // The records of the requests alone, without the fixed line written after them. Example: 158
    // characters fill two records, and a third of one blank follows.
    std::int64_t records;
  } cases[] = {
      {"short lines and an empty request", false, {"a", "", "b"}, 3},
      {"79 characters leave a second record", false, {std::string(79, 'x')}, 2},
      {"158 characters make three", false, {std::string(158, 'x')}, 3},
      {"UTF-8 counted by characters", true, {std::string(78, 'a') + bar + "xy", bar}, 3},
  };
  for (const Case& c : cases) {
    LineOutput out;
    out.countColumns = c.countColumns;
    for (const std::string& text : c.requests) {
      // An empty string stands for a request without items, which takes the general layout even
      // for a file; an empty text item would take the direct one.
      if (text.empty()) {
        writeFree(out, {});
      } else {
        writeFree(out, {text});
      }
    }
    writeFixed(out, "Maximum sublevels: ", 5);
    // The added 1 is the fixed line, which must be counted like a free record.
    EXPECT_EQ(out.records, c.records + 1) << c.what;
    std::int64_t lineEnds = 0;
    // The search resumes at the line feed of the pair just found, so no pair is counted twice.
    for (std::size_t at = out.bytes.find(kLineEnd); at != std::string::npos;
         at = out.bytes.find(kLineEnd, at + 1)) {
      ++lineEnds;
    }
    EXPECT_EQ(out.records, lineEnds) << c.what;
  }
}

// The prefix takes 6 columns for the label, 11 for the number and 2 for the colon and blank, 19 in
// all, which leaves 60 of the 79.
TEST(LineWriterTest, LineNumberLineWrapsAfterSixtyCharactersOfSourceLine) {
  const std::string line = std::string(60, 'L') + std::string(20, 'R');
  EXPECT_EQ(fileBytes({"LINE# ", 123, ": ", line}), " LINE#         123: " + std::string(60, 'L') +
                                                        "\r\n " + std::string(20, 'R') + "\r\n");
}

TEST(LineWriterTest, FixedLayout) {
  LineOutput file;
  writeFixed(file, "Maximum sublevels: ", 50);
  writeFixed(file, "Maximum sublevels: ", 5);
  EXPECT_EQ(file.bytes, "Maximum sublevels:  50\r\nMaximum sublevels:   5\r\n");

  LineOutput console;
  console.isConsole = true;
  // The console drops the first character of a fixed record too, so the text starts with a blank
  // to be given up; without it the M would be lost.
  writeFixed(console, " Maximum sublevels: ", 50);
  EXPECT_EQ(console.bytes, "Maximum sublevels:  50");
}

TEST(LineWriterTest, ConsoleRecordsEndInFrontOfTheNextLine) {
  LineOutput console;
  console.isConsole = true;
  writeFree(console, {"first"});
  EXPECT_EQ(console.bytes, "first");  // no line end in front of the first record
  writeFree(console, {});
  // The 79 characters fill one record and a second of one blank follows. That second record shows
  // nothing, but it writes the line end seen after the last z.
  writeFree(console, {std::string(79, 'z')});
  EXPECT_EQ(console.bytes, "first\r\n\r\n" + std::string(79, 'z') + "\r\n");
}

TEST(LineWriterTest, StopMessages) {
  LineOutput first;
  first.isConsole = true;
  stopMessage(first, "Program-name wrong");
  EXPECT_EQ(first.bytes, "Program-name wrong\r\n");
  // A stop message writes its own line end and leaves the flag as it found it: false here, true
  // below, where a line was open before.
  EXPECT_FALSE(first.consoleLineOpen);

  LineOutput after;
  after.isConsole = true;
  writeFree(after, {"Searching for ", "X.029"});
  stopMessage(after, "Program source not found in this directory.");
  EXPECT_EQ(after.bytes, "Searching for X.029\r\nProgram source not found in this directory.\r\n");
  EXPECT_TRUE(after.consoleLineOpen);  // the end of the run adds the empty line
}

TEST(LineWriterTest, DeliveryToStream) {
  std::ostringstream stream;
  LineOutput console;
  console.isConsole = true;
  console.stream = &stream;
  writeFree(console, {"a"});
  EXPECT_TRUE(deliverOutput(console));
  EXPECT_EQ(stream.str(), "a");
  EXPECT_TRUE(console.bytes.empty());
}

TEST(LineWriterTest, PiecesGiveTheBytesOfTheJoinedItem) {
  // Pieces that end before, at and after the 79th and 158th characters, empty ones included.
  const std::vector<std::vector<std::size_t>> splits = {
      {0},        {5},          {78},       {79},          {80},           {10, 20, 30},
      {40, 39},   {40, 40},     {78, 1, 1}, {0, 79, 0},    {100, 58, 1},   {79, 79},
      {2, 6, 20}, {60, 30, 70}, {158, 0},   {1, 1, 1, 76}, {30, 49, 79, 1}};
  for (const auto& lengths : splits) {
    std::vector<std::string> texts;
    std::string joined;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
      // Each piece has its own letter, so a lost, repeated or swapped piece changes the bytes and
      // not just their length.
      texts.push_back(std::string(lengths[i], static_cast<char>('a' + i)));
      joined += texts.back();
    }
    // The views point into `texts`, so they are taken only once it has stopped growing; a later
    // push_back could move the strings. They are padded to four with empty views because a braced
    // list has a fixed number of items.
    std::vector<std::string_view> views(texts.begin(), texts.end());
    while (views.size() < 4) views.emplace_back();
    // A file's text items take the direct layout; counted columns of ASCII text take the
    // general one, with the same bytes. The console joins them in the general layout too.
    LineOutput pieces, general;
    general.countColumns = true;
    writeFree(pieces, {views[0], views[1], views[2], views[3]});
    writeFree(general, {joined});
    EXPECT_EQ(pieces.bytes, general.bytes) << joined.size();
    EXPECT_EQ(pieces.records, general.records) << joined.size();
    LineOutput consolePieces, consoleWhole;
    consolePieces.isConsole = consoleWhole.isConsole = true;
    writeFree(consolePieces, {views[0], views[1], views[2], views[3]});
    writeFree(consoleWhole, {joined});
    EXPECT_EQ(consolePieces.bytes, consoleWhole.bytes) << joined.size();
  }
}

// Numbers as std::to_string writes them, appended to what is there.
TEST(LineWriterTest, DecimalAsToString) {
  // The values lie around the steps of two digits: 99 is written as one pair, 100 as the pair 00
  // and then a single 1. INT64_MIN has no positive counterpart in 64 signed bits, so it checks
  // that the magnitude is taken unsigned.
  const std::int64_t values[] = {0,    7,     9,       10,        99,        100,
                                 101,  999,   1000,    -1,        -10,       -99,
                                 -100, 65536, 1 << 30, INT64_MAX, INT64_MIN, 1234567890123};
  for (const std::int64_t value : values) {
    std::string text = "x";
    appendDecimal(text, value);
    EXPECT_EQ(text, "x" + std::to_string(value)) << value;
  }
}

}  // namespace
}  // namespace callmap
