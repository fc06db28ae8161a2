#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QStringList>

namespace bookloom {

// Mount points a user can open: "/" first, then every other mounted volume outside the system's
// own pseudo file systems, sorted.
[[nodiscard]] QStringList user_volumes();

// The volume of `volumes` that holds `path` (the longest matching mount point).
[[nodiscard]] QString volume_of(const QString& path, const QStringList& volumes);

// The drive list: the mounted volumes.
// Names a read-only combo box of the classes below for screen readers by `name`, its choice
// being its value.
void name_for_screen_readers(QComboBox* combo, const QString& name);

// A read-only combo box named by its caption, not its choice (see name_for_screen_readers); a
// class of its own, as Qt's accessibility reaches a plain combo box before any factory of ours.
class NamedComboBox final : public QComboBox {
    Q_OBJECT
  public:
    explicit NamedComboBox(QWidget* parent = nullptr);
};

class DriveList final : public QComboBox {
    Q_OBJECT
  public:
    explicit DriveList(QWidget* parent = nullptr);

    void set_volumes(const QStringList& roots);
    [[nodiscard]] QStringList volumes() const;
    [[nodiscard]] QString drive() const { return currentData().toString(); }
    // Shows the volume that holds `path`, without raising drive_chosen.
    void show_drive_of(const QString& path);
    // Goes back to the drive shown before the user's last choice.
    void refuse_choice();

  signals:
    // The user chose another drive.
    void drive_chosen(const QString& root);

  private:
    int previous_index_ = -1;
};

// The folder list: the current folder within its path, then its subfolders. Opening an entry
// (double-click or Enter) moves there.
class FolderList final : public QListWidget {
    Q_OBJECT
  public:
    explicit FolderList(QWidget* parent = nullptr);

    // Moves to `path`; false, with nothing changed, when the folder cannot be read.
    bool set_path(const QString& path);
    [[nodiscard]] QString path() const { return path_; }

  signals:
    void path_changed(const QString& path);

  private:
    void fill();

    QString path_;
};

// The file list: the files of a folder whose extension is one of the given ones, in any case.
class FileList final : public QListWidget {
    Q_OBJECT
  public:
    FileList(const QStringList& extensions, QWidget* parent = nullptr);

    void set_folder(const QString& folder);
    [[nodiscard]] QString folder() const { return folder_; }
    // The bare name of the selected file; empty when none is selected.
    [[nodiscard]] QString selected_name() const;

  signals:
    // An entry was selected, by mouse or keyboard.
    void file_selected(const QString& name);

  private:
    QStringList filters_;
    QString folder_;
};

// Moves the folder list onto a drive the user chose: it stays where it is when its folder lies on
// that drive, and goes to the drive's root otherwise. False, with the drive list back on the
// drive it showed before, when the drive cannot be read.
bool follow_drive(DriveList* drives, FolderList* folders, const QString& root);

// The message for a drive that cannot be read.
[[nodiscard]] QString unreadable_drive_message(const QString& root);

}  // namespace bookloom
