// The menu presenter opens a menu where it is asked to: a window point is
// taken from the main window's corner, a screen point (the mouse cursor, as
// the folder key asks) as it is.

#include "core/app.h"
#include "shell/ui/browsew.h"
#include "shell/ui/mainw.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPoint>
#include <QTimer>
#include <QWidget>

namespace zv {
namespace menu_presenter_test {

using shell::BrowseW;
using shell::QtMenuPresenter;

// Opens two of the browse window's menus through a QtMenuPresenter and checks, while each is open,
// where the popup stands and which item is its default. The presenter's call is expected to wait
// until the menu closes, so each case first queues a zero-delay timer. That timer fires inside the
// open menu, records what it sees and closes the popup. Only then does the call return and the
// checks run.
TEST(MenuPresenter, OpensTheMenuAtTheWindowPointOrTheScreenPointGiven) {
    App app;
    BrowseW browse(app);
    QWidget window;
    window.setGeometry(300, 200, 400, 300);
    window.show();
    QApplication::processEvents();
    const QPoint corner = window.mapToGlobal(QPoint(0, 0));
    ASSERT_NE(corner, QPoint(0, 0)) << "the window must be away from the screen's corner to tell the two apart";
    QtMenuPresenter presenter(browse, window);

    const struct {
        const char* what;
        bool onScreen;
        QPoint given;
        // The expected position is always a screen point: with the corner at (300, 200), the
        // window point (10, 20) should show at (310, 220), while (120, 90) stays unchanged.
        QPoint shownAt;
    } cases[] = {
        {"window point", false, {10, 20}, corner + QPoint(10, 20)},
        {"screen point", true, {120, 90}, {120, 90}},
    };
    for (const auto& c : cases) {
        QPoint seen(-1, -1);
        // Must be queued before the menu opens. If no popup is up when it fires, seen keeps (-1,
        // -1) and the position check fails.
        QTimer::singleShot(0, [&seen] {
            if (QWidget* menu = QApplication::activePopupWidget()) {
                seen = menu->pos();
                menu->close();
            }
        });
        const std::string chosen = c.onScreen ? presenter.PopUpOnScreen("popFolder", c.given.x(), c.given.y())
                                              : presenter.PopUp("popFolder", c.given.x(), c.given.y());
        EXPECT_EQ(chosen, "") << c.what;
        EXPECT_EQ(seen, c.shownAt) << c.what;
    }
}

TEST(MenuPresenter, MarksTheDefaultItemForThatOpeningOnly) {
    App app;
    BrowseW browse(app);
    QWidget window;
    window.setGeometry(300, 200, 400, 300);
    window.show();
    QApplication::processEvents();
    QtMenuPresenter presenter(browse, window);
    QMenu* menu = browse.menu("PopVoiceList");
    ASSERT_NE(menu, nullptr);

    const struct {
        const char* defaultItem;
        QString seen;
    } cases[] = {{"PopDettagli", "PopDettagli"}, {"", ""}};
    for (const auto& c : cases) {
        // This text tells a menu that never came up from one that came up without a default, which
        // leaves an empty string.
        QString seen = "(not shown)";
        QTimer::singleShot(0, [&seen] {
            if (auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                seen = shown->defaultAction() ? shown->defaultAction()->objectName() : QString();
                shown->close();
            }
        });
        presenter.PopUpWithDefault("PopVoiceList", 10, 20, c.defaultItem);
        EXPECT_EQ(seen, c.seen) << c.defaultItem;
        EXPECT_EQ(menu->defaultAction(), nullptr) << "the default does not outlast the opening";
    }
}

}  // namespace menu_presenter_test
}  // namespace zv
