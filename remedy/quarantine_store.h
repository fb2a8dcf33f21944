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

#include <functional>
#include <string>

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
// removed. On any failure the original stays where it was, unchanged, and
// no partial container is left. The activity log names the original path
// and `threat`. The quarantine folder is made when missing.
QuarantineOutcome QuarantineFile(const std::string& program_folder, const std::string& path,
                                 const std::string& threat, const std::function<void()>& yield);

}  // namespace karvo
