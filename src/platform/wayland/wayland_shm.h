#pragma once
// Shared memory the compositor reads from: one memfd, mapped here and handed
// to the compositor as a wl_shm pool, cut into buffers at any offset and stride.
#include <cstddef>
#include <cstdint>

struct wl_buffer;
struct wl_shm;
struct wl_shm_pool;

namespace cindrel::wayland {

class ShmMemory {
public:
    // `bytes` of zeroed memory; usable() is false when it could not be made.
    ShmMemory(wl_shm* shm, std::size_t bytes);
    ~ShmMemory();
    ShmMemory(const ShmMemory&) = delete;
    ShmMemory& operator=(const ShmMemory&) = delete;

    bool usable() const { return pool_ != nullptr; }
    std::uint8_t* data() { return data_; }
    // A buffer of 32-bit XRGB8888 pixels from `offset`, rows `strideBytes` apart;
    // with `alpha`, ARGB8888 (zeroed memory is then clear, the desktop through it).
    wl_buffer* buffer(std::size_t offset, int width, int height, int strideBytes, bool alpha = false);

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    wl_shm_pool* pool_ = nullptr;
};

}  // namespace cindrel::wayland
