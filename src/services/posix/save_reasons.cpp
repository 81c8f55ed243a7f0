/*
 * Turns a failed save into a sentence for the user. whyNotWritten starts from the errno and
 * whyNoFolder from the path; where these leave the cause open, both look at the disk again, so the
 * answer describes its state at that moment.
 */
#include "save_reasons.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "whole_file.h"

namespace cindrel::posix {

namespace {

bool onReadOnlyDisk(const std::string& path) {
    struct statvfs disk {};
    return statvfs(path.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY);
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string readOnlyDisk(const std::string& folder) {
    return "The disk that holds " + quotedPath(folder) + " is read-only.";
}

// The order matters: on a read-only disk the access checks for writing fail as well, so without
// the first test the file or folder would be blamed. The last sentence is for a refusal that none
// of the checks explains.
std::string refused(const std::string& file, const std::string& folder) {
    if (onReadOnlyDisk(folder)) return readOnlyDisk(folder);
    if (exists(file) && access(file.c_str(), W_OK) != 0) return "The file " + quotedPath(file) + " is read-only.";
    if (access(folder.c_str(), W_OK | X_OK) != 0) return "The folder " + quotedPath(folder) + " is read-only.";
    return "You may not write the file " + quotedPath(file) + ".";
}

}  // namespace

std::string quotedPath(const std::string& path) { return "\u201C" + path + "\u201D"; }

std::string whyNoFolder(const std::string& folder) {
    std::string existing = folder;
    // Climbs to the nearest path that exists: for /a/b/c with only /a there, it passes /a/b and
    // ends at /a. The second test ends the loop where folderOf gives back the same path.
    for (std::string up = folderOf(existing); !exists(existing) && up != existing; up = folderOf(existing))
        existing = up;
    if (!isFolder(existing))
        return quotedPath(existing) + " is a file, so the folder " + quotedPath(folder) + " cannot be made.";
    if (onReadOnlyDisk(existing)) return readOnlyDisk(existing);
    return "You may not make the folder " + quotedPath(folder) + ".";
}

std::string whyNotWritten(const std::string& file, int error) {
    const std::string folder = folderOf(file);
    switch (error) {
        case ENOSPC: return "The disk is full.";
        case EDQUOT: return "Your share of the disk is used up.";
        case EROFS: return readOnlyDisk(folder);
        case EACCES:
        // Permission errors do not say whether the disk, the file or the folder refused, so that
        // is looked up.
        case EPERM: return refused(file, folder);
        case EIO: return "The disk that holds " + quotedPath(folder) + " failed to write.";
        default:
            return "The file " + quotedPath(file) + " could not be written (" + std::strerror(error) + ").";
    }
}

}  // namespace cindrel::posix
