// Forms on Qt Widgets, built from the control tables.
//
// Implements:
// - the window: a QDialog of the table's inner size at the screen's logical
//   DPI (twips to pixels, 15 twips a pixel at 96 DPI), fixed or resizable,
//   title-bar buttons as the table says (Qt turns them into the Motif hints'
//   functions: no close without a control box, no maximise or minimise unless
//   the table has them; a fixed form has its size as minimum and maximum, so
//   no window manager offers to resize or maximise it), a maximise the window
//   manager does anyway is undone, a minimise is left to it; the window
//   manager's close, drawn or not, presses the table's close button; the
//   ball as the window icon, drawn from the sprite maps; a form kept out of
//   the taskbar is made transient for the modal window it opens from;
// - controls: QLabel, QGroupBox (frames hold their controls as children, so
//   places are relative to the frame), QCheckBox, QLineEdit, QPushButton, with
//   the table's colours (labels and frames without a text colour of their
//   own in the classic window text, every control on the style's light
//   palette, whatever the desktop's theme), fonts (the old face falls back
//   to a sans-serif of like width, then the system's), borders, alignment
//   and tab order;
// - accessibility: every control's accessible name from the tables (a caption,
//   or the label that names it, which is also its buddy), so screen readers
//   hear what the form shows;
// - the text box is single-line, as a Windows edit control: a pasted or
//   dropped text keeps only its first line; a click that gives it the focus
//   leaves the selection its focus handling made;
// - arrow keys do not move the focus between buttons, as in a Windows dialog;
// - keys: Enter presses the focused button, else the default one; Esc presses
//   the cancel button, or does nothing on a form without one; Space on a
//   focused button is the button's own press, a click on its release;
// - events: check box state changes and button clicks as click, every text
//   change as change, focus moving to a control as gotFocus, characters typed
//   on a button or check box as keyPress (a key press that closed the form
//   goes no further, so it cannot also click);
// - setValue runs click when the value changes, setText always runs change,
//   once, with the caret at the start of the new text.
#include "qt_forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QValidator>
#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "qt_text.h"
#include "core/saver/sprites.h"

