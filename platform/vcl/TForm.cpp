#include "platform/vcl/TForm.h"

#include "platform/vcl/Application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QWindow>

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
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

void TForm::setWidth(int w) {
    setFixedSize(w, height());
}

void TForm::setHeight(int h) {
    setFixedSize(width(), h);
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
    show();
    raise();
    activateWindow();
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

void TForm::hideEvent(QHideEvent* event) {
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
