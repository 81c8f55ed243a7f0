#include "x11_hack_window.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/frame_pacer.h"
#include "saver/built_in_picture.h"
#include "xscreensaver/xscreensaver_prefs.h"
#include "qt_event_wait.h"
#include "qt_termination.h"
#include "qt_x11_connection.h"
#include "xcb_presenter.h"
#include "xcb_reply.h"

// Last: Xlib's macros would otherwise meet Qt's names.
#include <X11/Xlib.h>

namespace cindrel::qt {

namespace {

// The root of the screen DISPLAY names (":0.1" is screen 1), as Qt opened it.
xcb_window_t defaultRoot() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return xcb_window_t(XDefaultRootWindow(x11->display()));
}

// A drawable's pixels as 0xFFRRGGBB words, where the server keeps them as
// 24-bit TrueColor in 32-bit words of the host's order; a null image otherwise.
QImage readPixels(xcb_connection_t* c, xcb_drawable_t drawable, int width, int height) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    bool bpp32 = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24) bpp32 = f.data->bits_per_pixel == 32;
    const bool hostLsb = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if (!bpp32 || (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != hostLsb) return {};
    const auto image = reply(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, 0, std::uint16_t(width),
                         std::uint16_t(height), ~0u),
        nullptr));
    if (!image || image->depth != 24 ||
        xcb_get_image_data_length(image.get()) < width * height * 4)
        return {};
    QImage pixels(width, height, QImage::Format_RGB32);
    const std::uint8_t* data = xcb_get_image_data(image.get());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.scanLine(y));
        std::memcpy(row, data + std::size_t(y) * width * 4, std::size_t(width) * 4);
        // The server leaves the unused byte 0; the back image's words have it 0xFF.
        for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
    }
    return pixels;
}

class HackWindow final : public SaverWindow, public QAbstractNativeEventFilter {
public:
    HackWindow(SaverInput& input, std::uint32_t window)
        : input_(input), wait_([this] { return destroyed_ || !exposed_.empty(); }) {
        connection_ = qtConnection();
        if (!connection_) throw std::runtime_error("hack mode needs an X display");
        root_ = window == 0;
        window_ = root_ ? defaultRoot() : window;
        const auto geometry =
            reply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr));
        if (!geometry) {
            char text[64];
            std::snprintf(text, sizeof text, "there is no window 0x%x", unsigned(window_));
            throw std::runtime_error(text);
        }
        width_ = geometry->width;
        height_ = geometry->height;
        // The root is never destroyed, and its event mask on Qt's connection is Qt's own.
        if (!root_) {
            const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
            xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(connection_);
            QCoreApplication::instance()->installNativeEventFilter(this);
            daemonsWindow_ = ownedByDaemon();
        }
    }

    ~HackWindow() override {
        // Only what this process made goes: the window stays as it is.
        presenter_.reset();
        if (connection_ && !destroyed_) {
            const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &none);
            xcb_flush(connection_);
        }
    }

    void coverScreen() override {
        presenter_ = std::make_unique<XcbPresenter>(connection_, window_, width_, height_);
        if (presenter_->usable()) return;
        std::fprintf(stderr, "cindrel: window 0x%x is not 24-bit TrueColor; nothing is drawn\n", unsigned(window_));
        presenter_.reset();
        undrawn_ = Image(width_, height_);
    }

    // The presenter's own memory (a segment shared with the server where it can be).
    Image& backImage() override { return presenter_ ? presenter_->image() : undrawn_; }

    void snapshotDesktop() override {
        Image& back = backImage();
        QImage picture = chosenPicture();
        if (picture.isNull()) {
            const Image builtIn = builtInPicture(back.width(), back.height());
            copy(back, 0, 0, back.width(), back.height(), builtIn, 0, 0, Rule::Copy);
            return;
        }
        picture = picture.convertToFormat(QImage::Format_RGB32);
        const Image shot = Image::view(reinterpret_cast<Pixel*>(picture.bits()), picture.width(),
                                       picture.height(), int(picture.bytesPerLine() / 4));
        copy(back, 0, 0, back.width(), back.height(), shot, 0, 0, Rule::Copy);
    }

    void show() override {
        const Rect whole{0, 0, width_, height_};
        presentNow({&whole, 1});
    }

    void present(std::span<const Rect> changed) override { presentNow(changed); }

    // Paced at the saver's 60 steps a second, as its own window is.
    void yield() override {
        wait_.pace(pacer_);
        // Uncovered parts (the unlock dialog gone, say) get the back image again,
        // not the window's black background.
        presentNow(exposed_);
        exposed_.clear();
        if (terminationRequested() || destroyed_) input_.endRequested();
        // A few times a second: one round trip, and the end within a quarter second.
        if (daemonsWindow_ && ++steps_ % kStatusEverySteps == 0 && !daemonBlanking()) input_.endRequested();
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
            case XCB_DESTROY_NOTIFY:
                if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window_) destroyed_ = true;
                break;
            case XCB_EXPOSE: {
                const auto* e = reinterpret_cast<const xcb_expose_event_t*>(event);
                if (e->window == window_) exposed_.push_back(Rect{e->x, e->y, e->width, e->height});
                break;
            }
        }
        return false;
    }

