// TStringGrid: a table of texts addressed as Cells(column, row). The first row and column are
// fixed (drawn in the button-face colour); cells can be selected but not edited by the user.
//
// The arrow keys and clicks never make a fixed cell the current one. Tab and Backtab leave the grid
// for the next control of the window's tab order instead of walking through the cells.
#pragma once

#include <QTableWidget>

class TStringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);

    int ColCount() const { return columnCount(); }
    int RowCount() const { return rowCount(); }
    void setColCount(int n);
    void setRowCount(int n);
    void setDefaultColWidth(int w);
    void setDefaultRowHeight(int h);

    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString& text);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool Fixed(const QModelIndex& index) const { return index.row() == 0 || index.column() == 0; }
    void Rebuild();
    static constexpr int GridLineWidth = 1;
    int colWidth_ = 64;
    int rowHeight_ = 24;
};
