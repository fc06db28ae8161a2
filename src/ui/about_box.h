#pragma once

#include <QDialog>
#include <QString>

namespace bookloom {

// Version numbers as the build records them.
struct VersionNumbers {
    int major = 0;
    int minor = 0;
    int revision = 0;
};

// "Version " + major.minor.revision, each number in plain decimal.
[[nodiscard]] QString version_text(const VersionNumbers& version);

// The notice the box shows: ten lines joined by CR LF, none after the last.
[[nodiscard]] QString about_notice();

// The About box: icon, title, version, description and a notice; "Cancel" closes it. It opens at
// its own fixed place on the screen. Escape closes it as Cancel does.
class AboutBox final : public QDialog {
    Q_OBJECT
  public:
    AboutBox(const QString& application_title, const VersionNumbers& version);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace bookloom
