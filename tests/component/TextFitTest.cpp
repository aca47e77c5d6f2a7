// Every text of every window fits the box the window was designed with, in the font the window
// gives it: no caption, label, title, item, heading or cell shows cut.
#include "console/Unit1.h"
#include "console/Unit3.h"
#include "console/Unit4.h"
#include "console/Unit5.h"
#include "link/Unit2.h"
#include "schedules/Unit6.h"
#include "tests/support/Fixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTableWidget>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// The designed size of every control of a window, from its resource. The live geometry will not do:
// a label sizes itself to its text.
std::map<QString, QSize> DesignedSizes(const QString& form) {
    QFile file(QStringLiteral(TAVRIN_FORMS_DIR "/") + form + QStringLiteral(".ui"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::map<QString, QSize> sizes;
    std::vector<QString> widgets;
    QString property;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"widget")
                widgets.push_back(xml.attributes().value("name").toString());
            else if (xml.name() == u"property")
                property = xml.attributes().value("name").toString();
            else if (xml.name() == u"width" && property == u"geometry" && !widgets.empty())
                sizes[widgets.back()].setWidth(xml.readElementText().toInt());
            else if (xml.name() == u"height" && property == u"geometry" && !widgets.empty())
                sizes[widgets.back()].setHeight(xml.readElementText().toInt());
        } else if (xml.isEndElement()) {
            if (xml.name() == u"widget")
                widgets.pop_back();
            else if (xml.name() == u"property")
                property.clear();
        }
    }
    return sizes;
}

// A text as a window shows it: the room its control's style leaves for it in the designed box.
struct Shown {
    QString control;
    QString text;
    QFont font;
    int room;
};

// QLineEdit keeps two pixels free on either side of its text; no style metric tells it.
constexpr int LineEditTextMargin = 2;

// A style option for the control as it would stand in its designed box.
template <class Option> Option OptionIn(const QWidget* w, QSize box) {
    Option opt;
    opt.initFrom(w);
    opt.rect = QRect(QPoint(), box);
    return opt;
}

int PushButtonRoom(const QPushButton* b, QSize box) {
    auto opt = OptionIn<QStyleOptionButton>(b, box);
    opt.text = b->text();
    const QStyle* s = b->style();
    return s->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width() -
           s->pixelMetric(QStyle::PM_ButtonMargin, &opt, b);
}

int CheckBoxRoom(const QCheckBox* c, QSize box) {
    auto opt = OptionIn<QStyleOptionButton>(c, box);
    opt.text = c->text();
    return c->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, c).width();
}

int LabelRoom(const QLabel* l, QSize box) {
    int indent = l->indent();
    if (indent < 0)
        indent = l->frameWidth() > 0 ? QFontMetrics(l->font()).horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    const int margins = l->width() - l->contentsRect().width();
    return box.width() - margins - indent;
}

// The title is drawn as far in from the frame's left edge as the style puts it; it has to end as far
// in from the right edge.
int GroupBoxRoom(const QGroupBox* g, QSize box) {
    auto opt = OptionIn<QStyleOptionGroupBox>(g, box);
    opt.text = g->title();
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    const int advance = QFontMetrics(g->font()).horizontalAdvance(g->title());
    return box.width() - 2 * label.left() - (label.width() - advance);
}

int ComboBoxRoom(const QComboBox* c, QSize box) {
    auto opt = OptionIn<QStyleOptionComboBox>(c, box);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.subControls = QStyle::SC_All;
    const QRect edit = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    return edit.width() - 2 * LineEditTextMargin;
}

// The item delegate keeps the focus frame's margin and one pixel more on either side of a cell's
// text; the grid line takes one pixel of the column.
void GridTexts(const QString& name, const QTableWidget* t, std::vector<Shown>& out) {
    const int margin = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
    for (int r = 0; r < t->rowCount(); ++r) {
        for (int c = 0; c < t->columnCount(); ++c) {
            const QTableWidgetItem* item = t->item(r, c);
            if (!item || item->text().isEmpty())
                continue;
            const QFont font = item->data(Qt::FontRole).isValid() ? item->font() : t->font();
            const int room = t->columnWidth(c) - (t->showGrid() ? 1 : 0) - 2 * margin;
            out.push_back(
                {QStringLiteral("%1 cell %2,%3").arg(name).arg(c).arg(r), item->text(), font, room});
        }
    }
}

