/*
 * Holds the drive, folder and file lists that let a user pick a file, plus the helpers that link
 * them. user_volumes collects the readable, non-system mount points, and volume_of finds the one
 * holding a path. DriveList shows the volumes and remembers the last accepted index, so a refused
 * choice can be undone. follow_drive moves a FolderList onto the chosen drive or calls
 * refuse_choice when that drive cannot be read. FolderList lists the path's ancestors and then its
 * subfolders, and FileList shows the matching files. An accessibility factory, installed on first
 * use, makes the marked combo boxes report their caption as name and their choice as value.
 */
#include "ui/file_lists.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <algorithm>

#include "ui/icons.h"

namespace bookloom {
namespace {

// Marks the combo boxes the factory serves; the factory leaves any other combo box of these
// classes to Qt.
constexpr const char* kNamedComboProperty = "bookloom_named_combo";

// A combo box as screen readers meet it: named by its accessible name ("Drive", "Format"), its
// choice as the value. Qt's own read-only combo box reports its current text as its name.
class NamedComboAccessible final : public QAccessibleWidget {
  public:
    explicit NamedComboAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::ComboBox) {}
    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        // The cast holds because the factory only creates this interface for an object that
        // qobject_cast accepted as a QComboBox.
        const auto* list = static_cast<const QComboBox*>(widget());
        if (kind == QAccessible::Value) return list->currentText();
        if (kind == QAccessible::Name) return list->accessibleName();
        return QAccessibleWidget::text(kind);
    }
};

// Returning null lets Qt fall back to its own interface for every other class or any unmarked
// combo box.
QAccessibleInterface* named_combo_accessible(const QString& class_name, QObject* object) {
    const bool ours = class_name == QLatin1String("bookloom::NamedComboBox") ||
                      class_name == QLatin1String("bookloom::DriveList");
    if (auto* combo = qobject_cast<QComboBox*>(object);
        ours && combo != nullptr && combo->property(kNamedComboProperty).toBool()) {
        return new NamedComboAccessible(combo);
    }
    return nullptr;
}

}  // namespace

NamedComboBox::NamedComboBox(QWidget* parent) : QComboBox(parent) {
    // Before anything asks for its accessible interface, which is made once.
    name_for_screen_readers(this, QString());
}

void name_for_screen_readers(QComboBox* combo, const QString& name) {
    // The factory is installed once per process, on the first call, however many combo boxes are
    // named.
    static const bool installed = [] {
        QAccessible::installFactory(named_combo_accessible);
        return true;
    }();
    (void)installed;
    combo->setProperty(kNamedComboProperty, true);
    combo->setAccessibleName(name);
}

namespace {

constexpr int kPathRole = Qt::UserRole;

// For example, "/run/user/1000" and "/proc" count as system mounts, but "/run/media/u/USB" does
// not. "/variable" is not caught by "/var/lib", because a prefix must be followed by a slash.
bool is_system_mount(const QString& root) {
    static const QStringList system_roots = {"/proc", "/sys",      "/dev",     "/run",
                                             "/snap", "/boot/efi", "/var/lib", "/etc"};
    return std::any_of(system_roots.begin(), system_roots.end(),
                       [&](const QString& system) {
                           return root == system || root.startsWith(system + '/');
                       }) &&
           !root.startsWith("/run/media/");
}

QString display_name(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // The root "/" has no file name, so it is shown as "/" itself.
    return name.isEmpty() ? path : name;
}

}  // namespace

QStringList user_volumes() {
    // "/" is put in first and always stays first; the contains check also drops volumes mounted at
    // a root already listed.
    QStringList roots{"/"};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (!volume.isValid() || !volume.isReady() || roots.contains(root)) continue;
        if (is_system_mount(root) || !QFileInfo(root).isReadable()) continue;
        roots.append(root);
    }
    // Only the entries after the first are sorted, so "/" keeps its place at the front.
    std::sort(roots.begin() + 1, roots.end());
    return roots;
}

