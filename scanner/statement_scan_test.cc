/*
 * Checks the vector passes against plain searches that go through the statement one position at a
 * time. The plain side keeps an unbounded list of candidates, while the pass has a fixed room, so
 * lists are compared only where the pass calls its own complete. One helper runs a statement
 * through the separate passes and the combined one, with and without the names' search; a sweep
 * over positions, a table of hand-worked statements and random strings feed it. The last test
 * instead holds the either-case test to the combined pass over capitals.
 */
#include "scanner/statement_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace callmap {
namespace {

// The plain searches the passes stand for.
std::size_t plainFunctionKeyword(const std::string& s) {
  // Only the first occurrence counts, and npos, the largest value, fails the comparison with 24 as
  // well. Position 23 is column 24, the last one accepted.
  const std::size_t p = s.find("FUNCTION ");
  return p < 24 ? p : npos;
}

// The marks here carry only the call and the prefix; the candidates go to the vector, which can
// outgrow the array in StatementMarks.
struct PlainMarks {
  StatementMarks marks;
  std::vector<std::pair<std::int32_t, std::int32_t>> candidates;  // name, where it begins
};

// Every name that ends before blanks and a "(", by comparing each name at each "(".
PlainMarks plainMarks(const std::string& s, const std::vector<std::string>* names) {
  PlainMarks plain;
  // Set before the names are looked at, since the first "CALL " is expected even without a search.
  plain.marks.call = s.find("CALL ");
  if (names == nullptr) return plain;
  for (std::size_t q = 0; q < s.size(); ++q) {
    if (s[q] != '(') continue;
    // Counts the columns up to the name's last one: in "      Y = AREA12 (X)" the "(" is at 17 and
    // end steps back over the blank to 16.
    std::size_t end = q;
    while (end > 0 && s[end - 1] == ' ') --end;
    std::vector<std::pair<std::int32_t, std::int32_t>> here;
    for (std::size_t n = 0; n < names->size(); ++n) {
      const std::string& name = (*names)[n];
      // The size test comes first because end - name.size() is unsigned and would wrap for a name
      // longer than the text before it. Nothing is asked of the byte before the name, so REA12
      // matches inside AREA12.
      if (name.size() <= end && s.compare(end - name.size(), name.size(), name) == 0) {
        here.emplace_back(static_cast<std::int32_t>(n),
                          static_cast<std::int32_t>(end - name.size()));
      }
    }
    // A "(" with no name before it must leave the prefix alone: in "      Y = F1(X) + Z2(Y)" it
    // stays 12, from F1.
    if (here.empty()) continue;
    plain.marks.referencePrefix = end;
    // The shorter names first.
    std::sort(here.begin(), here.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    plain.candidates.insert(plain.candidates.end(), here.begin(), here.end());
  }
  return plain;
}

void expectCandidates(const StatementMarks& marks, const PlainMarks& plain, const std::string& s) {
  EXPECT_EQ(marks.referencePrefix, plain.marks.referencePrefix) << '"' << s << '"';
  // Exactly eight candidates still fit; the ninth makes the list incomplete, and its contents are
  // then not compared.
  EXPECT_EQ(marks.candidatesComplete, plain.candidates.size() <= kFunctionCandidateRoom)
      << '"' << s << '"';
  if (!marks.candidatesComplete) return;
  std::vector<std::pair<std::int32_t, std::int32_t>> found;
  for (std::size_t c = 0; c < marks.candidateCount; ++c) {
    found.emplace_back(marks.candidates[c].name, marks.candidates[c].at);
  }
  EXPECT_EQ(found, plain.candidates) << '"' << s << '"';
}

FunctionSearch searchFor(const std::vector<std::string>& names) {
  FunctionSearch search;
  buildFunctionSearch(search, names);
  return search;
}

void expectPlain(const std::string& s, const std::vector<std::string>& names) {
  const FunctionSearch search = searchFor(names);
  EXPECT_EQ(findEarlyFunctionKeyword(s), plainFunctionKeyword(s)) << '"' << s << '"';
  const StatementMarks withNames = markReferences(s, &search);
  const PlainMarks expected = plainMarks(s, &names);
  EXPECT_EQ(withNames.call, expected.marks.call) << '"' << s << '"';
  expectCandidates(withNames, expected, s);
  EXPECT_EQ(markReferences(s, nullptr).call, expected.marks.call) << '"' << s << '"';
  // The pass of both steps at once.
  for (const FunctionSearch* functions : {&search, static_cast<const FunctionSearch*>(nullptr)}) {
    const StatementMarks both = markStatement(s, functions);
    EXPECT_EQ(both.functionKeyword, plainFunctionKeyword(s)) << '"' << s << '"';
    EXPECT_EQ(both.call, expected.marks.call) << '"' << s << '"';
    if (functions != nullptr) {
      expectCandidates(both, expected, s);
    } else {
      // The plain prefix may be above 0 here, as it was worked out with the names; without a
      // search the pass must report none.
      EXPECT_EQ(both.referencePrefix, 0u) << '"' << s << '"';
    }
  }
}

// The passes take 16 columns at a time and end on an overlapping chunk: every word is placed at
// every column of statements of every length around the chunk edges.
TEST(StatementScanTest, FindsEachWordAtEveryColumnOfEveryLength) {
  // Q is also the filler, so a name stands at almost every column with no "(" after it, and none
  // of those may count. Before "X2(" the filler makes QX2 end together with X2.
  const std::vector<std::string> names = {"X2", "QX2", "Q"};
  // The bare CALL and FUNCTION are followed by a Q or the end of the statement, never a blank, so
  // neither may be found.
  for (const std::string word : {"CALL X", "FUNCTION F(X)", "X2(", "X2  (", "CALL", "FUNCTION"}) {
    for (std::size_t length = 0; length <= 50; ++length) {
      for (std::size_t at = 0; at + word.size() <= length; ++at) {
        std::string s(length, 'Q');
        s.replace(at, word.size(), word);
        expectPlain(s, names);
      }
    }
  }
}

TEST(StatementScanTest, Statements) {
  const std::vector<std::string> names = {"A1", "REA12", "G2", "F1"};
  const FunctionSearch search = searchFor(names);
  // Positions count from 0, so the CALL in column 7 is 6; referencePrefix is a number of columns.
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
      {"a name's tail before a (", "      Y = AREA12 (X) + B(1)", npos, npos, 16},
      {"the last such ( counts", "      Y = F1(X) + G2  (Y) + Z(2)", npos, npos, 20},
      {"no name ends before the (", "      Y = F1(X) + Z2(Y)", npos, npos, 12},
      {"a ( in column 1", "(     X = 1", npos, npos, 0},
      {"a ( as the last column", "      Y = A1(", npos, npos, 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findEarlyFunctionKeyword(c.statement), c.functionKeyword) << c.what;
    const StatementMarks marks = markReferences(c.statement, &search);
    EXPECT_EQ(marks.call, c.call) << c.what;
    EXPECT_EQ(marks.referencePrefix, c.referencePrefix) << c.what;
    expectPlain(c.statement, names);
  }
}

// Statements of the bytes that matter, and others, of up to 100 columns.
TEST(StatementScanTest, AgreesWithThePlainSearchesOnRandomStatements) {
  // A fixed seed, with numbers reduced by % instead of a library distribution, gives the same
  // strings on every run.
  std::mt19937 rng(16);
  const std::string kBytes = "CALFUNTIO (X2Q'";
  // Names that are tails of one another, so that several end at one "(".
  const std::vector<std::string> names = {"X2", "2", "QX2", "2X2", "X", "LX", "ALX", "CALX", "T"};
  for (int i = 0; i < 20000; ++i) {
    std::string s(rng() % 101, ' ');
    for (char& c : s) c = kBytes[rng() % kBytes.size()];
    expectPlain(s, names);
    // EXPECT failures do not end the test, so this stops after the first bad statement instead of
    // reporting thousands.
    if (HasFailure()) return;
  }
}

// The test on a statement's text as read agrees with the pass over its capitals, the bytes
// after the text being anything: every length, both cases, the words at every column.
TEST(StatementScanTest, EitherCaseTestAgreesWithThePassOverCapitals) {
  std::mt19937 rng(26);
  const std::string kBytes = "CALcalFUNCTIOfunctio SPsp(X'";
  for (int i = 0; i < 40000; ++i) {
    const std::size_t n = 8 + rng() % 73;
    // The 48 extra bytes cover the reads past n: for n = 8 the first 33 bytes already reach 25
    // beyond it. They are filled with the same letters, so a read that counted them would show.
    std::string text(n + 48, ' ');
    for (char& c : text) c = kBytes[rng() % kBytes.size()];
    if (i % 3 == 0) {  // a whole word somewhere
      const std::string word = i % 2 == 0 ? "cAlL " : "FuNcTiOn ";
      // The word may begin at the last byte before n and run on past it; cut off there, it must
      // not be reported.
      const std::size_t at = rng() % n;
      text.replace(at, std::min(word.size(), text.size() - at), word, 0, text.size() - at);
    }
    std::string statement = text.substr(0, n);
    for (char& c : statement) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    }
    // With no search the prefix stays 0, so foundNothing depends on the two words alone.
    const StatementMarks marks = markStatement(statement, nullptr);
    const bool expected =
        !marks.foundNothing() || statement[kTextStart] == 'S' || statement[kTextStart] == 'P';
    // Equality is asked both ways: a true without a word fails just as a missed word does.
    ASSERT_EQ(mayHoldWordsInEitherCase(text.data(), n), expected)
        << '"' << text.substr(0, n) << '"';
  }
}

}  // namespace
}  // namespace callmap
