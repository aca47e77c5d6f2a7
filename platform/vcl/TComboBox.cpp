/*
 * Lets the edit line's text decide which item counts as selected, looking the index up whenever it
 * is read.
 */
#include "platform/vcl/TComboBox.h"

#include <QLineEdit>

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(12);
}

int TComboBox::ItemIndex() const {
    const QString text = currentText();
    const int current = currentIndex();
    // Among items with equal texts the chosen one wins; findText alone would return the first.
    if (current >= 0 && itemText(current) == text)
        return current;
    return findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void TComboBox::setItemIndex(int index) {
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

void TComboBox::setText(const QString& text) {
    lineEdit()->setText(text);
}
