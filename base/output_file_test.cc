#include "base/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/run_stop.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

const std::string kName = outputFileName("MAIN", ".OUT");

// Opens MAIN.OUT in `dir`, which holds `before`, replaces it by "new" delivered in two pieces,
// and closes it. Returns what closing reported.
bool writeInSteps(const TempDir& dir, const std::string& before) {
  OutputFile file;
  EXPECT_TRUE(openOutputFile(file, dir.path, kName));
  EXPECT_EQ(dir.read("MAIN.OUT"), before) << "opening changes nothing";
  EXPECT_TRUE(replaceOutputFile(file));
  file.out.bytes = "ne";
  EXPECT_TRUE(deliverOutput(file.out));
  // Cut once only: a later call keeps what has gone out.
  EXPECT_TRUE(replaceOutputFile(file));
  file.out.bytes = "w";
  return closeOutputFile(file);
}

TEST(OutputFileTest, Name) {
  EXPECT_EQ(outputFileName("MAIN", ".TRE"), "MAIN.TRE            ");
  EXPECT_EQ(outputFileName("a", ".DOT"), "a.DOT               ");
  const std::string longStem(40, 'L');
  EXPECT_EQ(outputFileName(longStem, ".TRE"), longStem + ".TRE");
}

TEST(OutputFileTest, OpenedUnchangedAndReplacedByItsFirstBytes) {
  for (const std::string& older : {std::string(5000, 'x'), std::string("ol")}) {
    TempDir dir;
    dir.write("MAIN.OUT", older);
    EXPECT_TRUE(writeInSteps(dir, older));
    EXPECT_EQ(dir.read("MAIN.OUT"), "new") << older.size();
  }
  TempDir dir;  // a missing file is created empty when opened
  EXPECT_TRUE(writeInSteps(dir, ""));
  EXPECT_EQ(dir.read("MAIN.OUT"), "new");
}

// As the tool may run as the superuser, a regular file without any write permission bit is
// refused whoever runs it.
TEST(OutputFileTest, FilesThatCannotBeOpenedAreRefusedAndKept) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> prepare;
    std::string kept;
  } cases[] = {
      {"read-only file",
       [](const TempDir& d) {
         d.write("MAIN.OUT", "old");
         fs::permissions(d.path / "MAIN.OUT",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "old"},
      {"directory", [](const TempDir& d) { fs::create_directory(d.path / "MAIN.OUT"); },
       "<missing>"},
      {"FIFO without a reader",
       [](const TempDir& d) { ::mkfifo((d.path / "MAIN.OUT").c_str(), 0666); }, "<missing>"},
      {"missing directory",
       [](const TempDir& d) { fs::create_symlink(d.path / "none" / "x", d.path / "MAIN.OUT"); },
       "<missing>"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    c.prepare(dir);
    OutputFile file;
    EXPECT_FALSE(openOutputFile(file, dir.path, kName)) << c.what;
    EXPECT_FALSE(file.handle.isOpen()) << c.what;
    if (c.kept != "<missing>") {
      EXPECT_EQ(dir.read("MAIN.OUT"), c.kept) << c.what;
    }
  }
}

// Cutting a device would fail: it is opened and written as it is.
TEST(OutputFileTest, DevicesAreWrittenWithoutCutting) {
  struct Case {
    const char* device;
    bool closes;  // a full device fails when the bytes are delivered
  } cases[] = {{"/dev/null", true}, {"/dev/full", false}};
  for (const Case& c : cases) {
    TempDir dir;
    fs::create_symlink(c.device, dir.path / "MAIN.OUT");
    OutputFile file;
    ASSERT_TRUE(openOutputFile(file, dir.path, kName)) << c.device;
    EXPECT_TRUE(replaceOutputFile(file)) << c.device;
    file.out.bytes = "new";
    EXPECT_EQ(closeOutputFile(file), c.closes) << c.device;
    EXPECT_FALSE(file.handle.isOpen()) << c.device;
  }
}

// The report line of the stop the file's writing ended in, or "" when it did not stop: given
// whole before it is finished, or made line by line, handed on in pieces as it grows.
std::string writeWhole(const TempDir& dir, const std::string& text, bool inPieces) {
  try {
    OutputFile file;
    beginMadeOutputFile(file, dir.path, kName);
    if (!inPieces) file.out.bytes = text;
    for (std::size_t line = 0; inPieces && line < text.size(); line = text.find('\n', line) + 1) {
      file.out.bytes += text.substr(line, text.find('\n', line) + 1 - line);
      deliverWhenFull(file.out);
    }
    finishMadeOutputFile(file);
  } catch (const RunStopped& stopped) {
    EXPECT_TRUE(stopped.hasReport);
    EXPECT_EQ(stopped.message, " ");
    return stopped.report;
  }
  return "";
}

TEST(OutputFileTest, WholeFileAndItsMessages) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> prepare;
    std::string report;
  } cases[] = {
      {"an older file is replaced", [](const TempDir& d) { d.write("MAIN.OUT", "older text"); },
       ""},
      {"directory", [](const TempDir& d) { fs::create_directory(d.path / "MAIN.OUT"); },
       "Error opening file MAIN.OUT            "},
      {"full device",
       [](const TempDir& d) { fs::create_symlink("/dev/full", d.path / "MAIN.OUT"); },
       "Error writing file MAIN.OUT            "},
  };
  std::string longText;  // more than one piece
  for (int i = 0; longText.size() <= 3 * kDeliverySize; ++i) {
    longText += "line " + std::to_string(i) + " of the text\n";
  }
  for (const Case& c : cases) {
    for (const std::string& text : {std::string("the text\n"), longText}) {
      for (const bool inPieces : {false, true}) {
        TempDir dir;
        c.prepare(dir);
        EXPECT_EQ(writeWhole(dir, text, inPieces), c.report) << c.what << inPieces;
        if (c.report.empty()) {
          EXPECT_EQ(dir.read("MAIN.OUT"), text) << c.what << inPieces;
        }
      }
    }
  }
}

}  // namespace
}  // namespace callmap