QString volume_of(const QString& path, const QStringList& volumes) {
    const QString clean = QDir::cleanPath(path);
    QString best = volumes.value(0);
    for (const QString& root : volumes) {
        // With volumes {"/", "/media/u/disk"}, the path "/media/u/disk/books" matches both and the
        // longer one wins. "/media/u/diskette" matches only "/", since the slash check keeps it
        // off "/media/u/disk".
        const bool holds = clean == root || root == "/" || clean.startsWith(root + '/');
        if (holds && root.size() > best.size()) best = root;
    }
    return best;
}

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
    name_for_screen_readers(this, QStringLiteral("Drive"));
    // Emitted only on user choices; a handler that refuses the choice calls refuse_choice, which
    // moves the index back before the check below.
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QString root = itemData(index).toString();
        emit drive_chosen(root);
        // A choice the handler refused has already gone back to the previous drive.
        if (currentIndex() == index) previous_index_ = index;
    });
}

QStringList DriveList::volumes() const {
    QStringList roots;
    for (int n = 0; n < count(); ++n) roots.append(itemData(n).toString());
    return roots;
}

void DriveList::refuse_choice() {
    // Blocked, so moving back to the earlier drive raises no further signals.
    const QSignalBlocker blocker(this);
    setCurrentIndex(previous_index_);
}

void DriveList::set_volumes(const QStringList& roots) {
    const QSignalBlocker blocker(this);
    clear();
    const QIcon icon = drive_icon();
    for (const QString& root : roots) addItem(icon, root, root);
}

void DriveList::show_drive_of(const QString& path) {
    const QSignalBlocker blocker(this);
    // A volume that is not in the list makes findData return -1, which leaves no drive shown.
    setCurrentIndex(findData(volume_of(path, volumes())));
    previous_index_ = currentIndex();
}

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const QString target = item->data(kPathRole).toString();
        // Activating the entry of the folder already shown does nothing.
        if (target != path_) set_path(target);
    });
}

bool FolderList::set_path(const QString& path) {
    const QFileInfo info(path);
    if (!info.isDir() || !info.isReadable() || !QDir(path).isReadable()) return false;
    // The stored path is absolute and clean, so "/home/u/books/.." becomes "/home/u" and matches
    // the targets held by the entries.
    path_ = QDir::cleanPath(info.absoluteFilePath());
    fill();
    emit path_changed(path_);
    return true;
}

void FolderList::fill() {
    const QSignalBlocker blocker(this);
    clear();
    QStringList chain;
    // Collects the folder and its ancestors, root first, so "/home/u" gives ["/", "/home",
    // "/home/u"]; the loop stops at the root or when cdUp fails.
    for (QDir dir(path_);;) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp()) break;
    }
    const QIcon open = folder_icon(true);
    const QIcon closed = folder_icon(false);
    const auto add = [this](const QIcon& icon, const QString& target, int depth) {
        auto* item =
            new QListWidgetItem(icon, QString(depth * 2, ' ') + display_name(target), this);
        item->setData(kPathRole, target);
        return item;
    };
    QListWidgetItem* current = nullptr;
    for (int depth = 0; depth < chain.size(); ++depth) current = add(open, chain[depth], depth);
    const QStringList subfolders =
        QDir(path_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : subfolders) {
        add(closed, QDir(path_).filePath(name), static_cast<int>(chain.size()));
    }
    // Selects the entry of the folder itself, which is the last one in the chain; signals are
    // blocked, so refilling sends nothing.
    setCurrentItem(current);
}

FileList::FileList(const QStringList& extensions, QWidget* parent) : QListWidget(parent) {
    // An extension such as "txt" becomes the name filter "*.txt".
    for (const QString& extension : extensions) filters_.append("*." + extension);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        const QString name = selected_name();
        // A cleared selection yields the empty name and sends nothing.
        if (!name.isEmpty()) emit file_selected(name);
    });
}

void FileList::set_folder(const QString& folder) {
    // Refilling clears the selection without sending file_selected.
    const QSignalBlocker blocker(this);
    folder_ = folder;
    clear();
    QDir dir(folder);
    dir.setNameFilters(filters_);  // QDir matches name filters regardless of case
    addItems(dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}

QString FileList::selected_name() const {
    const auto items = selectedItems();
    return items.isEmpty() ? QString() : items.front()->text();
}

bool follow_drive(DriveList* drives, FolderList* folders, const QString& root) {
    const QString here = folders->path();
    // With the folder at "/media/u/disk/books", choosing "/media/u/disk" keeps that folder, while
    // choosing "/" goes to "/".
    const QString folder = volume_of(here, drives->volumes()) == root ? here : root;
    if (folders->set_path(folder)) return true;
    drives->refuse_choice();
    return false;
}

QString unreadable_drive_message(const QString& root) {
    return QString("The drive \"%1\" cannot be read.").arg(root);
}

}  // namespace bookloom