// Texts that a control takes at run time besides the one it is created with.
const std::map<QString, std::vector<const char*>> LaterTexts = {
    {"Form1.StatusBar1",
     {"Hiba! Az adatküldést meg kell szüntetni", " A Művelethez a Winampnak futnia kell",
      " A Művelethez a Winampnak PLAY módban kell lennie"}},
    {"Form3.Button5", {"Inaktiv"}},
};

std::vector<Shown> TextsOf(const QWidget* form) {
    std::vector<Shown> out;
    const std::map<QString, QSize> designed = DesignedSizes(form->objectName());
    EXPECT_FALSE(designed.empty()) << "no resource read for " << form->objectName().toStdString();
    for (const QWidget* w : form->findChildren<QWidget*>()) {
        const auto it = designed.find(w->objectName());
        if (it == designed.end())
            continue;
        const QString name = form->objectName() + QLatin1Char('.') + w->objectName();
        const QSize box = it->second;
        std::vector<QString> texts;
        int room = 0;
        if (const auto* b = qobject_cast<const QPushButton*>(w)) {
            texts = {b->text()};
            room = PushButtonRoom(b, box);
        } else if (const auto* c = qobject_cast<const QCheckBox*>(w)) {
            texts = {c->text()};
            room = CheckBoxRoom(c, box);
        } else if (const auto* l = qobject_cast<const QLabel*>(w)) {
            texts = {l->text()};
            room = LabelRoom(l, box);
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            texts = {g->title()};
            room = GroupBoxRoom(g, box);
        } else if (const auto* cb = qobject_cast<const QComboBox*>(w)) {
            for (int i = 0; i < cb->count(); ++i)
                texts.push_back(cb->itemText(i));
            room = ComboBoxRoom(cb, box);
        } else if (const auto* t = qobject_cast<const QTableWidget*>(w)) {
            GridTexts(name, t, out);
        }
        if (const auto later = LaterTexts.find(name); later != LaterTexts.end())
            for (const char* t : later->second)
                texts.push_back(QString::fromUtf8(t));
        for (const QString& t : texts)
            if (!t.isEmpty())
                out.push_back({name, t, w->font(), room});
    }
    return out;
}

std::string Describe(const Shown& s, int advance) {
    const QFontInfo face(s.font);
    const QString font =
        face.family() + QStringLiteral(" %1 px").arg(face.pixelSize()) + (face.bold() ? " bold" : "");
    return QStringLiteral("%1 \"%2\" in %3 needs %4 px; its box leaves %5")
        .arg(s.control, s.text, font)
        .arg(advance)
        .arg(s.room)
        .toStdString();
}

class TextFit : public ::testing::Test {
protected:
    PortMap ports;
    ErrorRecorder errors;
    WindowSet windows;
    const std::vector<TForm*> forms{Form1, Form2, Form3, Form4, Form5, Form6};
};

TEST_F(TextFit, EveryTextOfEveryWindowFitsItsDesignedBox) {
    for (const TForm* form : forms) {
        for (const Shown& s : TextsOf(form)) {
            const int advance = QFontMetrics(s.font).horizontalAdvance(s.text);
            EXPECT_LE(advance, s.room) << Describe(s, advance);
        }
    }
}

TEST_F(TextFit, EveryMenuBarItemHasItsPlaceOnTheBar) {
    for (const TForm* form : forms) {
        for (const QMenuBar* bar : form->findChildren<QMenuBar*>()) {
            for (const QAction* a : bar->actions()) {
                const QRect place = bar->actionGeometry(const_cast<QAction*>(a));
                EXPECT_TRUE(!place.isEmpty() && bar->rect().contains(place))
                    << form->objectName().toStdString() << " menu \"" << a->text().toStdString()
                    << "\" takes x " << place.x() << " to " << place.x() + place.width() << " of a bar "
                    << bar->width() << " wide";
            }
        }
    }
}

} // namespace
