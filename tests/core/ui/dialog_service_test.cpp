// The Qt back end of the dialog service: what each dialog is asked to show
// and what comes back, driven by a timer that answers the modal dialog.

#include "core/ui/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace dialog_service_test {

// Runs `answer` on the modal dialog of type D once it is open.
template <class D>
void AnswerNext(std::function<void(D&)> answer) {
    // Must be called before the dialog is opened, because opening it blocks in a nested event loop
    // and the timer is what gets control there. The timer lives on the heap since it has to
    // outlast this function.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, tries = 0]() mutable {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        // The cast gives null while no modal dialog is open or it is of another type, and the
        // search goes on. After 400 tries at 5 ms, about two seconds, it gives up without calling
        // the answer.
        if (d || ++tries > 400) {
            // Stopped before the answer runs, so events processed by the answer cannot trigger it
            // a second time. deleteLater is used because the timer is still emitting its signal.
            timer->stop();
            timer->deleteLater();
        }
        if (d) answer(*d);
    });
    timer->start();
}

TEST(QtDialogService, SaveAsksItsOwnOverwriteQuestionOnlyWhenTheRequestSays) {
    QTemporaryDir dir;
    const QString existing = dir.filePath("report.xls");
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    for (bool prompt : {false, true}) {
        SCOPED_TRACE(prompt);
        QtDialogs dialogs([]() -> QWidget* { return nullptr; });
        FileDialogRequest r;
        r.title = "Export";
        r.folder = dir.path().toStdString();
        r.fileName = "report.xls";
        r.filters = {{"Excel", "*.xls"}, {"Comma separated value", "*.csv;*.txt"}};
        r.overwritePrompt = prompt;
        bool seen = false;
        AnswerNext<QFileDialog>([&](QFileDialog& d) {
            seen = true;
            EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
            // Qt's option is the negative one: it is set when the request wants no question.
            EXPECT_EQ(d.testOption(QFileDialog::DontConfirmOverwrite), !prompt);
            EXPECT_EQ(d.windowTitle(), "Export");
            // Patterns separated by semicolons in the request must reach Qt separated by spaces.
            EXPECT_EQ(d.nameFilters(), (QStringList{"Excel (*.xls)", "Comma separated value (*.csv *.txt)"}));
            // QFileDialog makes accept() protected, so the accepting branch calls the slot by
            // name.
            if (prompt) { d.reject(); }  // Qt would ask before replacing: not answered here
            else { QMetaObject::invokeMethod(&d, "accept", Qt::DirectConnection); }
        });
        // Returns once the timer has answered the dialog. A cancelled dialog gives an empty
        // string, an accepted one the full path.
        const std::string chosen = dialogs.SaveFile(r);
        EXPECT_TRUE(seen);
        if (prompt) { EXPECT_EQ(chosen, ""); }
        else { EXPECT_EQ(QDir::cleanPath(QString::fromStdString(chosen)), QDir::cleanPath(existing)); }
        QFile check(existing);
        ASSERT_TRUE(check.open(QIODevice::ReadOnly));
        EXPECT_EQ(check.readAll(), QByteArray("old"));  // the dialog never touches the file
    }
}

TEST(QtDialogService, OpenKeepsFolderAndFilterForTheNextOpening) {
    QTemporaryDir dir;
    QtDialogs dialogs([]() -> QWidget* { return nullptr; });
    FileDialogRequest r;
    r.folder = dir.path().toStdString();
    r.filters = {{"Songs", "*.mid;*.kar"}, {"Audio", "*.mp3"}};
    AnswerNext<QFileDialog>([](QFileDialog& d) {
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
        // The filter is changed and the dialog then cancelled. The second opening below must still
        // start with it, so the choice is remembered even without a file being picked.
        d.selectNameFilter("Audio (*.mp3)");
        d.reject();
    });
    EXPECT_EQ(dialogs.OpenFile(r), "");

    FileDialogRequest next;  // names no folder: the last one
    next.filters = r.filters;
    QString folder, filter;
    AnswerNext<QFileDialog>([&](QFileDialog& d) {
        folder = d.directory().absolutePath();
        filter = d.selectedNameFilter();
        d.reject();
    });
    // The result does not matter here; the handler has copied the folder and filter out of the
    // dialog before rejecting it.
    dialogs.OpenFile(next);
    EXPECT_EQ(QDir::cleanPath(folder), QDir::cleanPath(dir.path()));
    EXPECT_EQ(filter, "Audio (*.mp3)");
}

