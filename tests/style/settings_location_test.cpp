/*
 * Checks where the settings file and the program's data files are looked for. user_settings_folder
 * follows the XDG base-directory rule: it uses an absolute XDG_CONFIG_HOME, otherwise
 * HOME/.config, and appends bookloom. settings_file_for prefers a bookloom.ini beside the program
 * over the user folder, and program_data_file prefers the program folder over share/bookloom.
 * make_settings_folder creates the folder only when called. Each test runs inside a TempDir, with
 * environment variables swapped by ScopedEnv.
 */
#include "style/settings_location.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "temp_dir.h"

namespace bookloom {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

// Sets or clears an environment variable for one test, and puts it back afterwards.
class ScopedEnv {
  public:
    // The old value is saved before the change so the destructor can restore it, and a nullopt
    // value unsets the variable. Copying is deleted so that each variable is restored by one
    // object only.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // name_ only points at the caller's string, so that string must outlive this object; the tests
    // pass string literals.
    const char* name_;
    // Empty when the variable was unset at construction, which makes the destructor unset it
    // again.
    std::optional<std::string> old_;
};

struct FolderCase {
    const char* name;
    std::optional<std::string> config_home;  // relative to the test folder when not absolute
    // When true, config_home is joined onto the test folder before it is set; when false it is set
    // exactly as written.
    bool absolute;
    const char* expected;  // relative to the test folder
};

class UserSettingsFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(UserSettingsFolder, FollowsTheBaseDirectoryRules) {
    const FolderCase& c = GetParam();
    TempDir dir;
    ScopedEnv home("HOME", (dir.path() / "home").string());
    std::optional<std::string> config_home = c.config_home;
    // Only the Set case becomes absolute. The Relative case passes "config" unchanged and must
    // fall back to HOME.
    if (config_home && c.absolute) config_home = (dir.path() / *config_home).string();
    ScopedEnv xdg("XDG_CONFIG_HOME", config_home);

    EXPECT_EQ(user_settings_folder(), (dir.path() / c.expected).string());
}

// The last argument names each instance after its case, so a failure reads as
// Cases/UserSettingsFolder.FollowsTheBaseDirectoryRules/Relative.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserSettingsFolder,
    ::testing::Values(FolderCase{"Set", "config", true, "config/bookloom"},
                      FolderCase{"Unset", std::nullopt, false, "home/.config/bookloom"},
                      FolderCase{"Empty", "", false, "home/.config/bookloom"},
                      // A relative value is invalid: it would depend on the working folder.
                      FolderCase{"Relative", "config", false, "home/.config/bookloom"}),
    [](const auto& info) { return std::string(info.param.name); });

class SettingsLocationTest : public ::testing::Test {
  protected:
    TempDir dir_;
    // Members are initialised in declaration order, so dir_ exists before xdg_ uses its path. The
    // config folder itself is not created here.
    ScopedEnv xdg_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};
    fs::path program_ = dir_.path() / "bin";
    fs::path user_file_ = dir_.path() / "config" / "bookloom" / "bookloom.ini";
};

TEST_F(SettingsLocationTest, AFileBesideTheProgramWinsOverTheUserFolder) {
    fs::create_directories(program_);
    fs::create_directories(user_file_.parent_path());
    write_file(user_file_, "[Body]\n");
    EXPECT_EQ(settings_file_for(program_.string()), user_file_.string());

    write_file(program_ / "bookloom.ini", "");
    EXPECT_EQ(settings_file_for(program_.string()), (program_ / "bookloom.ini").string());

    // A folder of that name still marks the place, so reading it reports the folder instead of
    // silently using other settings.
    fs::remove(program_ / "bookloom.ini");
    fs::create_directory(program_ / "bookloom.ini");
    EXPECT_EQ(settings_file_for(program_.string()), (program_ / "bookloom.ini").string());
}

TEST_F(SettingsLocationTest, LookingCreatesNothingAndASaveCreatesTheFolder) {
    fs::create_directories(program_);
    // settings_file_for only looks: with no file beside the program it names the user file without
    // creating its folder.
    const std::string file = settings_file_for(program_.string());
    EXPECT_EQ(file, user_file_.string());
    EXPECT_FALSE(fs::exists(dir_.path() / "config"));

    EXPECT_EQ(make_settings_folder(file), std::nullopt);
    EXPECT_TRUE(fs::is_directory(user_file_.parent_path()));
    EXPECT_FALSE(fs::exists(user_file_));
    EXPECT_EQ(make_settings_folder(file), std::nullopt);  // already there
}

TEST_F(SettingsLocationTest, AFolderThatCannotBeCreatedIsNamedInTheReason) {
    // A plain file where the config folder belongs makes folder creation fail, and the reason must
    // name the bookloom folder path beneath it.
    write_file(dir_.path() / "config", "a file where the folder should be");
    const auto problem = make_settings_folder(user_file_.string());
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find((dir_.path() / "config" / "bookloom").string()), std::string::npos)
        << *problem;
}

TEST_F(SettingsLocationTest, ProgramFilesAreFoundBesideTheProgramThenInShare) {
    fs::create_directories(program_);
    const fs::path shared = dir_.path() / "share" / "bookloom";
    const std::string beside = (program_ / "bookloom.HLP").string();

    // Neither: the path beside the program, for the message that names the missing file.
    EXPECT_EQ(program_data_file(program_.string(), "bookloom.HLP"), beside);

    fs::create_directories(shared);
    write_file(shared / "bookloom.HLP", "installed");
    EXPECT_EQ(program_data_file(program_.string(), "bookloom.HLP"),
              (shared / "bookloom.HLP").string());

    // Once a copy exists beside the program, it wins over the installed one again.
    write_file(program_ / "bookloom.HLP", "portable");
    EXPECT_EQ(program_data_file(program_.string(), "bookloom.HLP"), beside);
}

}  // namespace
}  // namespace bookloom
