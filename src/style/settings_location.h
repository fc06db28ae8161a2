#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bookloom {

// Where the settings file and the program's own files are found, without any GUI library, so
// the desktop program and the command line agree.

// The user's configuration folder for bookloom: $XDG_CONFIG_HOME/bookloom when that variable
// holds an absolute path, otherwise $HOME/.config/bookloom (the home folder from the password
// database when HOME is unset).
[[nodiscard]] std::string user_settings_folder();

// The settings file for a program in `program_folder`: "bookloom.ini" beside the program when
// anything of that name is there (portable use; a folder or FIFO there is reported when read),
// otherwise "bookloom.ini" in user_settings_folder().
[[nodiscard]] std::string settings_file_for(std::string_view program_folder);

// Creates the folder that holds `settings_file` when it is missing, just before a save; the
// reason when it cannot be created.
[[nodiscard]] std::optional<std::string> make_settings_folder(const std::string& settings_file);

// A file that comes with the program (the help file, the sample book): beside the program when
// it is there (a build folder, portable use), otherwise in ../share/bookloom, where an
// installation puts it. The path beside the program when neither exists.
[[nodiscard]] std::string program_data_file(std::string_view program_folder, std::string_view name);

}  // namespace bookloom
