/*
 * Resolves a path to an opened folder and a final name, following symbolic links at the last name
 * only when the current user owns them. The folder part is opened once. A queue of remaining steps
 * is then consumed, each step opened relative to the folder descriptor without following it, and a
 * link's target is split and put in front of the queue. readOwnLink checks the link's owner before
 * reading it.
 */
#include "fs/OwnLinks.h"

#include <QList>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int MaxLinks = 40; // as the system allows

Descriptor openFolder(int at, const char* name)
{
    return Descriptor(::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

FilePlace failed()
{
    return FilePlace{};
}

// The target of the link opened as link, read from that very link. Past the name, the path the
// user's link names may pass through the system's own links (root's) too, as any path would.
bool readOwnLink(const Descriptor& link, const struct stat& info, bool pastTheName, QByteArray& target)
{
    // For example, with effective uid 1000 a link of uid 1000 passes, while a link of uid 0 passes
    // only after another link has been followed.
    if (info.st_uid != ::geteuid() && !(pastTheName && info.st_uid == 0)) {
        errno = EPERM;
        return false;
    }
    char buffer[PATH_MAX];
    const ssize_t length = ::readlinkat(link.get(), "", buffer, sizeof buffer);
    if (length < 0)
        return false;
    // A target that fills the whole buffer may have been cut off.
    if (size_t(length) >= sizeof buffer) {
        errno = ENAMETOOLONG;
        return false;
    }
    target = QByteArray(buffer, length);
    return true;
}

} // namespace

FilePlace followOwnLinks(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // "a" gives ".", "/a" gives "/" and "d/e/a" gives "d/e".
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    FilePlace place{openFolder(AT_FDCWD, folder.constData()), QByteArray()};
    if (!place.folder.valid())
        return failed();
    QList<QByteArray> rest{path.mid(slash + 1)};
    for (int links = 0; !rest.isEmpty();) {
        const QByteArray step = rest.takeFirst();
        const bool last = rest.isEmpty();
        if (step.isEmpty() || step == "." || step == "..") {
            if (last) { // a folder, not a file
                errno = EISDIR;
                return failed();
            }
            if (step == ".." && !(place.folder = openFolder(place.folder.get(), "..")).valid())
                return failed();
            continue;
        }
        Descriptor node(::openat(place.folder.get(), step.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!node.valid()) {
            // Only a missing last name is a new file; a missing folder on the way fails.
            if (errno != ENOENT || !last)
                return failed();
            place.name = step; // a new file
            return place;
        }
        struct stat info {};
        if (::fstat(node.get(), &info) != 0)
            return failed();
        if (S_ISLNK(info.st_mode)) {
            QByteArray target;
            if (!readOwnLink(node, info, links > 0, target))
                return failed();
            if (++links > MaxLinks) {
                errno = ELOOP;
                return failed();
            }
            // A relative target goes on from the link's own folder.
            if (target.startsWith('/') && !(place.folder = openFolder(AT_FDCWD, "/")).valid())
                return failed();
            rest = target.split('/') + rest;
            continue;
        }
        if (last) {
            place.name = step;
            return place;
        }
        if (!S_ISDIR(info.st_mode)) {
            errno = ENOTDIR;
            return failed();
        }
        place.folder = std::move(node);
    }
    errno = EISDIR; // a link whose target ends with "/"
    return failed();
}
