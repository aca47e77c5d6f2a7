// TStringGrid: a table of texts addressed as Cells(column, row). The first row and column are
// fixed (drawn in the button-face colour); cells can be selected but not edited by the user.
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

private:
    void Rebuild();
    int colWidth_ = 64;
    int rowHeight_ = 24;
};
