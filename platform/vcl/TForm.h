// TForm: a top-level window of the program.
//
// Windows are never destroyed by closing: Close() hides the window (and ends its modal showing); only
// the main window's Close() ends the application. A close by the caption box (or Alt+F4) is told
// apart from the program's own Close(): when a handler is bound to OnCloseBox it decides what
// happens (usually what the window's own close button does), otherwise the window simply closes.
//
// Showing gives the keyboard focus to the control that had it when the window was last hidden; on the
// first showing, or when that control can no longer take the focus, to the first control of the tab
// order that can.
#pragma once

#include <QPointer>
#include <QWidget>

class QEventLoop;

class TForm : public QWidget {
    Q_OBJECT
public:
    enum TBorderStyle { bsSizeable, bsDialog, bsDialogNoButtons };

    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }

    int Left() const { return x(); }
    int Top() const { return y(); }
    void setLeft(int left) { move(left, y()); }
    void setTop(int top) { move(x(), top); }

    // The windows were designed within a frame of 4-pixel borders and a 19-pixel caption, with the
    // menu bar, where there is one, between the caption and the client area. Width and Height are that
    // outer size; the window itself is the client area with the menu bar on top of it, and a window
    // manager adds its own frame around it. The size stays fixed: setting either dimension fixes it
    // anew; a client height counts a menu bar only once the window has one.
    static constexpr int FrameBorder = 4;
    static constexpr int CaptionHeight = 19;

    int Width() const { return width() + 2 * FrameBorder; }
    int Height() const { return height() + 2 * FrameBorder + CaptionHeight; }
    void setWidth(int w) { setClientWidth(w - 2 * FrameBorder); }
    void setHeight(int h);
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height() - MenuBandHeight(); }
    void setClientWidth(int w);
    void setClientHeight(int h);

    void setBorderStyle(TBorderStyle style);
    void setFontHeight(int pixels);

    bool Visible() const { return isVisible(); }
    void Show();
    // Shows the window modal to the whole application and returns once it is hidden again. Timers and
    // receive events keep running meanwhile; OnActivate runs once after the window is shown.
    void ShowModal();
    void Close();

    bool InModalShowing() const { return modalLoop_ != nullptr; }

signals:
    void OnActivate();
    void OnResize();
    void OnCloseBox();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int MenuBandHeight() const;
    bool TakesFocus(const QWidget* control) const;
    QWidget* FirstInTabOrder() const;
    void FocusOnShowing();

    QEventLoop* modalLoop_ = nullptr;
    QPointer<QWidget> lastFocus_;
};
