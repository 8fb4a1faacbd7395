#include "discovery/list_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "discovery/directory_search.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::TempDir;
using Names = std::vector<std::string>;

Names listed(const std::filesystem::path& dir, std::string_view pattern,
             int maxCount = kListingCapacity) {
  Names names;
  const int count = listDirectory(dir, pattern, maxCount, names);
  EXPECT_EQ(count, static_cast<int>(names.size()));
  return names;
}

TEST(ListedNameOrderTest, BlankFilledUnsignedBytes) {
  // Each list is in ascending order.
  const Names orders[] = {
      // Blank and "." sort below digits and letters.
      {"A", "A.FOR", "A1.FOR", "AB.FOR"},
      // Capitals before small letters, bytes above 7F last.
      {"B.FOR", "Z.FOR", "a.for", "\xC4.FOR"},
      // Past 12 characters the shorter name is filled to the longer one's length.
      {"ABCDEFGHIJKLM.FOR", "ABCDEFGHIJKLMN.FOR", "ABCDEFGHIJKLMNO"},
  };
  for (const Names& order : orders) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      EXPECT_FALSE(listedNameBefore(order[i], order[i])) << order[i];
      for (std::size_t j = i + 1; j < order.size(); ++j) {
        EXPECT_TRUE(listedNameBefore(order[i], order[j])) << order[i] << " < " << order[j];
        EXPECT_FALSE(listedNameBefore(order[j], order[i])) << order[j] << " < " << order[i];
      }
    }
    Names shuffled(order.rbegin(), order.rend());
    std::rotate(shuffled.begin(), shuffled.begin() + 1, shuffled.end());
    sortListedNames(shuffled, 0, shuffled.size());
    EXPECT_EQ(shuffled, order);
  }
}

TEST(ListedNameOrderTest, SortTouchesOnlyItsRange) {
  Names names = {"Z.029", "B.FOR", "A.FOR", "0.Q"};
  sortListedNames(names, 1, 2);
  EXPECT_EQ(names, (Names{"Z.029", "A.FOR", "B.FOR", "0.Q"}));
}

// The exchange sort the listing's order is defined by.
void exchangeSort(Names& names) {
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    for (std::size_t j = i + 1; j < names.size(); ++j) {
      if (listedNameBefore(names[j], names[i])) std::swap(names[j], names[i]);
    }
  }
}

// Names that compare equal once filled with blanks ("A.FOR", "A.FOR ", "A.FOR  ") come out of
// the exchange sort in an order of their own, which depends on the smaller names around them.
TEST(ListedNameOrderTest, EqualNamesInTheExchangeSortsOrder) {
  struct Case {
    const char* what;
    Names listing;
    Names expected;
  } cases[] = {
      {"a smaller name after two equal ones turns them", {"B", "B ", "A"}, {"A", "B ", "B"}},
      {"between them it does not", {"B", "A", "B "}, {"A", "B", "B "}},
      {"no smaller name: listed order", {"B  ", "B", "B "}, {"B  ", "B", "B "}},
  };
  for (const Case& c : cases) {
    Names names = c.listing;
    sortListedNames(names, 0, names.size());
    EXPECT_EQ(names, c.expected) << c.what;
    Names slow = c.listing;
    exchangeSort(slow);
    EXPECT_EQ(slow, c.expected) << c.what;
  }
  // Listings of every size to 60 and of 500, drawn from few base names with up to three trailing
  // blanks, so that most names have equal ones.
  std::mt19937 rng(21);
  for (const std::size_t size : {2, 3, 5, 8, 13, 21, 34, 60, 500}) {
    for (int round = 0; round < (size < 100 ? 40 : 4); ++round) {
      Names names;
      const std::size_t bases = 1 + rng() % 6;
      for (std::size_t i = 0; i < size; ++i) {
        names.push_back(std::string(1, static_cast<char>('A' + rng() % bases)) + ".FOR" +
                        std::string(rng() % 4, ' '));
      }
      Names slow = names;
      exchangeSort(slow);
      sortListedNames(names, 0, names.size());
      ASSERT_EQ(names, slow) << size << " " << round;
    }
  }
}

