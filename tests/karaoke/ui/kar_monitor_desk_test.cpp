// The karaoke monitor's reading desk: a text song loaded by the running order
// shows on the audience monitor's LeggioRTF as well as on the main desk.

#include "karaoke/ui/kar_monitor.h"

#include "core/app.h"
#include "core/core_state.h"
#include "playback/playback_state.h"
#include "playback/reading_desk.h"
#include "playback/ui/reading_desk_widget.h"
#include "tests/support/recording_monitor_host.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QTextEdit>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zv::kar_monitor_desk_test {

using QuietHost = test::RecordingMonitorHost;

class KarMonitorDeskTest : public ::testing::Test {
protected:
    KarMonitorDeskTest() {
        app.play.MainDesk = std::make_shared<TextEditDesk>(&mainEdit);
        monitor = std::make_unique<KarMonitor>(app, host);
    }
    // A sheet written as bytes into the temporary folder.
    std::string Sheet(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path.toStdString();
    }
    QTextEdit* MonitorDesk() { return qobject_cast<QTextEdit*>(monitor->element("LeggioRTF")); }

    QTemporaryDir dir;
    App app;
    QuietHost host;
    QTextEdit mainEdit;
    std::unique_ptr<KarMonitor> monitor;
};

TEST_F(KarMonitorDeskTest, MonitorInstallsItsLeggioAsTheRunningOrdersTwinDesk) {
    QTextEdit* leggio = MonitorDesk();
    ASSERT_NE(leggio, nullptr);
    auto* desk = dynamic_cast<TextEditDesk*>(app.play.MonitorDesk.get());
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->edit(), leggio);
    EXPECT_TRUE(leggio->isReadOnly());
    EXPECT_EQ(leggio->focusPolicy(), Qt::NoFocus);  // the monitor never takes the keyboard
    EXPECT_TRUE(leggio->isHidden());                // until a sheet shows
}

TEST_F(KarMonitorDeskTest, TextSheetShowsOnTheMonitorDeskOnlyWhenTheOptionAsks) {
    const std::string path = Sheet("Verses.txt", "Primo verso\r\nSecondo verso \xc3\xa8\r\n");
    for (bool onMonitor : {true, false}) {
        SCOPED_TRACE(onMonitor);
        MonitorDesk()->clear();
        MonitorDesk()->hide();
        app.core.opt.TextOnKarMonitor = onMonitor;
        LoadReadingDeskText(app, path);
        EXPECT_EQ(mainEdit.toPlainText(), QString::fromUtf8("Primo verso\nSecondo verso \xc3\xa8\n"));
        EXPECT_EQ(MonitorDesk()->toPlainText(), onMonitor ? mainEdit.toPlainText() : QString());
        EXPECT_EQ(MonitorDesk()->isHidden(), !onMonitor);
    }
}

TEST_F(KarMonitorDeskTest, StopHidesTheMonitorDeskAndAClosedMonitorLeavesNoDesk) {
    app.core.opt.TextOnKarMonitor = true;
    LoadReadingDeskText(app, Sheet("Song.TXT", "la la la\n"));
    ASSERT_FALSE(MonitorDesk()->isHidden());
    HideReadingDesks(app);
    EXPECT_TRUE(MonitorDesk()->isHidden());

    monitor.reset();
    EXPECT_EQ(app.play.MonitorDesk, nullptr);
    // A later text song still loads on the main desk.
    LoadReadingDeskText(app, Sheet("Next.txt", "ancora\n"));
    EXPECT_EQ(mainEdit.toPlainText(), "ancora\n");
}

}  // namespace zv::kar_monitor_desk_test
