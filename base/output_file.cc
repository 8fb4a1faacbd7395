/*
 * Takes an output file from opening to closing or removal. Bytes collect in `file.out` and go to
 * `out.fd`, a plain copy of the descriptor that `file.handle` owns, so whatever closes the handle
 * also resets the copy. The order is open, replace, write, close; without the replace step the
 * tail of a longer older file would remain.
 */
#include "base/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/run_stop.h"
#include "base/text_field.h"

namespace callmap {

std::string outputFileName(std::string_view stem, std::string_view extension) {
  std::string name(stem);
  name += extension;
  return blankFilled(name, kNameWidth);
}

bool openOutputFile(OutputFile& file, const std::filesystem::path& dir, std::string name,
                    std::size_t deliverySize) {
  file.name = std::move(name);
  file.out = LineOutput{};
  file.replaced = false;
  file.regularFile = false;
  const std::filesystem::path path = dir / std::string(withoutTrailingBlanks(file.name));
  struct stat existing {};
  // Asked before opening, which may itself create the file. lstat does not follow links, so a
  // dangling link counts as existing and is not removed later.
  file.created = ::lstat(path.c_str(), &existing) != 0 && errno == ENOENT;
  const int fd = openForWriting(path, file.regularFile);
  file.handle = FileHandle(fd);
  if (fd < 0) return false;
  file.out.fd = fd;
  file.out.deliverySize = deliverySize;
  return true;
}

bool replaceOutputFile(OutputFile& file) {
  if (file.replaced) return true;
  // Set before the cut, so a second call cannot cut away bytes already delivered.
  file.replaced = true;
  return !file.regularFile || ::ftruncate(file.handle.fd, 0) == 0;
}

bool closeOutputFile(OutputFile& file) {
  const bool delivered = deliverOutput(file.out);
  // A closed file keeps no buffer (the chart's grows to a megabyte).
  std::string().swap(file.out.bytes);
  std::string().swap(file.out.record);
  file.out.fd = -1;
  // Closed even when the delivery failed, so both results are gathered before they are combined.
  const bool closed = file.handle.closeFile();
  return delivered && closed;
}

void abandonOutputFile(OutputFile& file) {
  file.out.bytes.clear();
  file.out.fd = -1;
  file.handle.closeFile();
}

void removeCreatedOutputFile(OutputFile& file, const std::filesystem::path& dir) {
  abandonOutputFile(file);
  if (!file.created) return;
  ::unlink((dir / std::string(withoutTrailingBlanks(file.name))).c_str());
  file.created = false;
}

void beginMadeOutputFile(OutputFile& file, const std::filesystem::path& dir, std::string name) {
  if (!openOutputFile(file, dir, std::move(name))) {
    // The name was moved into `file.name` before the attempt to open, so it is there to report.
    stopWithReport("Error opening file " + file.name);
  }
  // A failed cut is reported with the other write failures, at the end: nothing is delivered.
  if (!replaceOutputFile(file)) file.out.failed = true;
}

void finishMadeOutputFile(OutputFile& file) {
  if (!closeOutputFile(file)) stopWritingFailed(file.name);
}

void stopWritingFailed(std::string_view name) {
  stopWithReport("Error writing file " + std::string(name));
}

}  // namespace callmap
