#pragma once
// The application core's windows: the splash FormLoading, the debug console
// FormDebug, and the main window Mainw (a plain frame until the main window
// shell fills it: caption, background picture, the debug console's key).

#include <QDialog>
#include <QMainWindow>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace zv {

struct App;

// The splash shown while the start-up sequence runs: the logo, the progress
// bar Loading (0..100) and the step text info.
class FormLoading : public QWidget {
    Q_OBJECT
public:
    explicit FormLoading(App& app, QWidget* parent = nullptr);
    // Sets the progress (kept when negative) and the text, and repaints now.
    void SetStep(int progress, const QString& text);

    QProgressBar* Loading;
    QLabel* info;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    App& app_;
};

// The debug console: the last run-time errors of the error list, newest last.
class FormDebug : public QDialog {
    Q_OBJECT
public:
    explicit FormDebug(App& app, QWidget* parent = nullptr);
    void Refresh();
    QPlainTextEdit* errors;

protected:
    void showEvent(QShowEvent* e) override;
    // The caption bar moves the console; its close mark closes it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    App& app_;
    QWidget* bar_ = nullptr;
    QLabel* close_ = nullptr;
    QPoint dragFrom_;
    bool dragging_ = false;
};

// The main window. Its load (Load) runs the registered load steps through the
// guarded runner; its resize does nothing while NO_RESIZE_RTN is set.
class Mainw : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Zavora Pro 7.0";
    explicit Mainw(App& app, QWidget* parent = nullptr);

    // The load handler: runs mainWindowLoadSteps once.
    void Load();
    bool Loaded() const { return loaded_; }
    // Loads (when needed) and shows the debug console, modeless.
    FormDebug* ShowDebugConsole();
    // Resize events laid out so far (the shell's layout hooks in here).
    int LayoutCount() const { return layouts_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    App& app_;
    bool loaded_ = false;
    int layouts_ = 0;
};

}  // namespace zv
