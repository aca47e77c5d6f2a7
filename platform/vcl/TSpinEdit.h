// TSpinEdit: an integer field with arrows, under one rule in every window.
//
// - Value() is the whole number in the text, or MinValue() when the text is no whole number; the
//   text may stay as typed (empty, "-", ...). A number beyond every int (a digit string of any
//   length) reads as the nearer bound.
// - Only digits, the signs and the decimal separator can be typed (MaxLength bounds what is typed,
//   not what the program sets).
// - The arrows (and the keyboard's arrow keys) step by 1 and stop at the bounds.
// - A typed number outside the range is replaced by the nearer bound when the field loses the focus
//   to another control of its window.
// - A value set by the program is clamped into the range, except where MinValue equals MaxValue:
//   such a field has no bounds at all.
#pragma once

#include <QAbstractSpinBox>
#include <optional>

class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    int Value() const;
    void setValue(int value);
    int MinValue() const { return min_; }
    int MaxValue() const { return max_; }
    void setMinValue(int m) { min_ = m; }
    void setMaxValue(int m) { max_ = m; }
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int n) { maxLength_ = n; }

    QString Text() const;
    // As if the user had typed the text (no validation beyond the typing rule is applied here).
    void setText(const QString& text);

    void setColor(const QColor& color);
    void setFontHeight(int pixels);
    void setFontBold(bool bold);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString&) const override {}

    // The whole number the text holds, if it holds one; one beyond every int comes back as a number
    // just past the int range on its side.
    static std::optional<long long> ParseWhole(const QString& text);

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool Unbounded() const { return min_ == max_; }
    int Clamp(int value) const;
    void SetProgramText(const QString& text);

    int min_ = 0;
    int max_ = 0;
    int maxLength_ = 0;
    QString lastText_;
    bool programSets_ = false;
};
