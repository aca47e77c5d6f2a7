// TForm: a top-level window of the program.
//
// Windows are never destroyed by closing: Close() hides the window (and ends its modal showing); only
// the main window's Close() ends the application. A close by the caption box (or Alt+F4) is told
// apart from the program's own Close(): when a handler is bound to OnCloseBox it decides what
// happens (usually what the window's own close button does), otherwise the window simply closes.
#pragma once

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

    // Outer size. The windows keep a fixed size; setting either dimension fixes it anew.
    int Width() const { return width(); }
    int Height() const { return height(); }
    void setWidth(int w);
    void setHeight(int h);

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

private:
    QEventLoop* modalLoop_ = nullptr;
};
