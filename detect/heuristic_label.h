// The label a heuristic suspect gets: the name embedded in its text, else
// the file's CRC-32, else "Suspected".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "detect/file_content.h"
#include "detect/heuristic_sample.h"

namespace karvo {

// A registry key the label step has checked for start-up entries first.
struct StartupKeyRef {
  uint32_t root;  // predefined key handle value, e.g. 0x80000002 for HKLM
  std::string_view subkey;
};

inline constexpr uint32_t kRootCurrentUser = 0x80000001u;
inline constexpr uint32_t kRootLocalMachine = 0x80000002u;

// In the order the checks run.
inline constexpr std::array<StartupKeyRef, 7> kLabelStartupKeys = {{
    {kRootLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {kRootCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {kRootCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"},
    {kRootLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"},
    {kRootLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx"},
    {kRootLocalMachine, "SYSTEM\\ControlSet001\\Services\\BITS\\Parameters"},
    {kRootLocalMachine, "SYSTEM\\ControlSet002\\Services\\BITS\\Parameters"},
}};

// Runs the start-up entries check of the registry scan over one key. The
// Windows side supplies it; without one the step is skipped.
using StartupEntriesCheck = std::function<void(const StartupKeyRef& key)>;

struct LabelSettings {
  ProtectionLevel level = ProtectionLevel::kTotal;  // Basic list at kBasic, else Full
  StartupEntriesCheck startup_check;
};

// A label is made in two steps: the start-up check over kLabelStartupKeys
// (which reaches the registry and may yield), then the label the file's
// bytes give the text. The scans work the second step out in the file's
// one read and run the first when they report.
void RunLabelStartupCheck(const LabelSettings& settings);

// The label the bytes give `text` (a sample or chunk of the file): the name
// the embedded-pattern test finds (the plain test, with the Basic list at
// kBasic and the Full list above) in the file held whole; else the file's
// CRC-32 text (none for an empty or unreadable file); else "Suspected".
// The empty text has the empty label.
std::string LabelOfText(const FileContent& file, std::string_view text, ProtectionLevel level);

// Both steps: runs the start-up check, then labels `text` (empty label for
// an empty text) and empties it, as the caller's sample or chunk is used up
// by the label.
std::string HeuristicLabel(const FileContent& file, std::string& text,
                           const LabelSettings& settings);
// The same, the file read once for it.
std::string HeuristicLabel(const std::string& path, std::string& text,
                           const LabelSettings& settings);

// The same on the current chunk, which the caller keeps and this empties.
std::string HeuristicLabelOfChunk(const std::string& path, std::string& current_chunk,
                                  const LabelSettings& settings);

}  // namespace karvo
