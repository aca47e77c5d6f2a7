/*
 * Wraps a table widget so that its top row and left column act as headings. Changes of a count or
 * a default size end in Rebuild, which sizes the cells, creates missing items and sets their
 * flags. Cursor moves and mouse presses are then steered away from the headings.
 */
#include "platform/vcl/TStringGrid.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setColumnCount(5);
    setRowCount(5);
    Rebuild();
}

void TStringGrid::setColCount(int n) {
    setColumnCount(n);
    Rebuild();
}

void TStringGrid::setRowCount(int n) {
    QTableWidget::setRowCount(n);
    Rebuild();
}

void TStringGrid::setDefaultColWidth(int w) {
    colWidth_ = w;
    Rebuild();
}

void TStringGrid::setDefaultRowHeight(int h) {
    rowHeight_ = h;
    Rebuild();
}

void TStringGrid::Rebuild() {
    // The widths and heights are the cells' own; the grid line between them comes on top, as the
    // windows were laid out for.
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, colWidth_ + GridLineWidth);
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, rowHeight_ + GridLineWidth);
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            // Newly added rows and columns have no items yet; existing items keep their text.
            // setCells depends on this, as it silently skips a cell without an item.
            if (!item(r, c))
                setItem(r, c, new QTableWidgetItem());
            if (r == 0 || c == 0) {
                item(r, c)->setBackground(palette().color(QPalette::Button));
                item(r, c)->setFlags(Qt::ItemIsEnabled);
            } else {
                item(r, c)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
        }
    }
}

QString TStringGrid::Cells(int col, int row) const {
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

void TStringGrid::setCells(int col, int row, const QString& text) {
    if (QTableWidgetItem* it = item(row, col))
        it->setText(text);
}

QModelIndex TStringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTableWidget::moveCursor(cursorAction, modifiers);
    // A move onto a heading is pushed back inside: from row 3, column 1, Left yields (3, 0) and
    // ends at (3, 1). Without a second row and column there is no such cell to go to.
    if (!next.isValid() || !Fixed(next) || rowCount() < 2 || columnCount() < 2)
        return next;
    return model()->index(std::max(next.row(), 1), std::max(next.column(), 1));
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    // Returning before the base class sees the press keeps the current cell and the selection
    // unchanged.
    if (at.isValid() && Fixed(at)) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}
