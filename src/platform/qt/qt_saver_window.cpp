#include "qt_saver_window.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QBackingStore>
#include <QCoreApplication>
#include <QCursor>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/frame_pacer.h"
#include "platform/input_queue.h"
#include "product.h"
#include "qt_event_wait.h"
#include "qt_termination.h"
#include "qt_text.h"
#include "qt_x11_connection.h"
#include "x11_input_grab.h"
#include "xcb_presenter.h"
#include "xcb_reply.h"

namespace cindrel::qt {

namespace {

// The window only records input; the saver window hands it on during yield.
// A plain QWindow: no widget backing store, so nothing but the back image is
// ever drawn in it and no second full-screen buffer is held.
class Surface final : public QWindow {
public:
    explicit Surface(InputQueue& queue) : queue_(queue) {
        setFlags(Qt::Window | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint |
                 Qt::WindowStaysOnTopHint);
        setTitle(toQString(kProductName));
        setSurfaceType(QSurface::RasterSurface);
    }

    std::function<void()> onExpose;

    void queueMove(QPointF logical) {
        const qreal ratio = devicePixelRatio();
        queue_.push({InputEvent::Kind::Move, int(std::lround(logical.x() * ratio)),
                     int(std::lround(logical.y() * ratio))});
    }

protected:
    void exposeEvent(QExposeEvent*) override {
        if (isExposed() && onExpose) onExpose();
    }
    void keyPressEvent(QKeyEvent*) override { queue_.push({InputEvent::Kind::Key}); }
    void mousePressEvent(QMouseEvent*) override { queue_.push({InputEvent::Kind::Click}); }
    void mouseMoveEvent(QMouseEvent* event) override { queueMove(event->position()); }

private:
    InputQueue& queue_;
};

// X Expose events as the server sent them, before Qt turns them into its own
// (which come also without one, and say nothing of when they were made).
class ExposeFilter final : public QAbstractNativeEventFilter {
public:
    explicit ExposeFilter(XcbPresenter& presenter) : presenter_(presenter) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~ExposeFilter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type == "xcb_generic_event_t") presenter_.expose(static_cast<const xcb_generic_event_t*>(message));
        return false;
    }

private:
    XcbPresenter& presenter_;
};

class QtSaverWindow final : public SaverWindow {
public:
    explicit QtSaverWindow(SaverInput& input) : input_(input), surface_(queue_), wait_([this] { return !queue_.empty(); }) {
        // Only without the presenter: with it, the server's own events say what to repaint.
        surface_.onExpose = [this] {
            if (!presenter_) {
                const Rect whole{0, 0, back_.width(), back_.height()};
                paint({&whole, 1});
            }
        };
    }

    ~QtSaverWindow() override {
        grab_.reset();
        surface_.hide();
        exposeFilter_.reset();
        // Frees the shared segment after a round trip, so the unmap has reached the server.
        presenter_.reset();
    }