namespace cindrel::qt {

namespace {

// Faces of the old face's width, tried in this order where it is missing.
const QStringList& formFaceFallbacks() {
    static const QStringList faces{"Microsoft Sans Serif", "Liberation Sans", "Arimo", "Arial", "Nimbus Sans"};
    return faces;
}

QColor toQColor(Colour c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }

QFont toQFont(const Font& font, const Font& formFont) {
    const std::string_view face = font.face.empty() ? formFont.face : font.face;
    QStringList families{toQString(face)};
    // The layout is in fixed twips: where the old face is missing, a face of
    // about its width keeps the texts inside their labels.
    if (face == kFormFace) families << formFaceFallbacks();
    QFont f;
    f.setFamilies(families);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(font.points > 0 ? font.points : formFont.points);
    f.setBold(font.face.empty() && font.points <= 0 ? formFont.bold : font.bold);
    return f;
}

// The light palette the forms are drawn in, whatever the desktop's theme: the
// one Qt's Fusion style has without a platform theme (its standard palette
// follows the theme, dark ones too). Each colour set, so that none comes from
// a theme's palette for a class of widget (the gtk3 platform theme has those).
QPalette lightPalette() {
    struct Role {
        QPalette::ColorRole role;
        QRgb normal, disabled;
    };
    static constexpr Role roles[] = {
        {QPalette::WindowText, 0xff000000, 0xffbebebe},   {QPalette::Button, 0xffefefef, 0xffefefef},
        {QPalette::Light, 0xffffffff, 0xffffffff},        {QPalette::Midlight, 0xffcacaca, 0xffcacaca},
        {QPalette::Dark, 0xff9f9f9f, 0xffbebebe},         {QPalette::Mid, 0xffb8b8b8, 0xffb8b8b8},
        {QPalette::Text, 0xff000000, 0xffbebebe},         {QPalette::BrightText, 0xffffffff, 0xffffffff},
        {QPalette::ButtonText, 0xff000000, 0xffbebebe},   {QPalette::Base, 0xffffffff, 0xffefefef},
        {QPalette::Window, 0xffefefef, 0xffefefef},       {QPalette::Shadow, 0xff767676, 0xffb1b1b1},
        {QPalette::Highlight, 0xff308cc6, 0xff919191},    {QPalette::HighlightedText, 0xffffffff, 0xffffffff},
        {QPalette::Link, 0xff0000ff, 0xff0000ff},         {QPalette::LinkVisited, 0xffff00ff, 0xffff00ff},
        {QPalette::AlternateBase, 0xfff7f7f7, 0xfff7f7f7}, {QPalette::ToolTipBase, 0xffffffdc, 0xffffffdc},
        {QPalette::ToolTipText, 0xff000000, 0xff000000},  {QPalette::PlaceholderText, 0x80000000, 0x80000000},
    };
    QPalette palette;
    for (const Role& r : roles) {
        for (const auto group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, r.role, QColor::fromRgba(r.normal));
        palette.setColor(QPalette::Disabled, r.role, QColor::fromRgba(r.disabled));
    }
    return palette;
}

// 0 clear, 2 greyed, anything else ticked.
Qt::CheckState checkState(int value) {
    return value == 0 ? Qt::Unchecked : value == 2 ? Qt::PartiallyChecked : Qt::Checked;
}

// The ball as a window icon: opaque where its mask is, clear elsewhere; at
// its own 20 pixels and doubled, so that panels need not blur it.
QIcon ballIcon() {
    const Image ball = imageFromMap(kBallMap, ballColour);
    const Image mask = imageFromMap(kMaskMap, maskColour);
    QImage image(ball.width(), ball.height(), QImage::Format_ARGB32);
    for (int y = 0; y < ball.height(); ++y)
        for (int x = 0; x < ball.width(); ++x)
            image.setPixel(x, y, mask.at(x, y) == kBlack ? ball.at(x, y) : 0u);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image));
    icon.addPixmap(QPixmap::fromImage(image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    return icon;
}

// A single-line box: a text with a line break in it can only have been pasted
// or dropped just now, and ends at the cursor. Keep the inserted text's first
// line, as a Windows edit control does, and what stood after the cursor.
class SingleLine final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& text, int& cursor) const override {
        qsizetype cut = 0;
        while (cut < text.size() && text[cut] != u'\n' && text[cut] != u'\r') ++cut;
        if (cut < text.size()) {
            const qsizetype end = std::max<qsizetype>(cursor, cut);
            text.remove(cut, end - cut);
            cursor = int(cut);
        }
        return Acceptable;
    }
};

class FormDialog final : public QDialog {
public:
    explicit FormDialog(QWidget* parent) : QDialog(parent) {}
    QPointer<QPushButton> cancelButton;
    QPointer<QPushButton> closeButton;  // what the window manager's close presses
    Qt::WindowStates refused;  // what the form has no title-bar button for

protected:
    void changeEvent(QEvent* event) override {
        QDialog::changeEvent(event);
        // Window managers offer maximise on every resizable window, whatever
        // it asks (openbox and fluxbox do), and the controls do not follow a
        // resize: undo it once the window manager has finished. A minimise is
        // the user's and the window manager's business (openbox offers it on
        // every window): fighting it would only make the window jump back.
        if (event->type() != QEvent::WindowStateChange || !(windowState() & refused)) return;
        // Only the state: a maximised window stays mapped and keeps the focus,
        // so there is nothing to show, raise or activate again.
        QTimer::singleShot(0, this, [this] {
            if (windowState() & refused) setWindowState(windowState() & ~refused);
        });
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            // QDialog would reject; here Esc is the cancel button or nothing.
            if (cancelButton) cancelButton->click();
            return;
        }
        QDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        // The window manager's close, whether the form drew a close box or the
        // window manager added one: what the form's own button does. The
        // button's handler closes the form, or keeps it open as it would.
        event->ignore();
        if (closeButton && closeButton->isEnabled()) closeButton->click();
    }
};

class QtForm final : public QObject, public Form {
public:
    QtForm(const FormTable& table, FormEvents& events);
    ~QtForm() override;

