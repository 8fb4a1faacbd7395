#include "scanner/function_search.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scanner/statement_text.h"

namespace callmap {
namespace {

// Distinct names of 1 to maxLength of these bytes.
std::vector<std::string> makeNames(std::mt19937& rng, std::size_t count, std::size_t maxLength,
                                   const std::string& kBytes) {
  std::set<std::string> seen;
  std::vector<std::string> names;
  while (names.size() < count) {
    std::string name;
    const std::size_t length = 1 + rng() % maxLength;
    for (std::size_t i = 0; i < length; ++i) name += kBytes[rng() % kBytes.size()];
    if (seen.insert(name).second) names.push_back(name);
  }
  return names;
}

// Statements made of pieces of the names, blanks, "(" and other bytes.
std::string makeStatement(std::mt19937& rng, const std::vector<std::string>& names) {
  static const std::string kOther = " ( ),=+'ABC0";
  std::string text = "      ";
  const std::size_t pieces = rng() % 12;
  for (std::size_t p = 0; p < pieces; ++p) {
    if (rng() % 3 == 0) {
      text += kOther[rng() % kOther.size()];
    } else {
      const std::string& name = names[rng() % names.size()];
      text += name.substr(rng() % 2, name.size());
    }
  }
  return text;
}

// Every occurrence of every name, as (name, position) pairs, by one find after another.
std::multiset<std::pair<std::int32_t, std::int32_t>> everyOccurrence(
    const std::vector<std::string>& names, const std::string& text) {
  std::multiset<std::pair<std::int32_t, std::int32_t>> occurrences;
  for (std::size_t n = 0; n < names.size(); ++n) {
    for (std::size_t at = text.find(names[n]); at != std::string::npos;
         at = text.find(names[n], at + 1)) {
      occurrences.emplace(static_cast<std::int32_t>(n), static_cast<std::int32_t>(at));
    }
  }
  return occurrences;
}

void expectSameAsPlain(const std::vector<std::string>& names, std::uint32_t seed,
                       bool expectAutomaton) {
  std::mt19937 rng(seed);
  FunctionSearch fast;
  buildFunctionSearch(fast, names);
  EXPECT_EQ(fast.built, expectAutomaton);
  FunctionMatches fastMatches, plain;
  for (int i = 0; i < 3000; ++i) {
    const std::string text = makeStatement(rng, names);
    findFunctionNames(fast, names, text, fastMatches);
    findFunctionNamesPlain(names, text, plain);
    ASSERT_EQ(fastMatches.found, plain.found) << "statement: " << text;
    for (std::int32_t n : plain.found) {
      ASSERT_EQ(fastMatches.firstAt[static_cast<std::size_t>(n)],
                plain.firstAt[static_cast<std::size_t>(n)])
          << "name " << names[static_cast<std::size_t>(n)] << " in: " << text;
    }
    findFunctionOccurrences(fast, names, text, fastMatches);
    std::multiset<std::pair<std::int32_t, std::int32_t>> found;
    for (std::size_t k = 0; k < fastMatches.occurrenceNames.size(); ++k) {
      found.emplace(fastMatches.occurrenceNames[k], fastMatches.occurrenceAt[k]);
    }
    ASSERT_EQ(found, everyOccurrence(names, text)) << "statement: " << text;

    // The occurrences that begin a word in front of a "(", in the automaton's order.
    std::vector<std::pair<std::int32_t, std::int32_t>> expected, words;
    for (std::size_t k = 0; k < fastMatches.occurrenceNames.size(); ++k) {
      const auto at = static_cast<std::size_t>(fastMatches.occurrenceAt[k]);
      const std::string& name = names[static_cast<std::size_t>(fastMatches.occurrenceNames[k])];
      const std::size_t open = text.find_first_not_of(' ', at + name.size());
      if ((at == 0 || !isNameCharacter(text[at - 1])) && open != std::string::npos &&
          text[open] == '(') {
        expected.emplace_back(fastMatches.occurrenceNames[k], fastMatches.occurrenceAt[k]);
      }
    }
    findFunctionReferenceWords(fast, names, text, fastMatches);
    for (std::size_t k = 0; k < fastMatches.occurrenceNames.size(); ++k) {
      words.emplace_back(fastMatches.occurrenceNames[k], fastMatches.occurrenceAt[k]);
    }
    ASSERT_EQ(words, expected) << "statement: " << text;
  }
}

// Also: every occurrence, for the free-form references.
TEST(FunctionSearch, FindsTheFirstOccurrenceOfEveryNameAsThePlainSearchDoes) {
  // Bytes that make names overlap: prefixes, suffixes and infixes of one another.
  const std::string kOverlapping = "ABCAAB0123_$X\x8E";
  std::string kPrintable;  // every byte but blank, "(" and small letters
  for (int c = '!'; c <= 0xFF; ++c) {
    if (c != '(' && (c < 'a' || c > 'z')) kPrintable += static_cast<char>(c);
  }
  const struct {
    std::size_t names;
    std::size_t maxLength;
    std::string bytes;
    bool automaton;
  } cases[] = {
      {1, 1, "A", true},             // a single one-character name
      {5, 3, kOverlapping, true},    // few short names: heavy overlap
      {60, 6, kOverlapping, true},   // many short names
      {500, 8, kOverlapping, true},  // a full FunctionNameList
      {60, 6, "ABCAAB0123_", true},  // names made as in code
      {60, 4, "AB B0", true},        // names holding blanks, which may end before "("
      {500, 63, kPrintable, false},  // long names of many bytes: too large a table, the
                                     // plain search is used
  };
  std::uint32_t seed = 1;
  for (const auto& c : cases) {
    std::mt19937 rng(seed);
    SCOPED_TRACE("names " + std::to_string(c.names) + " of up to " + std::to_string(c.maxLength) +
                 " of " + c.bytes);
    expectSameAsPlain(makeNames(rng, c.names, c.maxLength, c.bytes), seed++, c.automaton);
  }
}

TEST(FunctionSearch, ReportsNamesInListOrderEachOnce) {
  const std::vector<std::string> names = {"SUM", "F", "G", "CHECKSUM"};
  FunctionSearch search;
  buildFunctionSearch(search, names);
  FunctionMatches matches;
  findFunctionNames(search, names, "      S = CHECKSUM(A) + G(F(X)) + SUM(B) + F(Y)", matches);
  EXPECT_EQ(matches.found, (std::vector<std::int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(matches.firstAt[0], 15);  // SUM first stands at the end of CHECKSUM
  EXPECT_EQ(matches.firstAt[1], 26);
  EXPECT_EQ(matches.firstAt[2], 24);
  EXPECT_EQ(matches.firstAt[3], 10);
  findFunctionNames(search, names, "      X = 1", matches);
  EXPECT_TRUE(matches.found.empty());
}

TEST(FunctionSearch, TellsCodeAsReadThatMayHoldAReference) {
  const std::vector<std::string> names = {"AREA_1", "F"};
  FunctionSearch search;
  buildFunctionSearch(search, names);
  const struct {
    std::string_view code;
    bool may;
  } cases[] = {
      {"x = area_1(r)", true},                           // small letters as read
      {"x = Area_1 \t (r)", true},                       // blanks and tabs before "("
      {"x = b(i) + c(j, k) * d(1)", false},              // other names before "("
      {"x = area_1 + f", false},                         // no "(" after them
      {"x = xf(1)", true},                               // F ends there: may be, not judged
      {"print *, 'f(x)'", true},                         // in a constant: not judged
      {"y = fx(1) + a(2) + b(3) + c(4) + ff(5)", true},  // beyond 16 bytes
      {"y = fx(1) + a(2) + b(3) + c(4) + gg(5)", false},
      {"", false},
  };
  for (const auto& c : cases) {
    // Readable bytes after the code, which a "(" there does not change.
    const std::string padded = std::string(c.code) + std::string(16, '(');
    const std::string_view code = std::string_view(padded).substr(0, c.code.size());
    EXPECT_EQ(mayHoldFunctionReference(search, code), c.may) << c.code;
  }

  // Names that hold small letters or blanks, or none at all.
  FunctionSearch small, none;
  buildFunctionSearch(small, {"f"});
  const std::string code = "x = b(1)" + std::string(16, ' ');
  EXPECT_TRUE(mayHoldFunctionReference(small, std::string_view(code).substr(0, 8)));
  buildFunctionSearch(none, {});
  EXPECT_FALSE(mayHoldFunctionReference(none, std::string_view(code).substr(0, 8)));
}

}  // namespace
}  // namespace callmap
