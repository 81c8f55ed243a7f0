#include "qt_saver_window.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <deque>

#ifdef CINDREL_STATS
#include <chrono>
#include <cstdio>
#endif

#include "product.h"
#include "qt_termination.h"
#include "platform/frame_pacer.h"
#include "x11_input_grab.h"
#include "xcb_presenter.h"

namespace cindrel::qt {

namespace {

struct InputEvent {
    enum class Kind { Key, Click, Move };
    Kind kind;
    int x = 0, y = 0;  // in the back image's pixels
};

// The widget only records input; the saver window hands it on during yield.
class Surface final : public QWidget {
public:
    Surface(const QImage& image, std::deque<InputEvent>& queue) : image_(image), queue_(queue) {
        setWindowFlags(Qt::Window | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint |
                       Qt::WindowStaysOnTopHint);
        setWindowTitle(QString::fromUtf8(kProductName.data(), qsizetype(kProductName.size())));
        // Every pixel comes from the back image: no background fill before a paint.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

    qreal ratio = 1;  // device pixels per logical pixel

    void queueMove(QPointF logical) {
        queue_.push_back({InputEvent::Kind::Move, int(std::lround(logical.x() * ratio)),
                          int(std::lround(logical.y() * ratio))});
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const QRect r = event->rect();
        painter.drawImage(QRectF(r), image_, QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
    }
    void keyPressEvent(QKeyEvent*) override { queue_.push_back({InputEvent::Kind::Key}); }
    void mousePressEvent(QMouseEvent*) override { queue_.push_back({InputEvent::Kind::Click}); }
    void mouseMoveEvent(QMouseEvent* event) override { queueMove(event->position()); }

private:
    const QImage& image_;
    std::deque<InputEvent>& queue_;
};

class QtSaverWindow final : public SaverWindow {
public:
    explicit QtSaverWindow(SaverInput& input)
        : input_(input),
          screen_(QGuiApplication::primaryScreen()),
          pacer_(screen_ ? screen_->refreshRate() : 0),
          surface_(image_, queue_) {}

    ~QtSaverWindow() override {
        grab_.reset();
        surface_.hide();
#ifdef CINDREL_STATS
        if (presents_ > 1) {
            const double seconds = std::chrono::duration<double>(lastPresent_ - firstPresent_).count();
            std::fprintf(stderr, "cindrel: %lld presents in %.3f s: %.2f per second\n", presents_, seconds,
                         double(presents_ - 1) / seconds);
        }
#endif
    }

    void coverScreen() override {
        const QRect geometry = screen_ ? screen_->geometry() : QRect(0, 0, 640, 480);
        surface_.ratio = screen_ ? screen_->devicePixelRatio() : 1;
        surface_.setGeometry(geometry);
        const QSize pixels(int(std::lround(geometry.width() * surface_.ratio)),
                           int(std::lround(geometry.height() * surface_.ratio)));
        image_ = QImage(pixels, QImage::Format_RGB32);
        image_.fill(Qt::black);
        back_ = Image::view(reinterpret_cast<Pixel*>(image_.bits()), image_.width(), image_.height(),
                            int(image_.bytesPerLine() / 4));
    }

    Image& backImage() override { return back_; }

    void snapshotDesktop() override {
        if (!screen_) return;
        QImage shot = screen_->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        const Image desktop = Image::view(reinterpret_cast<Pixel*>(shot.bits()), shot.width(), shot.height(),
                                          int(shot.bytesPerLine() / 4));
        copy(back_, 0, 0, back_.width(), back_.height(), desktop, 0, 0, Rule::Copy);
    }

    void show() override {
        surface_.show();
        // As Windows does for a window that appears under the pointer; it is
        // queued first, so it anchors before any movement seen while grabbing.
        surface_.queueMove(surface_.mapFromGlobal(QCursor::pos(screen_)).toPointF());
        grab_ = std::make_unique<X11InputGrab>(surface_);
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            presenter_ = std::make_unique<XcbPresenter>(surface_.winId());
    }

    void present(const Rect& changed) override {
        pacer_.wait();
        if (presenter_ && presenter_->usable())
            presenter_->present(back_, changed);
        else
            repaint(changed);
#ifdef CINDREL_STATS
        lastPresent_ = std::chrono::steady_clock::now();
        if (presents_++ == 0) firstPresent_ = lastPresent_;
#endif
    }

    // Through the widget: the rectangle in logical pixels, rounded outwards.
    void repaint(const Rect& changed) {
        const qreal r = surface_.ratio;
        const int left = int(std::floor(changed.x / r)), top = int(std::floor(changed.y / r));
        const int right = int(std::ceil((changed.x + changed.width) / r));
        const int bottom = int(std::ceil((changed.y + changed.height) / r));
        if (right > left && bottom > top) surface_.repaint(left, top, right - left, bottom - top);
    }

    void yield() override {
        QCoreApplication::processEvents();
        if (terminationRequested()) queue_.push_back({InputEvent::Kind::Key});
        if (grab_ && !grab_->retry()) {
            grab_.reset();
            std::fputs("cindrel: another program holds the keyboard, so the saver cannot cover the screen\n", stderr);
            input_.inputLost();
        }
        while (!queue_.empty()) {
            const InputEvent event = queue_.front();
            queue_.pop_front();
            switch (event.kind) {
                case InputEvent::Kind::Key: input_.keyDown(); break;
                case InputEvent::Kind::Click: input_.click(); break;
                case InputEvent::Kind::Move: input_.mouseMove(event.x, event.y); break;
            }
        }
    }

private:
    SaverInput& input_;
    QScreen* screen_;
    FramePacer pacer_;
    QImage image_;
    Image back_;
    std::deque<InputEvent> queue_;
    Surface surface_;
    std::unique_ptr<XcbPresenter> presenter_;
    std::unique_ptr<X11InputGrab> grab_;
#ifdef CINDREL_STATS
    long long presents_ = 0;
    std::chrono::steady_clock::time_point firstPresent_, lastPresent_;
#endif
};

}  // namespace

std::unique_ptr<SaverWindow> createSaverWindow(SaverInput& input) {
    return std::make_unique<QtSaverWindow>(input);
}

}  // namespace cindrel::qt
