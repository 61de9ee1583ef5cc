#pragma once
// The reading desk as a widget: a read-only rich-text view that shows a text
// sheet. The main window's LeggioRTF and the karaoke monitor's twin are both
// driven through TextEditDesk; the monitor places a ReadingDeskWidget of its
// own and installs it with InstallMonitorDesk.

#include "playback/reading_desk.h"

#include <QPointer>
#include <QTextEdit>

#include <functional>
#include <memory>

class QTextDocument;

namespace zv {

struct App;

// Builds a document from a sheet: plain text as paragraphs, an RTF document
// with its alignment and run attributes (runs without font or size take the
// document's default font).
void FillDeskDocument(QTextDocument& doc, const SheetContent& sheet);

// IReadingDesk over a QTextEdit. Placement and visibility go to the widget
// unless the host keeps them elsewhere (the main window's control table) and
// supplies its own.
class TextEditDesk : public IReadingDesk {
public:
    explicit TextEditDesk(QTextEdit* edit) : edit_(edit) {}

    std::function<void(int, int, int, int)> setBounds;
    std::function<void(bool)> setShown;
    std::function<bool()> shown;

    void SetDeskFont(const DeskFont& font) override;
    void SetBounds(int left, int top, int width, int height) override;
    void Load(const SheetContent& sheet) override;
    void SetPlainText(const std::string& text) override;
    void SetBackColor(int rgb) override;
    void ColorRange(int start, int length, int rgb) override;
    void CenterRange(int start, int length) override;
    void Select(int start, int length) override;
    void SetShown(bool on) override;
    bool Shown() const override;
    void Scroll(int code) override;

    QTextEdit* edit() const { return edit_; }

private:
    QPointer<QTextEdit> edit_;
};

// A desk a window can place: read-only, no focus, hidden until a sheet shows.
class ReadingDeskWidget : public QTextEdit {
    Q_OBJECT
public:
    explicit ReadingDeskWidget(QWidget* parent = nullptr);
};

// The karaoke monitor's twin desk: `edit` (normally a ReadingDeskWidget on
// the monitor) becomes app.play.MonitorDesk.
void InstallMonitorDesk(App& app, QTextEdit* edit);

}  // namespace zv
