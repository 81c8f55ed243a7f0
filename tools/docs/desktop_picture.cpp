// Paints a made-up desktop (wallpaper, icons, two windows, a task bar) for
// the README's animation of a run: desktop_picture WIDTH HEIGHT OUT.png.
// Run offscreen (QT_QPA_PLATFORM=offscreen); the fonts are the system's.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <cstdlib>

namespace {

// Paints back to front: sky, sun, then hills, each hiding part of the layer before. Measures are
// fractions of w and h, so the scene stretches with the picture. The last sky colour is reached at
// 0.75 of the height and holds from there down.
void wallpaper(QPainter& p, int w, int h) {
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(24, 44, 96));
    sky.setColorAt(0.55, QColor(214, 120, 92));
    sky.setColorAt(0.75, QColor(250, 196, 120));
    p.fillRect(0, 0, w, h, sky);
    // The radius comes from h alone, here and in the ellipse, so the sun stays round in a wide
    // picture. The outer colour has alpha 0 and lets the rim fade into the sky.
    QRadialGradient sun(w * 0.3, h * 0.7, h * 0.12);
    sun.setColorAt(0, QColor(255, 244, 200));
    sun.setColorAt(1, QColor(255, 210, 140, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(w * 0.3, h * 0.7), h * 0.12, h * 0.12);
    // Three ranges of hills, darker towards the front.
    const QColor hills[] = {QColor(92, 84, 120), QColor(58, 78, 88), QColor(30, 52, 50)};
    for (int i = 0; i < 3; ++i) {
        QPainterPath path;
        // Baselines lie at 0.62, 0.72 and 0.82 of the height. Adding i to k below shifts the cycle
        // of lifts, so neighbouring ranges do not peak together: the first rises by 0.06, 0.09,
        // 0.12, 0.06 of h, the second by 0.09, 0.12, 0.06, 0.09.
        const double base = h * (0.62 + 0.1 * i);
        path.moveTo(0, h);
        path.lineTo(0, base);
        for (int k = 0; k < 4; ++k)
            path.cubicTo(w * (k + 0.3) / 4, base - h * (0.06 + 0.03 * ((k + i) % 3)), w * (k + 0.7) / 4,
                         base + h * 0.03, w * (k + 1) / 4, base - h * 0.01 * i);
        path.lineTo(w, h);
        p.fillPath(path, hills[i]);
    }
}

void icons(QPainter& p, int h) {
    const char* names[] = {"Home", "Documents", "Pictures", "Trash"};
    const QColor colours[] = {QColor(80, 150, 220), QColor(230, 180, 70), QColor(120, 190, 110), QColor(160, 160, 170)};
    p.setFont(QFont("DejaVu Sans", 8));
    for (int i = 0; i < 4; ++i) {
        // At a height of 600 the rows start at 18, 108, 198 and 288. The 36-pixel icon at x + 6
        // and the 68-pixel label at x - 10 share the centre x + 24.
        const int x = 22, y = 18 + i * int(h * 0.15);
        p.setPen(Qt::NoPen);
        p.setBrush(colours[i]);
        p.drawRoundedRect(x + 6, y, 36, 30, 5, 5);
        p.setBrush(colours[i].lighter(130));
        p.drawRoundedRect(x + 6, y, 16, 8, 3, 3);
        p.setPen(Qt::white);
        p.drawText(QRect(x - 10, y + 32, 68, 16), Qt::AlignHCenter, names[i]);
    }
}

// Draws the frame and title only. It leaves the title's pen and font set, so callers choose their
// own before adding text.
void window(QPainter& p, const QRect& r, const QString& title, const QColor& body) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(r.translated(4, 5), 6, 6);
    p.setBrush(body);
    p.drawRoundedRect(r, 6, 6);
    p.setBrush(QColor(52, 58, 72));
    p.drawRoundedRect(QRect(r.x(), r.y(), r.width(), 26), 6, 6);
    // Squares off the title bar's lower corners: 18 + 8 reaches its full 26 pixels and covers the
    // rounding of radius 6.
    p.drawRect(QRect(r.x(), r.y() + 18, r.width(), 8));
    const QColor buttons[] = {QColor(236, 96, 90), QColor(240, 190, 70), QColor(96, 196, 96)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(buttons[i]);
        p.drawEllipse(QPoint(r.right() - 16 - 18 * i, r.y() + 13), 5, 5);
    }
    p.setPen(QColor(226, 230, 238));
    p.setFont(QFont("DejaVu Sans", 9));
    p.drawText(QRect(r.x() + 12, r.y(), r.width() - 80, 26), Qt::AlignVCenter, title);
}