    void move(int leftTwips, int topTwips) override;
    int value(std::string_view checkBox) override;
    void setValue(std::string_view checkBox, int value) override;
    std::string text(std::string_view control) override;
    void setText(std::string_view textBox, std::string_view text) override;
    bool enabled(std::string_view control) override;
    void setEnabled(std::string_view control, bool on) override;
    void setFocus(std::string_view control) override;
    void setSelection(std::string_view textBox, int start, int length) override;
    void showModal() override;
    void close() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widget(std::string_view name) const;
    template <class W>
    W* widgetAs(std::string_view name) const {
        return static_cast<W*>(widget(name));
    }
    QWidget* build(const ControlEntry& c, QWidget* parent);
    QPalette palette(const ControlEntry& c) const;
    void connectEvents(const ControlEntry& c, QWidget* w);
    QRect pixels(int left, int top, int width, int height) const {
        return QRect(twipsToPixels(left, dpiX_), twipsToPixels(top, dpiY_), twipsToPixels(width, dpiX_),
                     twipsToPixels(height, dpiY_));
    }

    const FormTable& table_;
    FormEvents& events_;
    int dpiX_ = 96, dpiY_ = 96;
    QPointer<FormDialog> dialog_;
    QPalette formPalette_;
    std::map<std::string, QWidget*, std::less<>> widgets_;
    std::map<const QObject*, std::string_view> names_;
    std::string lastFocus_;
    QPointer<QWidget> focusedByPress_;  // a text box the mouse press under way gave the focus to
    bool live_ = false;    // events go to the handlers only once the form is built
    bool closed_ = false;  // since the last showModal
};

QtForm::QtForm(const FormTable& table, FormEvents& events) : table_(table), events_(events) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        dpiX_ = formDpi(screen->logicalDotsPerInchX());
        dpiY_ = formDpi(screen->logicalDotsPerInchY());
    }
    // Kept out of the taskbar by belonging to the window it opens from.
    QWidget* owner = table.showInTaskbar ? nullptr : QApplication::activeModalWidget();
    dialog_ = new FormDialog(owner);
    dialog_->setObjectName(toQString(table.name));
    dialog_->setWindowTitle(toQString(table.caption));
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (table.controlBox) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (table.minButton) flags |= Qt::WindowMinimizeButtonHint;
    if (table.maxButton) flags |= Qt::WindowMaximizeButtonHint;
    dialog_->setWindowFlags(flags);
    dialog_->setWindowIcon(ballIcon());
    if (!table.maxButton) dialog_->refused |= Qt::WindowMaximized | Qt::WindowFullScreen;

    // A light palette, not the desktop's: the tables' colours are drawn
    // against the system colours of a light theme. Every control gets it too,
    // as a theme may give each class of widget a palette of its own, and a
    // dark one would put light text on the tables' fixed light backgrounds.
    formPalette_ = lightPalette();
    formPalette_.setColor(QPalette::Window, toQColor(table.back));
    dialog_->setPalette(formPalette_);
    dialog_->setAutoFillBackground(true);
    dialog_->setFont(toQFont(table.font, table.font));
    const QSize size = pixels(0, 0, table.width, table.height).size();
    if (table.border == FormBorder::FixedSingle) {
        dialog_->setFixedSize(size);
    } else {
        dialog_->resize(size);  // the controls stay where they are when it is resized
        dialog_->setSizeGripEnabled(false);
    }

    std::vector<const ControlEntry*> tabOrder;
    for (const ControlEntry& c : table.controls) {
        QWidget* parent = c.container.empty() ? dialog_.data() : widget(c.container);
        QWidget* w = build(c, parent);
        w->setObjectName(toQString(c.name));
        w->setGeometry(pixels(c.left, c.top, c.width, c.height));
        if (!c.font.face.empty() || c.font.points > 0) w->setFont(toQFont(c.font, table.font));
        w->setPalette(palette(c));
        if (!c.transparent) w->setAutoFillBackground(true);
        w->setFocusPolicy(c.tabIndex >= 0 ? Qt::StrongFocus : Qt::NoFocus);
        if (c.tabIndex >= 0) tabOrder.push_back(&c);
        widgets_.emplace(std::string(c.name), w);
        names_.emplace(w, c.name);
        connectEvents(c, w);
    }
    for (const ControlEntry& c : table.controls) {
        // Names once every control is built: a label follows what it names.
        QWidget* w = widget(c.name);
        if (c.kind != ControlKind::Label) w->setAccessibleName(toQString(accessibleName(table, c)));
        if (!c.labelledBy.empty() && c.tabIndex >= 0) widgetAs<QLabel>(c.labelledBy)->setBuddy(w);
    }
    std::sort(tabOrder.begin(), tabOrder.end(),
              [](const ControlEntry* a, const ControlEntry* b) { return a->tabIndex < b->tabIndex; });
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(widget(tabOrder[i - 1]->name), widget(tabOrder[i]->name));
    live_ = true;
}

