// Widget tests need one QApplication; they run headless on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "ui/design_font.h"

namespace {

// Each test starts without settings in the configuration folder, whatever the one before saved.
class ClearUserSettings final : public ::testing::EmptyTestEventListener {
  public:
    explicit ClearUserSettings(std::filesystem::path folder) : folder_(std::move(folder)) {}
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

  private:
    std::filesystem::path folder_;
};

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Settings a test saves without a file beside the program go to a configuration folder of
    // the run's own, never the user's.
    std::string config_home =
        (std::filesystem::temp_directory_path() / "bookloom-gui-tests-XXXXXX").string();
    if (mkdtemp(config_home.data()) == nullptr) return 1;
    setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName("bookloom");
    bookloom::use_design_font();  // as the program does
    // Tests close windows on purpose; the application must not quit under them.
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(
        new ClearUserSettings(std::filesystem::path(config_home) / "bookloom"));
    const int status = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(config_home, ignored);
    return status;
}
