#pragma once
// The end of an import can list many files (every damaged or refused file
// of a large folder): one path a line in a message box grows taller than
// the screen and pushes its OK button off it. A list longer than a few
// lines is shown as its count above the lines in a scrolling box, sized to
// fit the screen it opens on.

#include "core/services.h"

#include <QDialog>
#include <QRect>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zv::library {

// Lines up to which a list still goes into an ordinary message box.
inline constexpr int kImportListBoxLines = 15;

// The lines of a CR LF (or LF) separated list; a last line without its
// break counts, an empty text has none.
int ListLineCount(const std::string& text);

class ImportListBox : public QDialog {
    Q_OBJECT
public:
    // countLine: the line above the list ("Files not imported: 49");
    // list: the lines, CR LF each; avail: the screen area to fit (none: the
    // available area of the screen the box opens on).
    ImportListBox(QWidget* parent, const std::string& title, const std::string& countLine, const std::string& list,
                  MsgIcon icon, const QRect& avail = {});

private:
    QLabel* count_;
    QPlainTextEdit* list_;
    QPushButton* ok_;
};

// Shows the box modally; returns when it is closed. Safe when the parent
// goes away meanwhile (the box goes with it).
void ShowImportListBox(QWidget* parent, const std::string& title, const std::string& countLine,
                       const std::string& list, MsgIcon icon);

}  // namespace zv::library
