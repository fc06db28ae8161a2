#include "style/settings_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "style/settings.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgramName = "bookloom";

std::string home_folder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) {
        return user->pw_dir;
    }
    return "/";
}

bool is_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

std::string user_settings_folder() {
    // The base directory rules: a relative XDG_CONFIG_HOME is invalid and ignored.
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    fs::path base = config_home != nullptr && fs::path(config_home).is_absolute()
                        ? fs::path(config_home)
                        : fs::path(home_folder()) / ".config";
    return (base / kProgramName).lexically_normal().string();
}

std::string settings_file_for(std::string_view program_folder) {
    // Anything at the name beside the program is the user's choice of that place: a folder or a
    // FIFO there is reported when it is read, not passed over in silence.
    const std::string beside = settings_path(program_folder);
    std::error_code error;
    if (fs::symlink_status(beside, error).type() != fs::file_type::not_found && !error) {
        return beside;
    }
    return (fs::path(user_settings_folder()) / kSettingsFileName).string();
}

std::optional<std::string> make_settings_folder(const std::string& settings_file) {
    const fs::path folder = fs::path(settings_file).parent_path();
    if (folder.empty()) return std::nullopt;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return "The folder \"" + folder.string() + "\" cannot be created: " + error.message();
    return std::nullopt;
}

std::string program_data_file(std::string_view program_folder, std::string_view name) {
    const fs::path beside = fs::path(program_folder) / name;
    if (is_file(beside)) return beside.string();
    const fs::path shared = fs::path(program_folder) / ".." / "share" / kProgramName / name;
    if (is_file(shared)) return shared.lexically_normal().string();
    return beside.string();
}

}  // namespace bookloom