private:
    void presentNow(std::span<const Rect> changed) {
        if (presenter_ && !destroyed_ && !changed.empty()) presenter_->present(changed);
    }

    // The picture the user's image settings choose, at the window's size; null
    // for the built-in one. The desktop is the daemon's screenshot, or the
    // root's own contents; a window of someone else's without a screenshot
    // (MATE's, XFCE's) holds no picture of the desktop, only black.
    QImage chosenPicture() {
        const PictureChoice choice = xscreensaver::hackPicture();
        QImage picture;
        if (choice.source == PictureChoice::Source::Desktop) {
            picture = daemonScreenshot();
            if (picture.isNull() && root_) picture = readPixels(connection_, window_, width_, height_);
            // The preview box gets a picture of the whole screen.
            if (!picture.isNull() && picture.size() != QSize(width_, height_))
                picture = picture.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        } else if (choice.source == PictureChoice::Source::Folder) {
            if (const auto file = xscreensaver::randomPictureIn(choice.folder)) picture = fitted(QImage(QString::fromStdString(*file)));
        }
        return picture;
    }

    // A picture of the user's, whole and centred on black, as xscreensaver's image loader shows one.
    QImage fitted(const QImage& picture) const {
        if (picture.isNull()) return {};
        const QImage scaled = picture.size() == QSize(width_, height_)
                                  ? picture
                                  : picture.scaled(width_, height_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QImage canvas(width_, height_, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        const QImage source = scaled.convertToFormat(QImage::Format_RGB32);
        const int left = (width_ - source.width()) / 2, top = (height_ - source.height()) / 2;
        for (int y = 0; y < source.height(); ++y)
            std::memcpy(canvas.scanLine(top + y) + std::size_t(left) * 4, source.constScanLine(y),
                        std::size_t(source.width()) * 4);
        return canvas;
    }

    // The xscreensaver daemon's own window (WM_CLASS "xscreensaver"), not a
    // preview box nor another host's.
    bool ownedByDaemon() {
        xcb_connection_t* c = connection_;
        const auto property = reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr));
        if (!property || property->format != 8) return false;
        const char* text = static_cast<const char*>(xcb_get_property_value(property.get()));
        const int length = xcb_get_property_value_length(property.get());
        return length >= 12 && std::strncmp(text, "xscreensaver", 12) == 0 && (length == 12 || text[12] == '\0');
    }

    // Whether the daemon still says the screen is blanked or locked: the first
    // word of the root's _SCREENSAVER_STATUS is then its BLANK or LOCK atom,
    // and 0 once it has unblanked. The daemon's SIGTERM reaches a hack through
    // its graphics process, which can miss it when it is still starting the
    // hack (seen under xscreensaver 6: the hack ran on until that process was
    // killed seconds later); the status is the daemon's own word.
    bool daemonBlanking() {
        xcb_connection_t* c = connection_;
        static constexpr char kName[] = "_SCREENSAVER_STATUS";
        if (statusAtom_ == XCB_ATOM_NONE) {
            const auto atom = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr));
            if (!atom || atom->atom == XCB_ATOM_NONE) return true;
            statusAtom_ = atom->atom;
        }
        const auto property = reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, defaultRoot(), statusAtom_, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
        if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < 4) return true;
        return *static_cast<const std::uint32_t*>(xcb_get_property_value(property.get())) != 0;
    }

    // The daemon's picture of the window's monitor: a PIXMAP, format 32, one item.
    QImage daemonScreenshot() {
        xcb_connection_t* c = connection_;
        static constexpr char kName[] = "_SCREENSAVER_SCREENSHOT";
        const auto atom = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr));
        if (!atom || atom->atom == XCB_ATOM_NONE) return {};
        const auto property = reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window_, atom->atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
        if (!property || property->type != XCB_ATOM_PIXMAP || property->format != 32 ||
            xcb_get_property_value_length(property.get()) < 4)
            return {};
        const xcb_pixmap_t pixmap = *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(property.get()));
        const auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr));
        if (!geometry) return {};
        return readPixels(c, pixmap, geometry->width, geometry->height);
    }

    SaverInput& input_;
    FramePacer pacer_;
    EventWait wait_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    int width_ = 0, height_ = 0;
    static constexpr long long kStatusEverySteps = 15;
    bool root_ = false;
    bool daemonsWindow_ = false;
    xcb_atom_t statusAtom_ = XCB_ATOM_NONE;
    long long steps_ = 0;
    bool destroyed_ = false;
    std::vector<Rect> exposed_;
    Image undrawn_;  // without a presenter: drawn into, never shown
    std::unique_ptr<XcbPresenter> presenter_;
};

}  // namespace

std::unique_ptr<SaverWindow> createHackWindow(SaverInput& input, std::uint32_t window) {
    return std::make_unique<HackWindow>(input, window);
}

}  // namespace cindrel::qt
