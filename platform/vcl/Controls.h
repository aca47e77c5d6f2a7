// The simple controls of the component layer. Property accessors keep the names the windows use
// (Caption, Checked, Position, SimpleText, ...). Fonts are given as character heights in pixels.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>

namespace vcl {
void SetFontHeight(QWidget* w, int pixels);
void SetFontBold(QWidget* w, bool bold);
} // namespace vcl

class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent = nullptr);
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
signals:
    void OnClick();
};

// A label sizes itself to its caption, as the designed widths were measured in another typeface.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);
    QString Caption() const { return text(); }
    void setCaption(const QString& caption);
    void setFontHeight(int pixels);
    void setFontBold(bool bold);
    void setFontUnderline(bool underline);
    void setFontColor(const QColor& color);
};

class TBevel : public QFrame {
    Q_OBJECT
public:
    explicit TBevel(QWidget* parent = nullptr);
};

class TGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TGroupBox(QWidget* parent = nullptr);
    QString Caption() const { return title(); }
    void setCaption(const QString& caption) { setTitle(caption); }
};

// Changing Checked from code runs OnClick at once, as a click does; setting the state the box
// already has does nothing.
class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TCheckBox(QWidget* parent = nullptr);
    bool Checked() const { return isChecked(); }
    void setChecked(bool checked) { QCheckBox::setChecked(checked); }
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
signals:
    void OnClick();
};

class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);
    QString Text() const { return text(); }
    // As the program sets it, the text shows from its beginning.
    void setText(const QString& t) {
        QLineEdit::setText(t);
        setCursorPosition(0);
    }
};

// One panel of simple text along the bottom of a window.
class TStatusBar : public QLabel {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);
    QString SimpleText() const { return text(); }
    void setSimpleText(const QString& t) { setText(t); }
};

// The position set is what reads back; a position past Max shows a full bar, one below Min an
// empty bar.
class TProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TProgressBar(QWidget* parent = nullptr);
    int Position() const { return position_; }
    void setPosition(int position);
    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    void setMin(int m);
    void setMax(int m);

private:
    int position_ = 0;
};

class TMainMenu : public QMenuBar {
    Q_OBJECT
public:
    explicit TMainMenu(QWidget* parent = nullptr);
};

// Menu items are Qt's actions; a menu-bar entry with sub-items is a QMenu, whose menuAction() is the
// item itself.
using TMenuItem = QAction;

namespace vcl {
// A checkable item shows its tick, but only the program sets it: choosing the item runs its handler
// and leaves the tick as it was. Call before the item's handler is bound.
void SetAutoCheck(TMenuItem* item, bool autoCheck);
} // namespace vcl
