/*
 * Fills the back image with a picture of each output at its place in the desktop. All the captures
 * are asked for first and then awaited together; the compositor's answers arrive as callbacks,
 * each recording its result in its output's Capture. An answer lands straight in the back image's
 * memory where the layout allows, otherwise in scratch memory. Only when the waiting is over are
 * the pictures turned upright, and places without one painted black.
 */
#include "wayland_snapshot.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "output_geometry.h"
#include "wayland_connection.h"
#include "wayland_shm.h"
#include "wlr-screencopy-client.h"

namespace cindrel::wayland {

namespace {

struct Capture {
    Connection* connection = nullptr;
    ShmMemory* memory = nullptr;
    Image* back = nullptr;
    Rect place;
    Transform transform = Transform::Normal;
    zwlr_screencopy_frame_v1* frame = nullptr;
    wl_buffer* buffer = nullptr;
    std::unique_ptr<ShmMemory> scratch;
    int scratchStride = 0;  // bytes; 0: straight into the back image
    bool inverted = false;
    bool finished = false, failed = false;
};

void onBuffer(void* data, zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t width, uint32_t height,
              uint32_t stride) {
    auto* c = static_cast<Capture*>(data);
    // The buffer is the mode's size, untransformed: a quarter turn swaps the place's sides.
    const bool turned = quarterTurn(c->transform);
    // A 1920x1080 mode shown with a quarter turn has a place of 1080x1920, yet its buffer is
    // announced as 1920x1080, so the width is checked against the place's height.
    const bool ours = (format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888) &&
                      int(width) == (turned ? c->place.height : c->place.width) &&
                      int(height) == (turned ? c->place.width : c->place.height) && stride % 4 == 0;
    if (!ours) {
        // Both flags are needed: finished lets the wait end, failed has the place painted black.
        c->failed = c->finished = true;
        return;
    }
    const int backStride = c->back->stride() * int(sizeof(Pixel));
    // The copy needs a buffer with the announced stride. An output 1920 pixels wide with stride
    // 7680 goes direct into an image of that stride; in a desktop 3840 pixels wide, with stride
    // 15360, it takes the scratch way.
    if (c->transform == Transform::Normal && int(stride) == backStride) {
        // Counted from the start of the shared memory, so the back image must begin there.
        const std::size_t offset = std::size_t(c->place.y) * std::size_t(backStride) + std::size_t(c->place.x) * 4;
        c->buffer = c->memory->buffer(offset, int(width), int(height), backStride);
    } else {
        c->scratch = std::make_unique<ShmMemory>(c->connection->shm, std::size_t(stride) * height);
        if (!c->scratch->usable()) {
            c->failed = c->finished = true;
            return;
        }
        c->scratchStride = int(stride);
        c->buffer = c->scratch->buffer(0, int(width), int(height), int(stride));
    }
    zwlr_screencopy_frame_v1_copy(frame, c->buffer);
}

void onFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
    static_cast<Capture*>(data)->inverted = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
}

void onReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
    static_cast<Capture*>(data)->finished = true;
}

void onFailed(void* data, zwlr_screencopy_frame_v1*) {
    auto* c = static_cast<Capture*>(data);
    c->failed = c->finished = true;
}

const zwlr_screencopy_frame_v1_listener frameListener = {onBuffer, onFlags, onReady, onFailed};

// The captured picture into the back image, turned the right way round.
void place(Capture& c) {
    Image& back = *c.back;
    const Rect& r = c.place;
    const int width = quarterTurn(c.transform) ? r.height : r.width;
    const int height = quarterTurn(c.transform) ? r.width : r.height;
    // Without scratch this view covers the very pixels placeCapture writes to, so source and
    // destination are the same memory.
    const Image captured =
        c.scratchStride ? Image::view(reinterpret_cast<Pixel*>(c.scratch->data()), width, height,
                                      c.scratchStride / int(sizeof(Pixel)))
                        : Image::view(back.row(r.y) + r.x, width, height, back.stride());
    placeCapture(back, r, captured, c.transform, c.inverted);
}

}  // namespace

void captureOutputs(Connection& connection, std::span<Output* const> outputs, std::span<const Rect> places,
                    ShmMemory& memory, Image& back) {
    // Sized once and never grown: the listeners keep pointers to its elements.
    std::vector<Capture> captures(outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        Capture& c = captures[i];
        c.connection = &connection;
        c.memory = &memory;
        c.back = &back;
        c.place = places[i];
        c.transform = outputs[i]->description().transform;
        c.frame = zwlr_screencopy_manager_v1_capture_output(connection.screencopy, 0, outputs[i]->proxy);
        zwlr_screencopy_frame_v1_add_listener(c.frame, &frameListener, &c);
    }
    const auto allFinished = [&captures] {
        return std::all_of(captures.begin(), captures.end(), [](const Capture& c) { return c.finished; });
    };
    // A failed wait leaves some captures unfinished; the loop below treats them like failed ones.
    while (!allFinished())
        if (!connection.wait(nullptr)) break;
    for (Capture& c : captures) {
        if (c.finished && !c.failed) {
            place(c);
            continue;
        }
        Image::view(back.row(c.place.y) + c.place.x, c.place.width, c.place.height, back.stride()).fill(kBlack);
        // A lost compositor: the run's end says why, once. An output described
        // anew while it was captured (a nested compositor's window resized):
        // the changed layout ends the run, as it would any time.
        if (!connection.lost() && !connection.layoutChanged())
            std::fprintf(stderr, "cindrel: the compositor gave no picture of an output; it stays black\n");
    }
    // This comes after the last use of the pixels and before the captures, which own the scratch
    // memory and are the listeners' data, go away. A capture that was refused, or never answered,
    // has no buffer.
    for (Capture& c : captures) {
        if (c.buffer) wl_buffer_destroy(c.buffer);
        zwlr_screencopy_frame_v1_destroy(c.frame);
    }
}

}  // namespace cindrel::wayland
