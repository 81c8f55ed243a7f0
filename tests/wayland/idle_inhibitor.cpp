// A window that asks the compositor to keep the session from going idle, as
// a video player does, for the watcher's tests: an xdg toplevel with a plain
// buffer and a zwp_idle_inhibitor_v1 on its surface. Says "ready" once the
// window is mapped and the inhibitor made; "release" on standard input
// destroys the inhibitor (the window stays) and says "released"; it runs until
// the end of its input or a signal.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "idle-inhibit-client.h"
#include "xdg-shell-client.h"

namespace {

// These four stay null until global() binds them during main's first roundtrip; main checks all of
// them before using any.
wl_compositor* compositor = nullptr;
wl_shm* shm = nullptr;
xdg_wm_base* wmBase = nullptr;
zwp_idle_inhibit_manager_v1* inhibitManager = nullptr;
bool configured = false;

// Runs once for each global the compositor announces. The interface string picks the pointer to
// fill, while the numeric name is what the bind request takes; an interface not listed here is
// ignored.
void global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    else if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0)
        inhibitManager = static_cast<zwp_idle_inhibit_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
}
// Does nothing, but has to exist: libwayland aborts when an event arrives whose listener entry is
// null.
void globalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener = {global, globalRemove};

void ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener wmBaseListener = {ping};

// The ack has to reach the compositor before the first buffer is committed. Setting the flag ends
// main's wait; later configures are only acknowledged.
void surfaceConfigure(void*, xdg_surface* surface, uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    configured = true;
}
const xdg_surface_listener surfaceListener = {surfaceConfigure};

// The suggested size is ignored, so the window stays 200 × 200, and a close request does not end
// the program.
void toplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void toplevelClose(void*, xdg_toplevel*) {}
// Version 1 of xdg_wm_base sends neither of the later two events.
const xdg_toplevel_listener toplevelListener = {toplevelConfigure, toplevelClose, nullptr, nullptr};

// A grey buffer of w × h.
wl_buffer* plainBuffer(int w, int h) {
    // Four bytes a pixel: 200 × 200 gives a stride of 800 and a size of 160000 bytes.
    const int stride = w * 4, size = stride * h;
    const int fd = memfd_create("idle-inhibitor", MFD_CLOEXEC);
    // A new memfd is empty, so it must be grown before the memset below, which would otherwise
    // fault past its end.
    if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
    void* pixels = mmap(nullptr, std::size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return nullptr;
    std::memset(pixels, 0x80, std::size_t(size));
    // The pixels live on in the memfd, as the mapping was shared.
    munmap(pixels, std::size_t(size));
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, w, h, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
    // request was made, so both can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fputs("idle_inhibitor: no compositor\n", stderr);
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!compositor || !shm || !wmBase || !inhibitManager) {
        std::fputs("idle_inhibitor: the compositor lacks a global this needs\n", stderr);
        return 1;
    }
    xdg_wm_base_add_listener(wmBase, &wmBaseListener, nullptr);
    wl_surface* surface = wl_compositor_create_surface(compositor);
    xdg_surface* shell = xdg_wm_base_get_xdg_surface(wmBase, surface);
    xdg_surface_add_listener(shell, &surfaceListener, nullptr);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(shell);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, nullptr);
    xdg_toplevel_set_title(toplevel, "idle inhibitor");
    // A commit with no buffer asks for the first configure; attaching one before that is a
    // protocol error.
    wl_surface_commit(surface);
    while (!configured)
        if (wl_display_dispatch(display) < 0) return 1;
    wl_buffer* buffer = plainBuffer(200, 200);
    if (!buffer) return 1;
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_commit(surface);
    zwp_idle_inhibitor_v1* inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(inhibitManager, surface);
    // Waits until the compositor has handled the buffer and the inhibitor, so "ready" is not said
    // early.
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);
    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    std::string input;
    for (;;) {
        // poll sends nothing itself, so requests queued by the listeners, such as a pong, must go
        // out first.
        wl_display_flush(display);
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[0].revents && wl_display_dispatch(display) < 0) return 1;
        if (!fds[1].revents) continue;
        char chunk[64];
        const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) break;
        // Input gathers across reads, so "rel" followed by "ease" still matches. After the first
        // release the null inhibitor makes further ones do nothing.
        input.append(chunk, std::size_t(n));
        if (input.find("release") != std::string::npos && inhibitor) {
            zwp_idle_inhibitor_v1_destroy(inhibitor);
            inhibitor = nullptr;
            wl_display_roundtrip(display);
            std::printf("released\n");
            std::fflush(stdout);
            input.clear();
        }
    }
    // Everything given back, so a sanitizer build reports no leak at the end.
    if (inhibitor) zwp_idle_inhibitor_v1_destroy(inhibitor);
    wl_buffer_destroy(buffer);
    // The order matters to xdg-shell: the toplevel goes before its xdg_surface, that before the
    // wl_surface, and xdg_wm_base after the surfaces made from it.
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(shell);
    wl_surface_destroy(surface);
    zwp_idle_inhibit_manager_v1_destroy(inhibitManager);
    xdg_wm_base_destroy(wmBase);
    wl_shm_destroy(shm);
    wl_compositor_destroy(compositor);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