QtForm::~QtForm() {
    live_ = false;
    delete dialog_.data();
}

QPalette QtForm::palette(const ControlEntry& c) const {
    QPalette own = formPalette_;
    if (!c.transparent)
        for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Base}) own.setColor(role, toQColor(c.back));
    // A label or frame stands on a fixed background, the form's or its own:
    // its text is fixed too. Other controls keep the style's light look.
    const bool labelLike = c.kind == ControlKind::Label || c.kind == ControlKind::Frame;
    if (labelLike || c.hasFore)
        for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            own.setColor(role, toQColor(labelLike ? textColour(c) : c.fore));
    return own;
}

QWidget* QtForm::build(const ControlEntry& c, QWidget* parent) {
    switch (c.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(parent);
            label->setTextFormat(Qt::PlainText);
            label->setText(toQString(c.caption));
            label->setWordWrap(c.wordWrap);
            label->setAlignment((c.align == Align::Centre ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
            if (c.border) {
                label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                label->setLineWidth(1);
            }
            return label;
        }
        case ControlKind::Frame:
            return new QGroupBox(toQString(c.caption), parent);
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(toQString(c.caption), parent);
            box->setTristate(c.initialValue == 2);
            box->setCheckState(checkState(c.initialValue));
            return box;
        }
        case ControlKind::TextBox: {
            auto* edit = new QLineEdit(toQString(c.caption), parent);
            edit->setMaxLength(std::numeric_limits<int>::max());  // no limit of its own
            edit->setValidator(new SingleLine(edit));
            edit->setAlignment((c.align == Align::Centre ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
            return edit;
        }
        case ControlKind::Button: {
            auto* button = new QPushButton(toQString(c.caption), parent);
            button->setAutoDefault(true);  // Enter presses a focused button
            if (c.role == ButtonRole::Default) button->setDefault(true);
            if (c.role == ButtonRole::Cancel) dialog_->cancelButton = button;
            if (c.name == table_.closeButton) dialog_->closeButton = button;
            return button;
        }
    }
    qFatal("cindrel: unknown control kind");
}

void QtForm::connectEvents(const ControlEntry& c, QWidget* w) {
    const std::string_view name = c.name;
    if (c.tabIndex >= 0) w->installEventFilter(this);
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        QObject::connect(box, &QCheckBox::stateChanged, this, [this, name](int) {
            if (live_) events_.click(name);
        });
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        QObject::connect(button, &QPushButton::clicked, this, [this, name] {
            if (live_) events_.click(name);
        });
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        QObject::connect(edit, &QLineEdit::textChanged, this, [this, name] {
            if (live_) events_.change(name);
        });
    }
}

bool QtForm::eventFilter(QObject* watched, QEvent* event) {
    if (!live_) return false;
    const auto it = names_.find(watched);
    if (it == names_.end()) return false;
    const std::string_view name = it->second;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::FocusIn) {
        // Only when the focus moves to it: coming back from another window is no new focus.
        if (lastFocus_ != name) {
            lastFocus_ = std::string(name);
            events_.gotFocus(name);
            // Qt gives the focus before it delivers the press, and the line
            // edit's press would then drop the selection the handler made.
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason && qobject_cast<QLineEdit*>(widget))
                focusedByPress_ = widget;
        }
        return false;
    }
    if (focusedByPress_ == widget) {
        // That press, and what the button does until it is released, would
        // place the cursor or drag a new selection: the click only focuses.
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: return true;
            case QEvent::MouseButtonRelease: focusedByPress_ = nullptr; return true;
            case QEvent::FocusOut: focusedByPress_ = nullptr; return false;
            default: break;
        }
    }
    if (event->type() != QEvent::KeyPress) return false;
    if (!qobject_cast<QAbstractButton*>(widget)) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Qt's buttons pass the focus on with the arrow keys; a Windows dialog
    // whose controls are each a group of their own does not.
    switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: return true;
        default: break;
    }
    // Tab moves on and Esc cancels; a key with Alt is a menu or access key.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape ||
        (key->modifiers() & Qt::AltModifier))
        return false;
    int code = 0;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) code = kEnter;
    else if (!key->text().isEmpty()) code = key->text().at(0).unicode();
    else return false;
    events_.keyPress(name, code);
    return closed_;
}

