// The library's search in the running program: the performer opens the
// database window, opens the search frame with its button, types a title
// with or without its accents and blanks, and the grid shows exactly the
// songs whose title holds it; the artist button searches artists; find
// next walks the shown rows; the duplicates button lists the songs whose
// files differ only in case.

#include "tests/e2e/harness.h"

#include "app/database_window_wiring.h"
#include "database/database_window_state.h"
#include "database/ui/data_grid.h"
#include "database/ui/database_window.h"
#include "database/ui/frame_search.h"
#include "tests/support/songs_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <string>
#include <vector>

namespace zv::e2e {
namespace wdb_search {

using Ids = std::vector<std::int64_t>;

test::SongsFixtureRow Song(std::int64_t id, const char* title, const char* artist, const char* file) {
    return {id,
            {{SongsColumn::Title, DbValue{std::string(title)}},
             {SongsColumn::Interpreter, DbValue{std::string(artist)}},
             {SongsColumn::File, DbValue{std::string(file)}},
             {SongsColumn::Type, DbValue{std::string("MID")}}}};
}

HarnessOptions WithLibrary() {
    HarnessOptions o;
    o.prepareFolder = [](const std::string& folder) {
        test::MakeSongsFixture(folder, {
                                           Song(3, "Perché no", "Lucio Dalla", "/m/Perché.mid"),
                                           Song(4, "perche NO", "Lucio Dalla", "/m/Perche.mid"),
                                           Song(8, "Straße", "Nena", "/m/strasse.mid"),
                                           Song(11, "My Way", "Frank Sinatra", "/m/MyWay.kar"),
                                           Song(15, "MYWAY", "frank sinatra", "/m/myway.KAR"),
                                           Song(20, "Perchance", "Édith Piaf", "/m/p.mid"),
                                       });
    };
    return o;
}

std::string LabelText(db::DataBaseW* w, const char* name) {
    auto* l = qobject_cast<QLabel*>(w->Control(name));
    return l ? l->text().toStdString() : "<none>";
}

db::FrameSearch* SearchFrame(db::DataBaseW* w) { return qobject_cast<db::FrameSearch*>(w->Control("FrameSearch")); }

// Key presses carrying each character, accented ones too (a keyboard
// layout's dead keys end in the same event).
void TypeText(QWidget* target, const QString& text) {
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

// The performer types the text into the search box and presses the filter.
void SearchFor(db::DataBaseW* w, int field, const QString& text) {
    db::FrameSearch* f = SearchFrame(w);
    QTest::mouseClick(f->OptionSearch(field), Qt::LeftButton);
    f->titoloRic()->selectAll();
    TypeText(f->titoloRic(), text);
    ASSERT_EQ(f->titoloRic()->text(), text);
    QTest::mouseClick(f->CmdSearchFilter(), Qt::LeftButton);
}

TEST(WdbSearch, TheSearchFrameFiltersTheGridAndTheDuplicatesButtonListsCaseVariants) {
    Harness h(WithLibrary());
    h.Click("quickIco(7)");
    db::DataBaseW* w = LoadedDatabaseWindow(h.mainw());
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->grid().RowIds(), (Ids{3, 4, 8, 11, 15, 20}));

    QTest::mouseClick(qobject_cast<QPushButton*>(w->Control("CmdFind")), Qt::LeftButton);
    ASSERT_NE(SearchFrame(w), nullptr);
    ASSERT_TRUE(SearchFrame(w)->isVisible());

    struct Case {
        int field;  // 0 title, 1 artist
        QString text;
        Ids rows;
    };
    const Case cases[] = {
        {0, "perche no", {3, 4}},  // accents, case and the blank as typed
        {0, "PERCH", {3, 4, 20}},
        {0, "strasse", {8}},       // ß folds to ss
        {0, "my way", {11}},       // the blank counts: MYWAY has none
        {0, "y\"w", {}},           // quotes are only text
        {1, "édith", {20}},
        {1, "sinatra", {11, 15}},
    };
    for (const Case& c : cases) {
        SearchFor(w, c.field, c.text);
        h.RunFor(20);
        EXPECT_EQ(w->grid().RowIds(), c.rows) << c.text.toStdString();
        EXPECT_EQ(LabelText(w, "LabelShown"), "Shown : " + std::to_string(c.rows.size())) << c.text.toStdString();
    }

    // The duplicates: the two My Way files differ only in case; Perché and
    // Perche are two files.
    QTest::mouseClick(qobject_cast<QPushButton*>(w->Control("CmdDuplicati")), Qt::LeftButton);
    h.RunFor(20);
    EXPECT_EQ(w->grid().RowIds(), (Ids{11, 15}));
    EXPECT_EQ(LabelText(w, "LabelShown"), "Shown : 2");
}

}  // namespace wdb_search
}  // namespace zv::e2e