// A directory holding every kind of entry, many of them named like a source file.
struct MixedDirectory {
  MixedDirectory() {
    for (const char* name : {"B.FOR", "a.for", "Prog.For", ".for", "A.FORX", "A.F", "X.029",
                             "A_NAME_LONGER_THAN_TWELVE.for", "target.txt"}) {
      dir.write(name, "      END\n");
    }
    std::filesystem::create_directory(dir.path / "D.FOR");
    std::filesystem::create_symlink("target.txt", dir.path / "K.FOR");
    std::filesystem::create_symlink("D.FOR", dir.path / "E.FOR");
    std::filesystem::create_symlink("missing.txt", dir.path / "L.FOR");
    EXPECT_EQ(::mkfifo((dir.path / "P.FOR").c_str(), 0600), 0);
  }
  TempDir dir;
};

const Names kMixedForNames = {".for", "A_NAME_LONGER_THAN_TWELVE.for", "B.FOR", "K.FOR", "Prog.For",
                              "a.for"};

TEST(ListDirectoryTest, ListsRegularFilesAndLinksToThemOnly) {
  // Left out: the directory D.FOR, the link E.FOR to it, the broken link L.FOR and the FIFO
  // P.FOR (which must not make the listing wait).
  MixedDirectory mixed;
  EXPECT_EQ(listed(mixed.dir.path, "*.for|"), kMixedForNames);
  EXPECT_EQ(listed(mixed.dir.path, "*.029|"), Names{"X.029"});
  EXPECT_EQ(listed(mixed.dir.path, "*.q|  "), Names{});
}

TEST(ListDirectoryTest, BothDirectorySearchesAgree) {
  MixedDirectory mixed;
  for (const char* pattern : {"*.for", "*.029", "*", "?.FOR", "*.q"}) {
    Names portable;
    const int portableCount = searchDirectoryPortable(mixed.dir.path, pattern, 500, portable);
    EXPECT_EQ(portableCount, static_cast<int>(portable.size()));
    Names posix;
    const int posixCount = searchDirectoryPosix(mixed.dir.path, pattern, 500, posix);
    EXPECT_EQ(posixCount, portableCount) << pattern;
    EXPECT_EQ(posix, portable) << pattern;
    if (std::string_view(pattern) == "*.for") {
      sortListedNames(portable, 0, portable.size());
      EXPECT_EQ(portable, kMixedForNames);
    }
  }
}

TEST(ListDirectoryTest, NothingListedLeavesTheNamesAlone) {
  TempDir dir;
  dir.write("MAIN.FOR", "");
  Names names = {"KEPT.029"};
  EXPECT_EQ(listDirectory(dir.path, "*.029|", 500, names), 0);
  EXPECT_EQ(listDirectory(dir.path / "missing", "*.for|", 500, names), 0);
  EXPECT_EQ(names, Names{"KEPT.029"});
}

TEST(ListDirectoryTest, AppendsAndSortsOnlyItsOwnNames) {
  TempDir dir;
  for (const char* name : {"B.FOR", "A.FOR", "C.FOR"}) dir.write(name, "");
  Names names = {"Z.029"};
  EXPECT_EQ(listDirectory(dir.path, "*.for|", 500, names), 3);
  EXPECT_EQ(names, (Names{"Z.029", "A.FOR", "B.FOR", "C.FOR"}));
}

TEST(ListDirectoryTest, KeepsTheFirst500InDirectoryOrder) {
  TempDir dir;
  for (int i = 0; i < 501; ++i) dir.write("F" + std::to_string(i) + ".FOR", "");
  // The order the directory yields its entries in, seen through an independent iteration.
  Names directoryOrder;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
    directoryOrder.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(directoryOrder.size(), 501u);
  Names expected(directoryOrder.begin(), directoryOrder.end() - 1);
  sortListedNames(expected, 0, expected.size());

  EXPECT_EQ(listed(dir.path, "*.for|"), expected);
  Names portable;
  EXPECT_EQ(searchDirectoryPortable(dir.path, "*.for", 500, portable), 500);
  sortListedNames(portable, 0, portable.size());
  EXPECT_EQ(portable, expected);
}

}  // namespace
}  // namespace callmap
