// The quarantine store: threat files kept in coded form (quarantine/cls_qua.h)
// in the folder "quarantine" beside the program, and taken out of the place
// they were found only once they are safely stored.
//
// Container names: the quarantine folder, the file's title (as Explorer
// shows it), ".", the last three characters of the path, ".kvo" and a
// running number; the number is the next one free, so two threats of the
// same name never share a container.
//
// Every caller that takes a file out of a user's folders without erasing it
// (the walkers' removal rule, the drive housekeeping, the shield, the result
// actions) goes through QuarantineFile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace karvo {

// The quarantine folder of a program folder (given without a trailing "\"),
// with its trailing "\".
std::string QuarantineFolder(const std::string& program_folder);

struct QuarantineOutcome {
  bool stored = false;    // a container decoding to the file's bytes was written
  bool removed = false;   // the original is gone
  std::string container;  // full path of the container ("" when none)
};

// The common quarantine step for one file: its attributes made normal, one
// yield, the processes that run it ended (by file title; the deny list of
// critical processes holds), then the container written and decoded back;
// only when it decodes to the same bytes is the original emptied and
// removed. On any failure the original stays where it was, unchanged
// (attributes included), and no partial container is left. The activity log names the original path
// and `threat`. The quarantine folder is made when missing.
QuarantineOutcome QuarantineFile(const std::string& program_folder, const std::string& path,
                                 const std::string& threat, const std::function<void()>& yield);

// The same step, watched: `stored` runs once the container is in place and
// checked, before the original is touched.
struct QuarantineSteps {
  std::function<void()> yield;
  std::function<void(const std::string& container)> stored;
  // False: only the processes that run this very file are ended, never a
  // program elsewhere that merely shares its name (for a file no engine
  // named, whose name says nothing about those programs).
  bool end_namesakes = true;
};
QuarantineOutcome QuarantineFile(const std::string& program_folder, const std::string& path,
                                 const std::string& threat, const QuarantineSteps& steps);

// Removes what a quarantine or a restore stopped half way left in the
// quarantine folder (its partial files, ClearLeftOverParts); run at start.
// Returns how many went.
size_t ClearQuarantineLeftOvers(const std::string& program_folder);

// The names of the files in the quarantine folder (containers, restored
// files, anything else), in listing order; empty when there is no folder.
std::vector<std::string> QuarantineFileNames(const std::string& program_folder);

// Decodes the container `name` of the quarantine folder into a new file
// there, named without ".kvo" and the number (or a free variant of that
// name: a restore never writes over a file), and reads it back. False, with
// nothing written, for a name that is not a container's, and for a
// container that is damaged or fails its checksum. The container stays: the
// caller deletes it once the restore has succeeded.
struct RestoreOutcome {
  bool restored = false;
  std::string target;  // full path of the restored file
};
RestoreOutcome RestoreQuarantined(const std::string& program_folder, const std::string& name);

// The shield warning window's quarantine of one file (its "Quarantine
// File" button): the common step, then the text and colour (blue, COLORREF
// order) of the window's result label. `threat` (the window's threat text)
// goes into the activity log.
inline constexpr char kQuarantineDoneText[] = "Virus Success Move to Quarantine !";
inline constexpr char kQuarantineFailedText[] = "Virus seal infalid !";
inline constexpr uint32_t kQuarantineResultColor = 0xFF0000;
struct QuarantineLabel {
  std::string text;
  uint32_t color = kQuarantineResultColor;
};
QuarantineLabel Quarantine_ThreadVariantVirus(const std::string& program_folder,
                                              const std::string& path, const std::string& threat,
                                              const std::function<void()>& yield);

}  // namespace karvo
