#include "scanner/read_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/file_handle.h"
#include "scanner/line_reader.h"
#include "tests/test_support.h"

namespace callmap {
namespace {

using testing::TempDir;

constexpr std::size_t kEveryLine = static_cast<std::size_t>(-1);

// What a pass sees of its files through `reader`, in list order: each file's lines, then how it
// ended; at most `linesPerFile` lines of each (the file closed after them).
std::string readInListOrder(LineReader& reader, const TempDir& dir,
                            const std::vector<std::string>& names,
                            std::size_t linesPerFile = kEveryLine) {
  std::string seen;
  for (const std::string& name : names) {
    seen += "[" + name + "] ";
    if (!openLineReader(reader, dir.path / name)) {
      seen += "cannot be opened\n";
      continue;
    }
    std::string_view text;
    ReadOutcome outcome = ReadOutcome::kLine;
    for (std::size_t n = 0; n < linesPerFile; ++n) {
      outcome = readLine(reader, text);
      if (outcome != ReadOutcome::kLine) break;
      seen.append(text);
      seen += '|';
    }
    seen += outcome == ReadOutcome::kFailure     ? "read failed\n"
            : outcome == ReadOutcome::kEndOfFile ? "end\n"
                                                 : "closed\n";
    closeLineReader(reader);
  }
  return seen;
}

// The same, the files read ahead by `threads` reading threads.
std::string transcript(const TempDir& dir, const std::vector<std::string>& names,
                       std::size_t threads, std::size_t linesPerFile = kEveryLine) {
  LineReader reader;
  const LineReadAhead ahead(reader, dir.path, names, threads);
  EXPECT_EQ(reader.ahead != nullptr, threads != 0);
  return readInListOrder(reader, dir, names, linesPerFile);
}

// While it lives, the process has no descriptor free: the soft limit is lowered and every
// descriptor under it taken, until release() gives them back.
struct DescriptorShortage {
  DescriptorShortage() {
    ::getrlimit(RLIMIT_NOFILE, &limit);
    rlimit lower = limit;
    lower.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 256);
    ::setrlimit(RLIMIT_NOFILE, &lower);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  }
  ~DescriptorShortage() {
    release();
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  void release() {
    for (const int fd : taken) ::close(fd);
    taken.clear();
  }
  rlimit limit{};
  std::vector<int> taken;
};

// Waits (a few seconds at most) until `done` holds of the pool, under its lock.
template <typename Done>
bool waitForPool(ReadAhead& ahead, Done done) {
  for (int n = 0; n < 5000; ++n) {
    {
      const std::lock_guard guard(ahead.lock);
      if (done()) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

std::string numberedLines(std::size_t count, std::size_t width) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) {
    std::string line = std::to_string(i);
    line.resize(width, 'x');
    bytes += line + (i % 7 == 0 ? "\r\n" : "\n");
  }
  return bytes;
}

// The bytes the scan sees are those of reading each file itself, whatever the files: their
// sizes around the read size, their line ends, files that cannot be opened or read, more
// pieces than the pool holds, files closed before their end.
TEST(ReadAheadTest, SameLinesAsReadingDirectly) {
  TempDir dir;
  std::vector<std::string> names;
  const auto add = [&](const std::string& name, const std::string& bytes) {
    dir.write(name, bytes);
    names.push_back(name);
  };
  add("EMPTY.FOR", "");
  add("ONE.FOR", "X");
  add("READ.FOR", std::string(kReadBufferSize - 1, 'r') + "\n");
  add("OVER.FOR", std::string(kReadBufferSize, 'o') + "\nZ\n");
  add("LONG.FOR", numberedLines(9000, 71));  // 650 KB: ten pieces, lines across them
  names.push_back("MISSING.FOR");
  std::filesystem::create_directory(dir.path / "DIR.FOR");
  names.push_back("DIR.FOR");
  if (dir.linkUnreadable("FAILS.FOR")) names.push_back("FAILS.FOR");
  add("JUNK.FOR", "A\nB\x1A\x1A");
  for (int i = 0; i < 40; ++i) {  // 80 pieces, five times what the pool holds
    add("MANY" + std::to_string(i) + ".FOR", numberedLines(1200 + 37 * i, 60 + i % 13));
  }
  add("LAST.FOR", "END\n");
  const std::string direct = transcript(dir, names, 0);
  ASSERT_NE(direct.find("[MISSING.FOR] cannot be opened\n[DIR.FOR] cannot be opened\n"),
            std::string::npos);
  for (const std::size_t threads : {1, 2, 4}) {
    for (int round = 0; round < 3; ++round) {
      EXPECT_EQ(transcript(dir, names, threads), direct) << threads << " threads";
    }
    // Each file closed after a few lines, in its first piece or later: what follows is the same.
    for (const std::size_t lines : {0, 1, 1500}) {
      EXPECT_EQ(transcript(dir, names, threads, lines), transcript(dir, names, 0, lines))
          << threads << " threads, " << lines << " lines a file";
    }
  }
}

// A pass that reads ahead once it has read enough: the files before are read directly, the
// thread begins with the first file opened after, and the bytes are the same.
TEST(ReadAheadTest, StartsWithTheFirstFileOpenedOnceThePassHasReadEnough) {
  TempDir dir;
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) {
    names.push_back("F" + std::to_string(i) + ".FOR");
    dir.write(names.back(), numberedLines(1000, 69));  // 70,143 bytes: two reads
  }
  const std::string direct = transcript(dir, names, 0);
  struct Case {
    std::uint64_t afterBytes;
    std::size_t readDirectly;  // the files opened before the thread starts
  };
  for (const Case c : {Case{1, 1}, Case{200 * 1024, 3}, Case{100 * 1024 * 1024, 12}}) {
    LineReader reader;
    LineReadAhead ahead(reader, dir.path, names, 1, c.afterBytes);
    EXPECT_EQ(reader.ahead, nullptr) << c.afterBytes;
    EXPECT_EQ(readInListOrder(reader, dir, names), direct) << c.afterBytes;
    EXPECT_EQ(ahead.filesOpened, c.readDirectly) << c.afterBytes;
    const bool started = c.readDirectly < names.size();
    EXPECT_EQ(reader.ahead != nullptr, started) << c.afterBytes;
    if (started) {
      EXPECT_EQ(ahead.pool.nextTaken, names.size()) << c.afterBytes;
    }
  }
}

// A stop in the middle of a file (the pass unwinding) stops the reading threads and joins them,
// the pool full and the threads waiting for a free piece; the reader keeps the file's bytes read.
TEST(ReadAheadTest, StopInTheMiddleOfAFile) {
  TempDir dir;
  std::vector<std::string> names;
  for (int i = 0; i < 8; ++i) {
    names.push_back("F" + std::to_string(i) + ".FOR");
    dir.write(names.back(), numberedLines(6000, 70));
  }
  LineReader reader;
  std::string_view text;
  try {
    const LineReadAhead ahead(reader, dir.path, names, 2);
    ASSERT_TRUE(openLineReader(reader, dir.path / names[0]));
    for (int n = 0; n < 2000; ++n) ASSERT_EQ(readLine(reader, text), ReadOutcome::kLine);
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(reader.ahead, nullptr);
  EXPECT_EQ(reader.aheadFile, kNoPiece);
  closeLineReader(reader);
  // The reader is still usable, reading directly.
  ASSERT_TRUE(openLineReader(reader, dir.path / names[1]));
  ASSERT_EQ(readLine(reader, text), ReadOutcome::kLine);
  EXPECT_EQ(text, std::string("0") + std::string(69, 'x'));
}

// A file that a reading thread cannot open, for want of a descriptor that the scan has when it
// reaches the file, is opened by the scan: only the scan's own open says whether it can be.
TEST(ReadAheadTest, FileTheReadingThreadCannotOpenIsOpenedInItsTurn) {
  TempDir dir;
  const std::vector<std::string> names = {"A.FOR", "B.FOR", "C.FOR"};
  for (const std::string& name : names) dir.write(name, name + "\n");
  const std::string direct = transcript(dir, names, 0);
  // Read ahead once with descriptors to spare too: the sanitizers check the first start and
  // end of a thread with the help of descriptors.
  ASSERT_EQ(transcript(dir, names, 1), direct);
  LineReader reader;
  ReadAhead ahead;
  {
    DescriptorShortage shortage;
    ASSERT_FALSE(shortage.taken.empty());
    startReadAhead(ahead, dir.path, names, 1);
    // Every file tried by the reading thread, none open.
    ASSERT_TRUE(waitForPool(ahead, [&] {
      return ahead.nextClaimed == names.size() &&
             std::all_of(ahead.files.begin(), ahead.files.end(),
                         [](const AheadFile& f) { return f.state != AheadState::kWaiting; });
    }));
    shortage.release();
    reader.ahead = &ahead;
    EXPECT_EQ(readInListOrder(reader, dir, names), direct);
  }
  reader.ahead = nullptr;
  stopReadAhead(ahead);
}

// A file the scan opens itself while the reading thread holds the one descriptor that reading
// the files one at a time leaves free: the reading ahead is stopped, which gives its descriptors
// back, the open succeeds, and the rest of the pass is read directly.
TEST(ReadAheadTest, OpenThatLacksADescriptorTheReadingThreadHolds) {
  TempDir dir;
  const std::vector<std::string> names = {"OUT.FOR", "BIG.FOR", "C.FOR"};
  dir.write("OUT.FOR", "OUT\n");
  dir.write("BIG.FOR", numberedLines(12000, 70));  // more than the pool holds
  dir.write("C.FOR", "C\n");
  const std::string direct = transcript(dir, names, 0);
  // Read ahead once with descriptors to spare too: the sanitizers check the first start and
  // end of a thread with the help of descriptors.
  ASSERT_EQ(transcript(dir, names, 1), direct);
  FileHandle out(::open((dir.path / "OUT.FOR").c_str(), O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(out.isOpen());
  ReadAhead ahead;
  startReadAhead(ahead, dir.path, names, 1, {out.fd});
  // OUT.FOR left to the scan; BIG.FOR open, its pieces filling the pool.
  ASSERT_TRUE(waitForPool(ahead, [&] {
    return ahead.files[1].state == AheadState::kReading && ahead.freePieces.empty();
  }));
  LineReader reader;
  reader.ahead = &ahead;
  {
    const DescriptorShortage shortage;
    EXPECT_EQ(readInListOrder(reader, dir, names), direct);
  }
  EXPECT_EQ(reader.ahead, nullptr);
  reader.ahead = nullptr;
  stopReadAhead(ahead);
}

// A file that the run writes to (the console redirected into a source file) is not read ahead:
// it is read when its turn comes, with the bytes written to it by then.
TEST(ReadAheadTest, FileTheRunWritesIsReadInItsTurn) {
  TempDir dir;
  const std::vector<std::string> names = {"A.FOR", "OUT.FOR", "B.FOR"};
  dir.write("A.FOR", "A\n");
  dir.write("OUT.FOR", "FIRST\n");
  dir.write("B.FOR", "B\n");
  FileHandle out(::open((dir.path / "OUT.FOR").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
  ASSERT_TRUE(out.isOpen());
  ReadAhead ahead;
  startReadAhead(ahead, dir.path, names, 2, {out.fd});
  LineReader reader;
  reader.ahead = &ahead;
  std::string_view text;
  ASSERT_TRUE(openLineReader(reader, dir.path / "A.FOR"));
  ASSERT_EQ(readLine(reader, text), ReadOutcome::kLine);
  ASSERT_EQ(::write(out.fd, "LATER\n", 6), 6);
  ASSERT_TRUE(openLineReader(reader, dir.path / "OUT.FOR"));
  EXPECT_EQ(reader.aheadFile, kNoPiece);
  std::string seen;
  while (readLine(reader, text) == ReadOutcome::kLine) seen += std::string(text) + "|";
  EXPECT_EQ(seen, "FIRST|LATER|");
  ASSERT_TRUE(openLineReader(reader, dir.path / "B.FOR"));
  ASSERT_EQ(readLine(reader, text), ReadOutcome::kLine);
  EXPECT_EQ(text, "B");
  closeLineReader(reader);
  reader.ahead = nullptr;
  stopReadAhead(ahead);
}

// A file opened out of list order is read directly; the files read ahead are not disturbed.
TEST(ReadAheadTest, FileOutOfOrderIsReadDirectly) {
  TempDir dir;
  const std::vector<std::string> names = {"A.FOR", "B.FOR"};
  dir.write("A.FOR", "A\n");
  dir.write("B.FOR", "B\n");
  dir.write("C.FOR", "C\n");
  LineReader reader;
  const LineReadAhead ahead(reader, dir.path, names, 1);
  std::string_view text;
  ASSERT_TRUE(openLineReader(reader, dir.path / "C.FOR"));
  EXPECT_EQ(reader.aheadFile, kNoPiece);
  ASSERT_EQ(readLine(reader, text), ReadOutcome::kLine);
  EXPECT_EQ(text, "C");
  for (const std::string& name : names) {
    ASSERT_TRUE(openLineReader(reader, dir.path / name));
    ASSERT_EQ(readLine(reader, text), ReadOutcome::kLine);
    EXPECT_EQ(text, name.substr(0, 1));
  }
  closeLineReader(reader);
}

}  // namespace
}  // namespace callmap
