#include "hooks/ppm_file.h"

#include <fcntl.h>

#include <cstdio>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace cindrel {

namespace {

// A file that did not exist before, for writing. O_EXCL refuses whatever is
// there already, a link included (Windows: CREATE_NEW); O_NOFOLLOW says so twice.
std::FILE* createNew(const std::string& path) {
#ifdef _WIN32
    const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (!file) _close(fd);
#else
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (!file) close(fd);
#endif
    return file;
}

}  // namespace

void writePpm(const Image& image, const std::string& path) {
    std::vector<unsigned char> bytes;
    bytes.reserve(std::size_t(image.width()) * std::size_t(image.height()) * 3);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Pixel p = image.at(x, y);
            bytes.insert(bytes.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                       static_cast<unsigned char>(p)});
        }
    // C's files, not iostreams: those would add most of a megabyte to CINDREL.SCR.
    // Whoever waits for the file sees it only when it is complete.
    const std::string partial = path + ".part";
    std::FILE* file = createNew(partial);
    if (!file) return;
    const bool written = std::fprintf(file, "P6\n%d %d\n255\n", image.width(), image.height()) > 0 &&
                         std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written || std::rename(partial.c_str(), path.c_str()) != 0)
        std::remove(partial.c_str());  // this run's own file: made by createNew above
}

}  // namespace cindrel
