#pragma once
// What the running copy does with a command line handed over by a second
// start: the path is checked (platform/single_instance.h) and, when it names
// an existing song file of a type the program opens by hand-off, opened as a
// song outside the database.

#include "platform/single_instance.h"

#include <string>
#include <string_view>

namespace zv {

// Opens a handed file as a song outside the database, by its last three
// letters, with nothing reserved next. Implemented by the running order and
// transport.
class IPassedFileOpener {
public:
    virtual ~IPassedFileOpener() = default;
    virtual void OpenPassedFile(const std::string& path) = 0;
};

// One hand-off: true when the file was passed on to be opened.
inline bool ReceiveHandoff(IPassedFileOpener& opener, std::string_view commandLine) {
    const auto path = platform::PassedFileFromCommandLine(commandLine);
    if (!path) return false;
    opener.OpenPassedFile(*path);
    return true;
}

}  // namespace zv