void editor(QPainter& p, const QRect& r) {
    window(p, r, "notes.txt - Editor", QColor(250, 250, 246));
    const char* lines[] = {"Things to do this week", "", "- send the quarterly report to Anna",
                           "- book the train for Thursday", "- water the plants (all of them)",
                           "- look at the screen saver settings", "", "Ideas", "",
                           "A garden bench under the apple tree.", "Paint the shed blue?"};
    p.setPen(QColor(40, 44, 52));
    p.setFont(QFont("Liberation Serif", 11));
    int y = r.y() + 48;
    for (const char* line : lines) {
        p.drawText(r.x() + 16, y, line);
        y += 19;
        // Tested after drawing, so the first line appears in even the smallest window. At a
        // picture height of 240 the limit is 142: baselines 67, 86, 105 and 124 are drawn, and 143
        // ends the loop.
        if (y > r.bottom() - 8) break;
    }
}

void terminal(QPainter& p, const QRect& r) {
    window(p, r, "Terminal", QColor(22, 26, 30));
    const char* lines[] = {"$ ls", "Desktop  Documents  Music  Pictures", "$ uptime",
                           " 10:42:07 up 3 days,  2:14,  1 user", "$ make -j4", "[ 42%] Building CXX object",
                           "[100%] Built target garden", "$ _"};
    p.setFont(QFont("DejaVu Sans Mono", 9));
    int y = r.y() + 46;
    for (const char* line : lines) {
        p.setPen(line[0] == '$' ? QColor(120, 220, 120) : QColor(210, 214, 220));
        p.drawText(r.x() + 12, y, line);
        y += 17;
        if (y > r.bottom() - 6) break;
    }
}

void taskbar(QPainter& p, int w, int h) {
    const int bar = 30;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 34, 44, 235));
    p.drawRect(0, h - bar, w, bar);
    p.setBrush(QColor(70, 130, 210));
    p.drawRoundedRect(6, h - bar + 5, 70, bar - 10, 4, 4);
    p.setPen(Qt::white);
    p.setFont(QFont("DejaVu Sans", 9, QFont::Bold));
    p.drawText(QRect(6, h - bar, 70, bar), Qt::AlignCenter, "Start");
    p.setFont(QFont("DejaVu Sans", 9));
    const char* tasks[] = {"notes.txt - Editor", "Terminal"};
    for (int i = 0; i < 2; ++i) {
        p.setBrush(QColor(60, 66, 82));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(90 + i * 170, h - bar + 5, 160, bar - 10, 4, 4);
        p.setPen(QColor(220, 224, 232));
        p.drawText(QRect(100 + i * 170, h - bar, 150, bar), Qt::AlignVCenter, tasks[i]);
    }
    // Drawn with the pen and font that the loop above leaves set.
    p.drawText(QRect(w - 80, h - bar, 70, bar), Qt::AlignVCenter | Qt::AlignRight, "10:42");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: desktop_picture WIDTH HEIGHT OUT.png\n");
        return 2;
    }
    // Qt sees only the program's name and does not take the other arguments for its own options.
    // QGuiApplication keeps a reference to this count, so it must outlive app.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    // Text that is not a number comes out of atoi as 0 and is refused here too.
    if (w < 320 || h < 240) {
        std::fprintf(stderr, "desktop_picture: 320 x 240 at least\n");
        return 2;
    }
    // The pixels start uninitialised; wallpaper fills them all, so it must come first. The
    // terminal follows the editor because it overlaps that window's lower right.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    wallpaper(p, w, h);
    icons(p, h);
    editor(p, QRect(int(w * 0.14), int(h * 0.08), int(w * 0.42), int(h * 0.55)));
    terminal(p, QRect(int(w * 0.52), int(h * 0.3), int(w * 0.42), int(h * 0.42)));
    taskbar(p, w, h);
    p.end();
    if (!image.save(QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr, "desktop_picture: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
