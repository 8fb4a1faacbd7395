// The output files of a run: the chart, the DOT file and the views. Each is named after the
// program (a stem and an extension) and lies in the directory of the sources.
//
// A file is opened, or created, without being changed, and is cut to length 0 only when its
// first bytes are about to be written, so that a run that stops before then leaves an older
// file as it was. A regular file that no user may write (no write permission bit) is refused
// and kept; a device or a FIFO is written as it is, never cut.
//
// Opening, replacing and closing report failure and leave the message to the file's owner, as
// each file names its failures in its own words (the chart's "Error opening CALLMAP.TRE");
// the DOT file and the views share the messages of beginMadeOutputFile and finishMadeOutputFile.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/file_handle.h"
#include "base/line_writer.h"

namespace callmap {

struct OutputFile {
  std::string name;  // as the console shows it: the stem and the extension, in 20 characters
  FileHandle handle;
  LineOutput out;            // the line writer's destination; its pieces go to the file
  bool regularFile = false;  // only a regular file is cut to length 0
  bool replaced = false;     // cut to length 0 (when regular): ready for the first bytes
  bool created = false;      // the file did not exist before it was opened
};

// The name of an output file: the stem and the extension, blank-filled to 20 characters.
std::string outputFileName(std::string_view stem, std::string_view extension);

// Opens the file `name` (its trailing blanks not counting) in `dir` and sets up `file` for it,
// its bytes delivered in pieces of `deliverySize`. False when it cannot be opened; the file is
// then as it was.
bool openOutputFile(OutputFile& file, const std::filesystem::path& dir, std::string name,
                    std::size_t deliverySize = kDeliverySize);

// Before the first bytes: cuts a regular file to length 0, once, so that no byte of an older
// file remains. False when the cut fails.
bool replaceOutputFile(OutputFile& file);

// Delivers what is left and closes the file. False when a delivery or the close fails.
bool closeOutputFile(OutputFile& file);

// Closes the file at a stop without writing more to it.
void abandonOutputFile(OutputFile& file);

// Closes the file at a stop, and removes it when it was created by the run: a run that leaves
// nothing to show leaves no empty file behind. An older file keeps its bytes.
void removeCreatedOutputFile(OutputFile& file, const std::filesystem::path& dir);

// A file written as it is made, as the DOT file and the views are: opened and replaced at once,
// its bytes appended to `file.out` and handed on in pieces of kDeliverySize (deliverWhenFull),
// so that the whole text is never held; then finished, which delivers the rest and closes it.
// When opening fails the run stops after the report "Error opening file " and the name; when
// the cut, a delivery or the close fails, after "Error writing file " and the name, once the
// whole text is made.
void beginMadeOutputFile(OutputFile& file, const std::filesystem::path& dir, std::string name);
void finishMadeOutputFile(OutputFile& file);

// The stop of a file that cannot be cut, written or closed: "Error writing file " and its name.
[[noreturn]] void stopWritingFailed(std::string_view name);

}  // namespace callmap
