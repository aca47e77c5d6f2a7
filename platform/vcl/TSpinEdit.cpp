#include "platform/vcl/TSpinEdit.h"

#include "platform/vcl/Controls.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <climits>

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    setAccelerated(false);
    lineEdit()->setText(QStringLiteral("0"));
    lastText_ = lineEdit()->text();
    // The arrows show whether a step is possible, which the text decides; the base class repaints only
    // the text when it changes.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) {
        lastText_ = t;
        update();
    });
}

std::optional<long long> TSpinEdit::ParseWhole(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        i = 1;
    }
    if (i >= t.size())
        return std::nullopt;
    // However many digits follow, the number stops growing once it is past every int, so that it
    // still lies beyond the bound on its side.
    constexpr long long pastInt = static_cast<long long>(INT_MAX) + 2;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return std::nullopt;
        v = std::min(v * 10 + (t[i].unicode() - '0'), pastInt);
    }
    return negative ? -v : v;
}

int TSpinEdit::Clamp(int value) const {
    return Unbounded() ? value : std::clamp(value, min_, std::max(min_, max_));
}

int TSpinEdit::Value() const {
    const auto v = ParseWhole(lineEdit()->text());
    if (!v)
        return min_;
    if (*v < INT_MIN || *v > INT_MAX)
        return Clamp(*v < 0 ? INT_MIN : INT_MAX);
    return static_cast<int>(*v);
}

void TSpinEdit::setValue(int value) {
    SetProgramText(QString::number(Clamp(value)));
}

QString TSpinEdit::Text() const {
    return lineEdit()->text();
}

void TSpinEdit::setText(const QString& text) {
    SetProgramText(text);
}

void TSpinEdit::SetProgramText(const QString& text) {
    // The line edit checks only edits that start from a text it took as valid: a program text refused
    // here (longer than MaxLength, say) would let any typing through afterwards.
    programSets_ = true;
    lineEdit()->setText(text);
    programSets_ = false;
}

void TSpinEdit::setColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

void TSpinEdit::setFontHeight(int pixels) {
    vcl::SetFontHeight(this, pixels);
}
void TSpinEdit::setFontBold(bool bold) {
    vcl::SetFontBold(this, bold);
}

void TSpinEdit::stepBy(int steps) {
    const long long next = static_cast<long long>(Value()) + steps;
    setValue(static_cast<int>(std::clamp<long long>(next, INT_MIN, INT_MAX)));
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
    if (Unbounded())
        return StepUpEnabled | StepDownEnabled;
    StepEnabled e = StepNone;
    const int v = Value();
    if (v < max_)
        e |= StepUpEnabled;
    if (v > min_)
        e |= StepDownEnabled;
    return e;
}

QValidator::State TSpinEdit::validate(QString& input, int&) const {
    if (programSets_)
        return QValidator::Acceptable;
    if (maxLength_ > 0 && input.size() > maxLength_ && input.size() >= lastText_.size())
        return QValidator::Invalid;
    const QChar decimal = locale().decimalPoint().isEmpty() ? QChar('.') : locale().decimalPoint()[0];
    for (QChar c : input) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && c != '+' && c != '-' && c != decimal)
            return QValidator::Invalid;
    }
    // Never "intermediate": the text stays as typed, whatever it is.
    return QValidator::Acceptable;
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusOutEvent(event);
    // Only a move to another control counts as leaving the field; the window losing activation
    // (a modal window opening, say) does not.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (Unbounded())
        return;
    if (const auto v = ParseWhole(lineEdit()->text()); v && (*v < min_ || *v > max_))
        setValue(Value());
}
