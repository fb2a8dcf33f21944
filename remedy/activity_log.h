// The activity log: the text file "Log\KARVO_log.txt" in the program
// folder, where the quarantine window and the repairs note what they did,
// so that a wrong removal can be undone by hand.
#pragma once

#include <string>

namespace karvo {

// The log file of a program folder (given without a trailing "\").
std::string ActivityLogPath(const std::string& program_folder);

// Appends one line: the date, six spaces, the time, six spaces, the text and
// CR LF, the date and time in the user's short formats. The folder "Log" is
// made first when it is missing. The text is UTF-8 and is written as it is,
// so any path reads back exactly. True when the whole line was written.
bool WriteActivityLog(const std::string& program_folder, const std::string& text);

}  // namespace karvo
