// How readable each text of a form is on a picture of its inner area: for each
// label, button and text box of the form's table, the contrast (WCAG 2 ratio of
// relative luminances) of its text against its background, where the
// background is the colour most of the control's rectangle shows and the text
// the colour, of those covering a few pixels, that stands out from it most.
//   form_contrast [--system] FORM DPI PICTURE
//     FORM: frmCindrelSetup, frmAbout or frmTech; --system: the colours are
//     the system's (Windows High Contrast), none the tables'
// One line a control: "NAME RATIO #text #background" (colours #rrggbb), then
// exit status 1 when a ratio is below 4.5 or a control shows no text. A
// label that the tables give both its colours keeps them, so it is held to
// what they give instead when that is less: its background theirs and its
// ratio theirs (the title's red on green is 2.9:1, About's red paragraph on
// grey 2.2:1).
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "core/dialogs/forms.h"

namespace {

using namespace cindrel;

constexpr double kLeast = 4.5;
// Fewer pixels than this of a colour are the soft edges of letters.
constexpr int kInkPixels = 4;

const FormTable* byName(std::string_view name) {
    for (const FormTable* t : {&setup::frmCindrelSetup, &about::frmAbout, &tech::frmTech})
        if (t->name == name) return t;
    return nullptr;
}

double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb c) {
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QRect placeOf(const FormTable& table, const ControlEntry& c, int dpi) {
    int left = c.left, top = c.top;
    for (std::string_view in = c.container; !in.empty();) {
        const ControlEntry* frame = nullptr;
        for (const ControlEntry& f : table.controls)
            if (f.name == in) frame = &f;
        if (!frame) break;
        left += frame->left;
        top += frame->top;
        in = frame->container;
    }
    return QRect(twipsToPixels(left, dpi), twipsToPixels(top, dpi), twipsToPixels(c.width, dpi),
                 twipsToPixels(c.height, dpi));
}

struct Measure {
    double ratio = 0;
    QRgb text = 0, back = 0;
};

using Counts = std::map<QRgb, int>;

Counts colours(const QImage& picture, QRect area) {
    Counts counts;
    area &= picture.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[picture.pixel(x, y) & 0xffffff];
    return counts;
}

Measure measure(const Counts& counts) {
    Measure m;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) most = n, m.back = colour;
    for (const auto& [colour, n] : counts)
        if (n >= kInkPixels && colour != m.back && contrast(colour, m.back) > m.ratio)
            m.ratio = contrast(colour, m.back), m.text = colour;
    return m;
}

QRgb rgbOf(Colour c) { return qRgb(redOf(c), greenOf(c), blueOf(c)) & 0xffffff; }

// Both colours from the tables, and less far apart than the least asked for.
bool ownPairBelow(const FormTable& table, const ControlEntry& c) {
    if (c.kind != ControlKind::Label || !c.hasFore || (c.transparent && !c.container.empty())) return false;
    return contrast(rgbOf(c.fore), rgbOf(c.transparent ? table.back : c.back)) < kLeast;
}

}  // namespace

int main(int argc, char** argv) {
    const bool system = argc > 1 && std::string_view(argv[1]) == "--system";
    argv += system, argc -= system;
    const FormTable* table = argc == 4 ? byName(argv[1]) : nullptr;
    const int dpi = argc == 4 ? std::atoi(argv[2]) : 0;
    if (!table || dpi <= 0) {
        std::fprintf(stderr, "usage: form_contrast [--system] frmCindrelSetup|frmAbout|frmTech DPI PICTURE\n");
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[3]));
    if (picture.isNull()) {
        std::fprintf(stderr, "form_contrast: cannot read %s\n", argv[3]);
        return 2;
    }
    bool readable = true;
    for (const ControlEntry& c : table->controls) {
        if (c.kind != ControlKind::Label && c.kind != ControlKind::Button && c.kind != ControlKind::TextBox)
            continue;
        // Inside a label's border, a text box's sunken edge and a button's
        // bevel and focus line: only the text and what it stands on.
        const int inset = c.kind == ControlKind::Label ? (c.border ? 2 : 0) : twipsToPixels(60, dpi);
        const Counts counts = colours(picture, placeOf(*table, c, dpi).adjusted(inset, inset, -inset, -inset));
        const Measure m = measure(counts);
        std::printf("%s %.2f %s %s", std::string(c.name).c_str(), m.ratio, qPrintable(QColor(m.text).name()),
                    qPrintable(QColor(m.back).name()));
        if (!system && ownPairBelow(*table, c)) {
            // Smoothed letters seldom show their colour pure: a tenth less is theirs.
            const QRgb back = rgbOf(c.transparent ? table->back : c.back);
            const double own = contrast(rgbOf(c.fore), back);
            const bool theirs = m.back == back && m.ratio >= 0.9 * own;
            std::printf(" (the tables' own colours, %.2f by them%s)", own, theirs ? "" : ", not shown");
            if (!theirs) readable = false;
        } else if (m.ratio < kLeast) {
            readable = false;
        }
        std::printf("\n");
    }
    return readable ? 0 : 1;
}
