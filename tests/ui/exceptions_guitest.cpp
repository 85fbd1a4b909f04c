// The application's default exception handling: a command that raises, started by a real
// click or key inside a running event loop, ends with its message in an error box titled with
// the application's title and a line in the log; the action lock is free again and the
// program goes on.
#include "actionrecorder.h"
#include "guisupport.h"
#include "modalanswer.h"
#include "qtprinters.h"
#include "testsupport.h"

#include "ui/actionbars.h"
#include "ui/actionbutton.h"
#include "ui/actioncontroller.h"
#include "ui/application.h"
#include "ui/formkeys.h"
#include "ui/log.h"
#include "ui/splitter.h"
#include "ui/toolstrip.h"

#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

ORBEL_FIXED_ERROR(SampleError, "Sample failure");

// A window whose command sources all share one lock and run the recorder's handler B, which
// raises while raiseInB is set.
class CommandErrors : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("ORBEL_LOG", dir.file(QStringLiteral("orbel.log")).toLocal8Bit());
        InitLog();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Orbel"));
        window.resize(400, 300);
        controller.SetActionLock(&lock);
        controller.AddAction(32, "Open...", true, "", 0, rec.A());
        controller.AddAction(33, "Save...", true, "", MakeShortCut(vkF3), rec.B());
        view = new TNEActionView(&window);
        controller.AttachView(view);
        strip = new TNEToolStrip(&window);
        strip->setGeometry(0, 250, 200, 30);
        strip->SetActionLock(&lock);
        stripButton = new TNEToolStripButton(&window);
        stripButton->SetOnClick(rec.B());
        strip->AddControl(stripButton);
        splitter = new TNEPanelSplitter(&window);
        splitter->move(300, 10);
        splitter->SetActionLock(&lock);
        splitter->SetOnClick(rec.B());
        SetFormKeyDown(&window, KeyEvent(this, &CommandErrors::keyDown));
        ASSERT_TRUE(testsupport::showAndActivate(&window));
    }
    void TearDown() override
    {
        qunsetenv("ORBEL_LOG");
        InitLog();
    }

    // The window's key handler: F3 runs the controller's shortcut.
    void keyDown(QObject *, int &key, Qt::KeyboardModifiers modifiers)
    {
        if (key == Qt::Key_F3 && modifiers == Qt::NoModifier && controller.ExecuteShortCut(MakeShortCut(vkF3)))
            key = 0;
    }

    QStringList logLines() const
    {
        QFile file(dir.file(QStringLiteral("orbel.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // Runs act inside a running event loop and returns once the loop has gone on to a later
    // task: an exception that escaped would have ended the program before.
    static bool runInEventLoop(const std::function<void()> &act)
    {
        QEventLoop loop;
        bool after = false;
        QTimer::singleShot(0, &loop, [&] {
            act();
            QTimer::singleShot(0, &loop, [&] {
                after = true;
                loop.quit();
            });
        });
        loop.exec();
        return after;
    }

    testsupport::TempDir dir;
    QWidget window;
    TNEActionLock lock;
    TNEActionController controller;
    ActionRecorder rec;
    TNEActionView *view = nullptr;
    TNEToolStrip *strip = nullptr;
    TNEToolStripButton *stripButton = nullptr;
    TNEPanelSplitter *splitter = nullptr;
};

TEST_F(CommandErrors, FailingCommandIsReportedAndTheNextOneRuns)
{
    struct Source {
        const char *name;
        std::function<void()> trigger;
    };
    const Source sources[] = {
        {"action button click", [&] { QTest::mouseClick(view->Buttons()[1], Qt::LeftButton); }},
        {"tool strip button click", [&] { QTest::mouseClick(stripButton, Qt::LeftButton); }},
        {"splitter button click", [&] { QTest::mouseClick(splitter->Button(), Qt::LeftButton); }},
        {"window key", [&] { QTest::keyClick(&window, Qt::Key_F3); }},
    };
    for (const Source &source : sources) {
        SCOPED_TRACE(source.name);
        QFile::remove(dir.file(QStringLiteral("orbel.log")));
        rec.b = 0;
        rec.raiseInB = true;
        ModalAnswer answer(QMessageBox::Ok);
        EXPECT_TRUE(runInEventLoop(source.trigger));
        EXPECT_EQ(rec.b, 1);
        ASSERT_TRUE(answer.seen());
        EXPECT_EQ(answer.title(), QStringLiteral("Orbel"));
        EXPECT_EQ(answer.icon(), QMessageBox::Critical);
        EXPECT_EQ(answer.text(), QStringLiteral("handler failed"));
        const QStringList lines = logLines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Err: "))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" std::runtime_error: handler failed"))) << lines[0].toStdString();
        EXPECT_FALSE(lock.IsLocked());

        rec.raiseInB = false; // the same source runs its command again
        EXPECT_TRUE(runInEventLoop(source.trigger));
        EXPECT_EQ(rec.b, 2);
    }
}

// Whatever else reaches the event loop (here an event of an object that raises while it
// handles it, and a timer) stops at the application object.
class Raiser : public QObject {
public:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw SampleError();
        return QObject::event(event);
    }
};

TEST_F(CommandErrors, ApplicationStopsWhatReachesTheEventLoop)
{
    ASSERT_TRUE(qobject_cast<OrbelApplication *>(QCoreApplication::instance()));
    Raiser raiser;
    const std::function<void()> triggers[] = {
        [&] { QCoreApplication::postEvent(&raiser, new QEvent(QEvent::User)); },
        [&] { QTimer::singleShot(0, &raiser, [] { throw SampleError(); }); },
    };
    for (const auto &trigger : triggers) {
        QFile::remove(dir.file(QStringLiteral("orbel.log")));
        ModalAnswer answer(QMessageBox::Ok);
        EXPECT_TRUE(runInEventLoop(trigger));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.seen(); }));
        EXPECT_EQ(answer.title(), QStringLiteral("Orbel"));
        EXPECT_EQ(answer.text(), QStringLiteral("Sample failure"));
        const QStringList lines = logLines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" SampleError: Sample failure"))) << lines[0].toStdString();
    }
}

} // namespace