    void coverScreen() override {
        if (xcb_connection_t* c = qtConnection()) {
            surface_.create();
            const auto window = xcb_window_t(surface_.winId());
            // The root window's area: every monitor, in device pixels.
            const Reply<xcb_get_geometry_reply_t> own(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr),
                                                      &std::free);
            const Reply<xcb_get_geometry_reply_t> root(
                own ? xcb_get_geometry_reply(c, xcb_get_geometry(c, own->root), nullptr) : nullptr, &std::free);
            if (root) {
                const int width = root->width, height = root->height;
                const qreal ratio = surface_.devicePixelRatio();
                surface_.setGeometry(QRect(0, 0, int(std::ceil(width / ratio)), int(std::ceil(height / ratio))));
                // Qt's logical size can round; the X window is exactly the root's pixels.
                const std::uint32_t geometry[] = {0, 0, std::uint32_t(width), std::uint32_t(height)};
                xcb_configure_window(c, window,
                                     XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                         XCB_CONFIG_WINDOW_HEIGHT,
                                     geometry);
                // Nothing is drawn when the window maps: it shows what was there until the first put.
                const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
                xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXMAP, &none);
                presenter_ = std::make_unique<XcbPresenter>(c, window, width, height);
                if (presenter_->usable()) {
                    connection_ = c;
                    exposeFilter_ = std::make_unique<ExposeFilter>(*presenter_);
                    Image& image = presenter_->image();
                    back_ = Image::view(image.row(0), image.width(), image.height(), image.stride());
                    return;
                }
                presenter_.reset();
            }
        }
        // Without X (Qt's offscreen platform) or with a pixel layout of another
        // kind: a QImage, painted through Qt.
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect geometry = screen ? screen->virtualGeometry() : QRect(0, 0, 640, 480);
        surface_.setGeometry(geometry);
        const qreal ratio = surface_.devicePixelRatio();
        image_ = QImage(int(std::lround(geometry.width() * ratio)), int(std::lround(geometry.height() * ratio)),
                        QImage::Format_RGB32);
        image_.fill(Qt::black);
        back_ = Image::view(reinterpret_cast<Pixel*>(image_.bits()), image_.width(), image_.height(),
                            int(image_.bytesPerLine() / 4));
        store_ = std::make_unique<QBackingStore>(&surface_);
    }

    Image& backImage() override { return back_; }

    void snapshotDesktop() override {
        if (presenter_) {
            presenter_->snapshot(0, 0);
            return;
        }
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        const Image desktop = Image::view(reinterpret_cast<Pixel*>(shot.bits()), shot.width(), shot.height(),
                                          int(shot.bytesPerLine() / 4));
        copy(back_, 0, 0, back_.width(), back_.height(), desktop, 0, 0, Rule::Copy);
    }

    void show() override {
        surface_.show();
        if (presenter_) {
            // The first picture: one put from the back image's own memory,
            // ordered after the map on the same connection; the map's own
            // expose then has nothing left to show.
            const Rect whole{0, 0, back_.width(), back_.height()};
            presenter_->present({&whole, 1});
        }
        // As Windows does for a window that appears under the pointer; it is
        // queued first, so it anchors before any movement seen while grabbing.
        queuePointer();
        // Keyboard and pointer, asked for again at every yield until held.
        grab_ = std::make_unique<X11InputGrab>(surface_);
    }

    void present(std::span<const Rect> changed) override {
        if (presenter_)
            presenter_->present(changed);
        else
            paint(changed);
    }

    void yield() override {
        wait_.pace(pacer_);
        if (terminationRequested()) queue_.push({InputEvent::Kind::End});
        if (grab_ && !grab_->retry()) {
            grab_.reset();
            std::fputs("cindrel: another program holds the keyboard, so the saver cannot cover the screen\n", stderr);
            queue_.push({InputEvent::Kind::InputLost});
        }
        queue_.deliver(input_);
    }

private:
    void queuePointer() {
        if (connection_) {
            const Reply<xcb_query_pointer_reply_t> pointer(
                xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, xcb_window_t(surface_.winId())),
                                        nullptr),
                &std::free);
            if (pointer && pointer->same_screen) queue_.push({InputEvent::Kind::Move, pointer->win_x, pointer->win_y});
            return;
        }
        surface_.queueMove(surface_.mapFromGlobal(QCursor::pos()).toPointF());
    }

    // Through Qt's backing store: each rectangle in logical pixels, rounded outwards.
    void paint(std::span<const Rect> changed) {
        const qreal ratio = surface_.devicePixelRatio();
        store_->resize(surface_.size());
        for (const Rect& c : changed) {
            const int left = int(std::floor(c.x / ratio)), top = int(std::floor(c.y / ratio));
            const int right = int(std::ceil((c.x + c.width) / ratio));
            const int bottom = int(std::ceil((c.y + c.height) / ratio));
            if (right <= left || bottom <= top) continue;
            const QRect logical(left, top, right - left, bottom - top);
            store_->beginPaint(logical);
            if (QPaintDevice* device = store_->paintDevice()) {
                QPainter painter(device);
                painter.drawImage(QRectF(logical), image_,
                                  QRectF(left * ratio, top * ratio, logical.width() * ratio, logical.height() * ratio));
            }
            store_->endPaint();
            store_->flush(logical);
        }
    }

    std::unique_ptr<X11InputGrab> grab_;

    SaverInput& input_;
    InputQueue queue_;
    Surface surface_;
    EventWait wait_;
    FramePacer pacer_;
    xcb_connection_t* connection_ = nullptr;
    std::unique_ptr<XcbPresenter> presenter_;
    std::unique_ptr<ExposeFilter> exposeFilter_;
    QImage image_;  // the back image without the presenter
    std::unique_ptr<QBackingStore> store_;
    Image back_;
};

}  // namespace

std::unique_ptr<SaverWindow> createSaverWindow(SaverInput& input) {
    return std::make_unique<QtSaverWindow>(input);
}

}  // namespace cindrel::qt
