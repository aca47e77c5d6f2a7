// The application's real error box over the six windows on a dead line (no device behind COM2, so
// every handler's first write raises the write error): which window owns the box, and that closing
// it leaves every window as it was and the program running.
#include "console/Unit1.h"
#include "console/Unit3.h"
#include "platform/vcl/Application.h"
#include "tests/support/Fixtures.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SeenBox {
    QWidget* owner;
    Qt::WindowModality modality;
    std::string text;
};

// Closes each error box by its caption box as soon as it is up, as a user would, noting what it saw.
class BoxCloser : public QObject {
public:
    BoxCloser() {
        connect(&poll_, &QTimer::timeout, this, &BoxCloser::Look);
        poll_.start(10);
    }
    std::vector<SeenBox> seen;

private:
    void Look() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed())
                continue;
            seen.push_back({box->parentWidget(), box->windowModality(), box->text().toStdString()});
            QCloseEvent request;
            QCoreApplication::sendEvent(box->windowHandle(), &request);
        }
    }
    QTimer poll_;
};

constexpr int ScenarioDone = 7;

// Runs the scenario inside the application's own message loop, as the program runs, and returns what
// that loop returned: ScenarioDone when the scenario got to its end and nothing had asked the
// program to quit.
int RunInApplication(const std::function<void()>& scenario) {
    QTimer::singleShot(0, qApp, [&] {
        scenario();
        // A quit that closing a box asked for is handled before this.
        QTimer::singleShot(100, qApp, [] { QCoreApplication::exit(ScenarioDone); });
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-1); });
    guard.start(10000);
    return QApplication::exec();
}

void ShowAndWait(TForm* form) {
    form->Show();
    ProcessUntil([form] { return form->windowHandle() && form->windowHandle()->isExposed(); });
}

class ErrorBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ErrorRecorder startup; // the failed open at start-up
        windows = std::make_unique<WindowSet>();
        ASSERT_EQ(startup.Messages().size(), 1u);
    }
    void TearDown() override { windows.reset(); }

    PortMap ports; // COM2 leads nowhere
    std::unique_ptr<WindowSet> windows;
};

TEST_F(ErrorBoxTest, RaisedWhileAnotherProgramIsActiveItIsOwnedByTheHandlersWindow) {
    BoxCloser closer;
    bool mainUp = false;
    const int code = RunInApplication([&] {
        ShowAndWait(Form1);
        QApplication::setActiveWindow(nullptr); // another program is the active one
        Form1->Button2->click();
        ProcessEvents();
        mainUp = Form1->Visible();
    });
    EXPECT_EQ(code, ScenarioDone) << "closing the box ended the program";
    EXPECT_TRUE(mainUp);
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].owner, Form1);
    EXPECT_EQ(closer.seen[0].modality, Qt::ApplicationModal);
    EXPECT_FALSE(closer.seen[0].text.empty());
}

TEST_F(ErrorBoxTest, TwoErrorsInAModalWindowLeaveItShownModally) {
    BoxCloser closer;
    std::vector<bool> modalAfterBox;
    bool returned = false;
    const int code = RunInApplication([&] {
        ShowAndWait(Form1);
        QTimer::singleShot(0, Form3, [&] {
            ProcessUntil([] { return Form3->windowHandle() && Form3->windowHandle()->isExposed(); });
            for (int press = 0; press < 2; ++press) {
                // Nothing gives the activation back once a box has closed where no window manager runs.
                QApplication::setActiveWindow(nullptr);
                Form3->Button4->click(); // "Ping"
                ProcessEvents();
                modalAfterBox.push_back(Form3->Visible() && Form3->InModalShowing() &&
                                        QApplication::activeModalWidget() == Form3);
            }
            Form3->Close();
        });
        Form1->Diagnosztika1->trigger();
        returned = !Form3->Visible() && Form1->Visible();
    });
    EXPECT_EQ(code, ScenarioDone) << "closing a box ended the program";
    EXPECT_EQ(modalAfterBox, (std::vector<bool>{true, true}));
    EXPECT_TRUE(returned) << "the diagnostics window's own close ends its showing";
    ASSERT_EQ(closer.seen.size(), 2u);
    for (const SeenBox& box : closer.seen) {
        EXPECT_EQ(box.owner, Form3);
        EXPECT_EQ(box.modality, Qt::ApplicationModal);
    }
}

TEST(ErrorBoxAtStartUp, AnOpenFailureBeforeAnyWindowIsShownIsOwnedByTheMainWindow) {
    PortMap ports;
    BoxCloser closer;
    WindowSet windows; // the failed open shows its box while the windows are created
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].owner, Form1);
    bool mainUp = false;
    EXPECT_EQ(RunInApplication([&] {
                  ShowAndWait(Form1);
                  mainUp = Form1->Visible();
              }),
              ScenarioDone)
        << "the program runs on once the box is closed";
    EXPECT_TRUE(mainUp);
}

} // namespace
