#include "scanner/statement_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace callmap {
namespace {

// The plain searches the passes stand for.
std::size_t plainFunctionKeyword(const std::string& s) {
  const std::size_t p = s.find("FUNCTION ");
  return p < 24 ? p : npos;
}

StatementMarks plainMarks(const std::string& s, const std::array<std::uint8_t, 256>* ends) {
  StatementMarks marks;
  const std::size_t call = s.find("CALL ");
  marks.call = call;
  if (ends == nullptr) return marks;
  for (std::size_t q = 0; q < s.size(); ++q) {
    if (s[q] != '(') continue;
    std::size_t end = q;
    while (end > 0 && s[end - 1] == ' ') --end;
    if (end > 0 && (*ends)[static_cast<unsigned char>(s[end - 1])] != 0) {
      marks.referencePrefix = end;
    }
  }
  return marks;
}

std::array<std::uint8_t, 256> endBytes(const std::string& bytes) {
  std::array<std::uint8_t, 256> ends{};
  for (char c : bytes) ends[static_cast<unsigned char>(c)] = 1;
  return ends;
}

void expectPlain(const std::string& s, const std::array<std::uint8_t, 256>& ends) {
  EXPECT_EQ(findEarlyFunctionKeyword(s), plainFunctionKeyword(s)) << '"' << s << '"';
  const StatementMarks withNames = markReferences(s, &ends);
  const StatementMarks expected = plainMarks(s, &ends);
  EXPECT_EQ(withNames.call, expected.call) << '"' << s << '"';
  EXPECT_EQ(withNames.referencePrefix, expected.referencePrefix) << '"' << s << '"';
  EXPECT_EQ(markReferences(s, nullptr).call, expected.call) << '"' << s << '"';
  // The pass of both steps at once.
  for (const auto* names : {&ends, static_cast<const std::array<std::uint8_t, 256>*>(nullptr)}) {
    const StatementMarks both = markStatement(s, names);
    EXPECT_EQ(both.functionKeyword, plainFunctionKeyword(s)) << '"' << s << '"';
    EXPECT_EQ(both.call, expected.call) << '"' << s << '"';
    EXPECT_EQ(both.referencePrefix, names != nullptr ? expected.referencePrefix : 0)
        << '"' << s << '"';
  }
}

// The passes take 16 columns at a time and end on an overlapping chunk: every word is placed at
// every column of statements of every length around the chunk edges.
TEST(StatementScanTest, FindsEachWordAtEveryColumnOfEveryLength) {
  const auto ends = endBytes("X2");
  for (const std::string word : {"CALL X", "FUNCTION F(X)", "X2(", "X2  (", "CALL", "FUNCTION"}) {
    for (std::size_t length = 0; length <= 50; ++length) {
      for (std::size_t at = 0; at + word.size() <= length; ++at) {
        std::string s(length, 'Q');
        s.replace(at, word.size(), word);
        expectPlain(s, ends);
      }
    }
  }
}

TEST(StatementScanTest, Statements) {
  const auto ends = endBytes("12");
  struct Case {
    const char* what;
    std::string statement;
    std::size_t functionKeyword;
    std::size_t call;
    std::size_t referencePrefix;
  } cases[] = {
      {"CALL in the text", "      CALL INIT(A)", npos, 6, 0},
      {"only the first CALL", "      IF (NRECALL .GT. 0) CALL RESET", npos, 13, 0},
      {"CALL at the very end has no blank", "      X = RECALL", npos, npos, 0},
      {"keyword in column 24", "      DOUBLE PRECISION FUNCTION G(X)", 23, npos, 0},
      {"keyword in column 25 is too late", "      DOUBLE PRECISION  FUNCTION G(X)", npos, npos, 0},
      {"FUNCTION without its blank", "      FUNCTIONX(1)", npos, npos, 0},
      {"a name ending in 1 or 2 before a (", "      Y = AREA12 (X) + B(1)", npos, npos, 16},
      {"the last such ( counts", "      Y = F1(X) + G2  (Y) + Z(2)", npos, npos, 20},
      {"a ( in column 1", "(     X = 1", npos, npos, 0},
      {"a ( as the last column", "      Y = A1(", npos, npos, 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findEarlyFunctionKeyword(c.statement), c.functionKeyword) << c.what;
    const StatementMarks marks = markReferences(c.statement, &ends);
    EXPECT_EQ(marks.call, c.call) << c.what;
    EXPECT_EQ(marks.referencePrefix, c.referencePrefix) << c.what;
    expectPlain(c.statement, ends);
  }
}

// Statements of the bytes that matter, and others, of up to 100 columns.
TEST(StatementScanTest, AgreesWithThePlainSearchesOnRandomStatements) {
  std::mt19937 rng(16);
  const std::string kBytes = "CALFUNTIO (X2Q'";
  const auto ends = endBytes("X2");
  for (int i = 0; i < 20000; ++i) {
    std::string s(rng() % 101, ' ');
    for (char& c : s) c = kBytes[rng() % kBytes.size()];
    expectPlain(s, ends);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace callmap
