/*
 * Adapts Qt widgets to the VCL-style interface that the forms use. Constructors fix the look and
 * forward Qt's signals to OnClick, while setters change a copy of the font or palette and hand it
 * back to the widget. Label setters that can alter the text's extent also resize the label to fit.
 */
#include "platform/vcl/Controls.h"

#include <algorithm>

namespace vcl {

void SetFontHeight(QWidget* w, int pixels) {
    QFont f = w->font();
    f.setPixelSize(pixels);
    w->setFont(f);
}

void SetFontBold(QWidget* w, bool bold) {
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

} // namespace vcl

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    // In a dialog, an auto-default button would be pressed by Enter.
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { emit OnClick(); });
}

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    // Markup in a caption is shown literally, not interpreted.
    setTextFormat(Qt::PlainText);
}

void TLabel::setCaption(const QString& caption) {
    setText(caption);
    resize(sizeHint());
}

void TLabel::setFontHeight(int pixels) {
    vcl::SetFontHeight(this, pixels);
    resize(sizeHint());
}

void TLabel::setFontBold(bool bold) {
    vcl::SetFontBold(this, bold);
    resize(sizeHint());
}

void TLabel::setFontUnderline(bool underline) {
    QFont f = font();
    f.setUnderline(underline);
    setFont(f);
}

void TLabel::setFontColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

TBevel::TBevel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Sunken);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent) {}

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent) {
    // toggled also fires when code changes the tick, so OnClick runs then too, but not when the
    // state stays the same.
    connect(this, &QCheckBox::toggled, this, [this] { emit OnClick(); });
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {}

TStatusBar::TStatusBar(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
}

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    setRange(0, 100);
    setPosition(0);
}

void TProgressBar::setPosition(int position) {
    // Keeps the unclamped value so a later range change can apply it again: 150 in 0..100 shows
    // 100, and setMax(200) then shows 150.
    position_ = position;
    setValue(std::clamp(position, minimum(), maximum()));
    // Paints at once, so progress shows even while a long operation holds up the event loop.
    repaint();
}

void TProgressBar::setMin(int m) {
    setMinimum(m);
    setPosition(position_);
}

void TProgressBar::setMax(int m) {
    setMaximum(m);
    setPosition(position_);
}

TMainMenu::TMainMenu(QWidget* parent) : QMenuBar(parent) {
    setNativeMenuBar(false);
}

namespace vcl {
// Qt runs slots in connection order, so call this before connecting the item's own handler. The
// property limits each item to one such connection.
void SetAutoCheck(TMenuItem* item, bool autoCheck) {
    if (autoCheck || item->property("vcl.manualCheck").toBool())
        return;
    item->setProperty("vcl.manualCheck", true);
    // Qt has already turned the tick over when triggered() reaches anyone; turn it back before the
    // item's own handler runs.
    QObject::connect(item, &QAction::triggered, item, [item](bool checked) {
        if (item->isCheckable())
            item->setChecked(!checked);
    });
}
} // namespace vcl
