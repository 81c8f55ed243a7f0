/*
 * Each step runs only if the one before it succeeded, so a failure leaves pool_ null, which is
 * what usable() tests; buffer() relies on that pool and must not be called without it.
 */
#include "wayland_shm.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace cindrel::wayland {

ShmMemory::ShmMemory(wl_shm* shm, std::size_t bytes) : size_(bytes) {
    const int fd = memfd_create("cindrel", MFD_CLOEXEC);
    if (fd < 0) return;
    if (ftruncate(fd, off_t(bytes)) == 0) {
        void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED) {
            data_ = static_cast<std::uint8_t*>(mapped);
            pool_ = wl_shm_create_pool(shm, fd, int(bytes));
        }
    }
    // The pool holds its own reference to the memory.
    close(fd);
}

ShmMemory::~ShmMemory() {
    // By the Wayland protocol, buffers cut from the pool outlive it; data() does not outlive the
    // unmapping.
    if (pool_) wl_shm_pool_destroy(pool_);
    if (data_) munmap(data_, size_);
}

wl_buffer* ShmMemory::buffer(std::size_t offset, int width, int height, int strideBytes, bool alpha) {
    return wl_shm_pool_create_buffer(pool_, int(offset), width, height, strideBytes,
                                     alpha ? WL_SHM_FORMAT_ARGB8888 : WL_SHM_FORMAT_XRGB8888);
}

}  // namespace cindrel::wayland
