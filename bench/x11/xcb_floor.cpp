// The floor of a saver's start on X, for compare-peer: the least a program
// can do to cover the screen with its picture. Snapshots the root into a
// MIT-SHM segment, maps an override-redirect window without background over
// the whole screen, puts the segment into it, waits for the server to have
// done so, then sleeps until it is ended (SIGTERM).
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main() {
    int number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(c)) return 2;
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < number; ++i) xcb_screen_next(&roots);
    const xcb_screen_t* screen = roots.data;
    const std::uint16_t width = screen->width_in_pixels, height = screen->height_in_pixels;

    const int id = shmget(IPC_PRIVATE, std::size_t(width) * height * 4, IPC_CREAT | 0600);
    void* memory = shmat(id, nullptr, 0);
    const xcb_shm_seg_t segment = xcb_generate_id(c);
    xcb_shm_attach(c, segment, std::uint32_t(id), 0);
    std::free(xcb_shm_get_image_reply(c,
                                      xcb_shm_get_image(c, screen->root, 0, 0, width, height, ~0u,
                                                        XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
                                      nullptr));
    shmctl(id, IPC_RMID, nullptr);

    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, window);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    xcb_shm_put_image(c, window, gc, width, height, 0, 0, width, height, 0, 0, 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                      segment, 0);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    pause();
    (void)memory;
    return 0;
}
