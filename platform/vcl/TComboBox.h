// TComboBox: a drop-down list whose text also takes typing.
//
// ItemIndex() is the item the text names, -1 once it names none; an index set outside the list
// selects nothing and reads -1. Typed text never becomes a new item and is never completed.
#pragma once

#include <QComboBox>

class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent = nullptr);

    int ItemIndex() const;
    void setItemIndex(int index);
    QString Text() const { return currentText(); }
    void setText(const QString& text);
};
