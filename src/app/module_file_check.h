// CheckModuleFile: whether a file can be handed to the dynamic loader without bringing the program
// down. The loader maps a shared object's segments as its headers describe them; a file cut short
// (a copy that did not finish) then dies of SIGBUS at the first touch of a page past its end. So,
// before the module is opened: a regular file, an ELF shared object of this machine, and its header
// and every loadable segment within the file.
#pragma once

#include <filesystem>
#include <string>

namespace plovane {

/// Empty when the module at `path` may be opened; else what is wrong with it, in words
/// ("is 4096 bytes long, but its segment 2 ends at byte 98304").
std::string CheckModuleFile(const std::filesystem::path& path);

}  // namespace plovane
