/*
 * Checks three parts of the file-picking UI. volume_of maps a path to the longest listed mount
 * point that contains it. FileList keeps only files whose final suffix is one of its extensions,
 * in any letter case, and signals a selection when the current row is set but not when a folder is
 * loaded. FolderList shows the chain of ancestor folders above the visible subfolders and moves
 * when an entry is activated.
 */
#include "ui/file_lists.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "temp_dir.h"

namespace bookloom {
namespace {

using testing::write_file;

TEST(FileLists, VolumeOfTakesTheLongestMountPoint) {
    const QStringList volumes = {"/", "/home", "/home/ann/usb", "/media/disk"};
    // A mount point counts only up to a separator: "/homework" falls to "/" even though it starts
    // with "/home", and the trailing slash of "/media/disk/" still lands on "/media/disk".
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/"},
        {"/usr/share", "/"},
        {"/home", "/home"},
        {"/home/bob", "/home"},
        {"/home/ann/usb/x", "/home/ann/usb"},
        {"/homework", "/"},
        {"/media/disk/", "/media/disk"},
    };
    for (const auto& [path, volume] : cases) EXPECT_EQ(volume_of(path, volumes), volume) << path;
    EXPECT_EQ(user_volumes().value(0), "/");
}

TEST(FileLists, FileListMatchesExtensionsInAnyCase) {
    testing::TempDir dir;
    for (const char* name : {"a.jpg", "B.GIF", "c.Jpg", "d.png", "e.jpeg", "f.gif.txt"}) {
        write_file(dir.path() / name, "x");
    }
    // Extensions are given without a dot; "e.jpeg" and "f.gif.txt" stay out because neither ends
    // in a listed suffix.
    FileList list({"jpg", "gif"});
    QSignalSpy selected(&list, &FileList::file_selected);
    list.set_folder(QString::fromStdString(dir.path().string()));
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(0)->text(), "a.jpg");
    EXPECT_EQ(list.item(1)->text(), "B.GIF");
    EXPECT_EQ(list.item(2)->text(), "c.Jpg");
    // Loading a folder fills the list without emitting file_selected.
    EXPECT_EQ(selected.count(), 0);
    list.setCurrentRow(1);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toString(), "B.GIF");
    EXPECT_EQ(list.selected_name(), "B.GIF");
}

TEST(FileLists, FolderListShowsThePathAndTheSubfoldersToOpen) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir.path() / "zeta");
    std::filesystem::create_directories(dir.path() / "Alpha");
    std::filesystem::create_directories(dir.path() / ".hidden");
    FolderList list;
    QSignalSpy moved(&list, &FolderList::path_changed);
    const QString root = QString::fromStdString(dir.path().string());
    ASSERT_TRUE(list.set_path(root));
    const int depth = root.count('/');  // ancestors from "/" down to the folder itself
    // For a root of "/tmp/abc" the depth is 2, so the rows are "/", "tmp", "abc" and then the two
    // visible subfolders; ".hidden" gets no row.
    ASSERT_EQ(list.count(), depth + 1 + 2);
    EXPECT_EQ(list.item(0)->text(), "/");
    EXPECT_EQ(list.currentRow(), depth);
    EXPECT_EQ(list.item(depth + 1)->text().trimmed(), "Alpha");
    EXPECT_EQ(list.item(depth + 2)->text().trimmed(), "zeta");

    emit list.itemActivated(list.item(depth + 2));
    EXPECT_EQ(list.path(), root + "/zeta");
    // One path_changed comes from set_path and one from the activation.
    EXPECT_EQ(moved.count(), 2);
    emit list.itemActivated(list.item(depth));  // back up to the first folder
    EXPECT_EQ(list.path(), root);

    // A folder that does not exist is refused, and the shown path stays where it was.
    EXPECT_FALSE(list.set_path(root + "/missing"));
    EXPECT_EQ(list.path(), root);
}

}  // namespace
}  // namespace bookloom