QWidget* QtForm::widget(std::string_view name) const {
    return widgets_.find(name)->second;
}

void QtForm::move(int leftTwips, int topTwips) {
    dialog_->move(twipsToPixels(leftTwips, dpiX_), twipsToPixels(topTwips, dpiY_));
}

int QtForm::value(std::string_view checkBox) {
    switch (widgetAs<QCheckBox>(checkBox)->checkState()) {
        case Qt::Unchecked: return 0;
        case Qt::PartiallyChecked: return 2;
        case Qt::Checked: return 1;
    }
    return 1;
}

void QtForm::setValue(std::string_view checkBox, int value) {
    auto* box = widgetAs<QCheckBox>(checkBox);
    if (value == 2) box->setTristate(true);
    // Its state-change signal runs the click, and only when the state changes.
    box->setCheckState(checkState(value));
}

std::string QtForm::text(std::string_view control) {
    QWidget* w = widget(control);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
    if (auto* frame = qobject_cast<QGroupBox*>(w)) return frame->title().toStdString();
    return {};
}

void QtForm::setText(std::string_view textBox, std::string_view text) {
    auto* edit = widgetAs<QLineEdit>(textBox);
    const QString value = toQString(text);
    // The caret to the start with nothing selected, as a Windows edit control
    // leaves it after a set text: a key typed on after the speed box has
    // reset itself to "1" then goes before the 1, on both builds alike.
    // Before the change runs, which may set the text again.
    const auto home = [edit] {
        edit->deselect();
        edit->setCursorPosition(0);
    };
    // QLineEdit is silent when the text stays the same; a set text always runs change.
    if (edit->text() == value) {
        home();
        events_.change(textBox);
        return;
    }
    const QSignalBlocker quiet(edit);
    edit->setText(value);
    home();
    if (live_) events_.change(textBox);
}

bool QtForm::enabled(std::string_view control) { return widget(control)->isEnabled(); }

void QtForm::setEnabled(std::string_view control, bool on) { widget(control)->setEnabled(on); }

void QtForm::setFocus(std::string_view control) { widget(control)->setFocus(Qt::OtherFocusReason); }

void QtForm::setSelection(std::string_view textBox, int start, int length) {
    auto* edit = widgetAs<QLineEdit>(textBox);
    const int size = int(edit->text().size());
    start = std::clamp(start, 0, size);
    edit->setSelection(start, std::clamp(length, 0, size - start));
}

void QtForm::showModal() {
    closed_ = false;
    dialog_->setWindowModality(Qt::ApplicationModal);
    if (!table_.firstFocus.empty()) widget(table_.firstFocus)->setFocus(Qt::OtherFocusReason);
    dialog_->exec();
    // Back to the window it was opened from; without a window manager to do
    // it the keys would go wherever the pointer is.
    if (dialog_ && dialog_->parentWidget()) dialog_->parentWidget()->activateWindow();
}

void QtForm::close() {
    closed_ = true;
    if (dialog_) dialog_->done(QDialog::Accepted);
}

}  // namespace

std::unique_ptr<Form> loadForm(const FormTable& table, FormEvents& events) {
    return std::make_unique<QtForm>(table, events);
}

int formDpi(double logicalDpi) { return std::max(1, qRound(logicalDpi)); }

bool formFaceInstalled() {
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(toQString(kFormFace), Qt::CaseInsensitive)) return true;
    for (const QString& face : formFaceFallbacks())
        if (installed.contains(face, Qt::CaseInsensitive)) return true;
    return false;
}

}  // namespace cindrel::qt
