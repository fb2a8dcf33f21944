// The icon test's key: the sample key of a picture of the file's first icon.
//
// API:
//   DrawFirstIcon(input)               the picture of the file's first icon
//   IconPicturePath(path, work_folder) where the picture file is written
//   IconChecksum(path, work_folder)    the key, or "" when there is no icon
//   IconChecksum(input, path, folder)  the same, the icon read from `input`
//   IconChecksumInMemory(input)        the same key, no picture file written
//
// The small icon (16 x 16) is drawn when the system could draw it, else the
// large one (32 x 32); with neither the file has no icon. The picture is
// saved as "<work folder>\<file name>.tmp", its sample key taken over the
// whole file, and the file deleted again, also when a step fails. The work
// folder and the picture file name are shared, so two icon tests must not
// run at the same time.
#pragma once

#include <optional>
#include <string>

#include "core/byte_reader.h"
#include "detect/icon_picture.h"

namespace karvo {

std::optional<IconPicture> DrawFirstIcon(const ByteReader& input);

// The file name is the text after the last "\" (or "/") of the path.
std::string IconPicturePath(const std::string& path, const std::string& work_folder);

// "" when the file has no drawable icon, when the work folder is empty, or
// when the picture cannot be written or read back (so a failed save never
// yields the key of a stale or empty file).
std::string IconChecksum(const std::string& path, const std::string& work_folder);
// The icon drawn from the bytes `input` reads; `path` only names the picture.
std::string IconChecksum(const ByteReader& input, const std::string& path,
                         const std::string& work_folder);

// The key IconChecksum gives for the file `input` reads, taken over the
// picture's bytes in memory: nothing is written, so any number may run at
// once. "" when the file has no drawable icon.
std::string IconChecksumInMemory(const ByteReader& input);

}  // namespace karvo
