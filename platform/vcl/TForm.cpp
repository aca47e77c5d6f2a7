#include "platform/vcl/TForm.h"

#include "platform/vcl/Application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMetaMethod>
#include <QWindow>

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Qt keeps the focus chain as a ring. Putting a control after another leaves it in place when the
    // nearest control before it that takes focus is that one already, even when it is found by going
    // back past the window: the ring then no longer begins, after the window, with the first control
    // of the tab order (the system settings window opened on its COM1 box). While the controls are
    // built and ordered the window itself takes focus, so that going back stops at it.
    setFocusPolicy(Qt::TabFocus);
    setAutoFillBackground(true);
    setBorderStyle(bsSizeable);
    // The windows were laid out for a narrow sans-serif face. At their pixel heights Liberation Sans
    // Narrow keeps every text inside the box it was given; Liberation Sans, a fifth wider, cuts some.
    QFont f = font();
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans Narrow"),
                   QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                   QStringLiteral("DejaVu Sans")});
    setFont(f);
    setFontHeight(11);
}

TForm::~TForm() {
    if (modalLoop_)
        modalLoop_->quit();
}

void TForm::setHeight(int h) {
    setFixedSize(width(), h - 2 * FrameBorder - CaptionHeight);
}

void TForm::setClientWidth(int w) {
    setFixedSize(w, height());
}

void TForm::setClientHeight(int h) {
    setFixedSize(width(), h + MenuBandHeight());
}

int TForm::MenuBandHeight() const {
    const QMenuBar* bar = findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    return bar && !bar->isHidden() ? bar->height() : 0;
}

void TForm::setBorderStyle(TBorderStyle style) {
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    switch (style) {
    case bsSizeable:
        flags |= Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        break;
    case bsDialog:
        flags |= Qt::Dialog | Qt::WindowCloseButtonHint;
        break;
    case bsDialogNoButtons:
        flags |= Qt::Dialog;
        break;
    }
    setWindowFlags(flags);
}

void TForm::setFontHeight(int pixels) {
    QFont f = font();
    f.setPixelSize(pixels);
    setFont(f);
}

void TForm::Show() {
    // A window shown while another one is shown modally takes input, as the windows opened from a
    // modal one do: it is made the modal window's own, which Qt does not block.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this && windowModality() == Qt::NonModal) {
        winId();
        modal->winId();
        windowHandle()->setTransientParent(modal->windowHandle());
    } else if (windowHandle() && !modal) {
        windowHandle()->setTransientParent(nullptr);
    }
    const bool wasShown = isVisible();
    show();
    if (!wasShown)
        FocusOnShowing();
    raise();
    activateWindow();
}

bool TForm::TakesFocus(const QWidget* control) const {
    return (control->focusPolicy() & Qt::TabFocus) && control->isEnabled() && control->isVisibleTo(this);
}

QWidget* TForm::FirstInTabOrder() const {
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (TakesFocus(w))
            return w;
    }
    return nullptr;
}

void TForm::FocusOnShowing() {
    QWidget* target = lastFocus_;
    if (!target || !TakesFocus(target))
        target = FirstInTabOrder();
    if (!target)
        return;
    // The window is not active yet: this names the control that gets the focus when it becomes so.
    target->setFocus(Qt::TabFocusReason);
    // Entered as by the Tab key, so that a field's text is selected and the first key typed replaces
    // it (what Qt's own dialogs do on showing).
    if (!target->hasFocus()) {
        QFocusEvent entered(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(target, &entered);
    }
}

void TForm::ShowModal() {
    if (modalLoop_)
        return;
    setWindowModality(Qt::ApplicationModal);
    Show();
    QEventLoop loop;
    modalLoop_ = &loop;
    emit OnActivate();
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);
}

void TForm::Close() {
    hide();
    if (vcl::Application::MainForm() == this)
        vcl::Application::Terminate();
}

void TForm::closeEvent(QCloseEvent* event) {
    // The window itself is never closed by Qt: it is hidden, or left open by a close-box handler.
    event->ignore();
    if (event->spontaneous() && isSignalConnected(QMetaMethod::fromSignal(&TForm::OnCloseBox))) {
        emit OnCloseBox();
        return;
    }
    Close();
}

void TForm::showEvent(QShowEvent* event) {
    // The tab order is complete once the window is shown; from now on the window is no stop of it.
    setFocusPolicy(Qt::NoFocus);
    QWidget::showEvent(event);
}

void TForm::hideEvent(QHideEvent* event) {
    lastFocus_ = focusWidget();
    QWidget::hideEvent(event);
    if (modalLoop_ && !event->spontaneous())
        modalLoop_->quit();
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit OnResize();
}

void TForm::keyPressEvent(QKeyEvent* event) {
    // No window has a default or cancel button: Enter and Escape press nothing.
    event->ignore();
}