TEST(QtDialogService, InputBoxGivesTheTextOrNothing) {
    QtDialogs dialogs([]() -> QWidget* { return nullptr; });
    AnswerNext<QInputDialog>([](QInputDialog& d) {
        EXPECT_EQ(d.labelText(), "New value");
        EXPECT_EQ(d.textValue(), "start");
        // Clearing the text and accepting must give an empty string, which differs from the
        // nullopt of a cancelled box. Callers can therefore tell "set to nothing" from "leave as
        // it was".
        d.setTextValue("");
        d.accept();
    });
    EXPECT_EQ(dialogs.InputBox("New value", "Edit", "start"), std::optional<std::string>(""));
    AnswerNext<QInputDialog>([](QInputDialog& d) { d.reject(); });
    EXPECT_EQ(dialogs.InputBox("New value", "Edit", "x"), std::nullopt);
}

TEST(QtDialogService, ColourComesBackRedInTheLowByte) {
    QtDialogs dialogs([]() -> QWidget* { return nullptr; });
    AnswerNext<QColorDialog>([](QColorDialog& d) {
        // The integer holds blue, green and red from the high byte down: 0x332211 is red 11, green
        // 22, blue 33. On the way back AA, BB, CC becomes 0xCCBBAA. This is the reverse of the
        // byte order that the RTF reader uses.
        EXPECT_EQ(d.currentColor(), QColor(0x11, 0x22, 0x33));
        d.setCurrentColor(QColor(0xAA, 0xBB, 0xCC));
        d.accept();
    });
    EXPECT_EQ(dialogs.ChooseColor(0x332211), std::optional<int>(0xCCBBAA));
    AnswerNext<QColorDialog>([](QColorDialog& d) { d.reject(); });
    EXPECT_EQ(dialogs.ChooseColor(0x332211), std::nullopt);
}

TEST(QtDialogService, FontChoiceKeepsNameSizeAndStylesWithoutACharset) {
    FontChoice c;
    c.name = "DejaVu Sans";
    // The half point shows that the size is carried as a fraction and not rounded to a whole
    // number.
    c.size = 10.5;
    c.bold = true;
    c.underline = true;
    c.colour = 0x123456;
    c.charset = 238;
    // The colour is handed over separately because a QFont has no place for one. The charset of
    // 238 is lost on the way and comes back as -1.
    const FontChoice back = ChoiceFromFont(FontFromChoice(c), c.colour);
    EXPECT_EQ(back.name, c.name);
    EXPECT_DOUBLE_EQ(back.size, 10.5);
    EXPECT_TRUE(back.bold);
    EXPECT_FALSE(back.italic);
    EXPECT_TRUE(back.underline);
    EXPECT_FALSE(back.strikeout);
    EXPECT_EQ(back.colour, 0x123456);
    EXPECT_EQ(back.charset, -1);  // a Qt font has none to report
}

TEST(QtDialogService, FontDialogCancelledGivesNothing) {
    QtDialogs dialogs([]() -> QWidget* { return nullptr; });
    // Asks for any QDialog, so the answer does not depend on the exact class of the font dialog.
    AnswerNext<QDialog>([](QDialog& d) { d.reject(); });
    FontChoice start;
    start.name = "DejaVu Sans";
    EXPECT_EQ(dialogs.ChooseFont(start), std::nullopt);
}

TEST(QtDialogService, FolderPickerIsASeam) {
    QtDialogs dialogs([]() -> QWidget* { return nullptr; });
    std::string asked;
    // Replacing this function keeps a real folder dialog from opening, so no timer is needed. The
    // title must reach it unchanged, and its answer is returned as it is.
    dialogs.folderPicker = [&](QWidget*, const std::string& title) {
        asked = title;
        return std::string("/music");
    };
    EXPECT_EQ(dialogs.BrowseForFolder("Choose"), "/music");
    EXPECT_EQ(asked, "Choose");
}

}  // namespace dialog_service_test
}  // namespace zv
