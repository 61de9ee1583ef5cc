#pragma once
// Mouse wheel forwarding, programmatic scrolling, the mouse buttons held now,
// and the main window's transparency reset.

class QWidget;

class QComboBox;

namespace zv {

// Forwards every wheel turn over form to its invokable method
// MouseWheel(int keys, int rotation, int x, int y), then lets the wheel event
// go on as usual. keys: 1 left, 2 right, 16 middle button, 4 Shift, 8 Ctrl
// held; rotation: the signed vertical wheel delta, 120 a notch, positive away
// from the performer (0 for a sideways wheel); x, y: the pointer in screen pixels. One form is hooked at a time:
// hooking another unhooks the first. Errors are ignored.
void HookMouseWheel(QWidget* form);
void UnhookMouseWheel();
QWidget* MouseWheelHookedForm();

// Scroll codes of ScrollControl and ScrollControlBy.
enum ScrollCode { kScrollLineUp = 0, kScrollLineDown = 1, kScrollPageUp = 2, kScrollPageDown = 3 };

// Scrolls the control's vertical (ScrollControl) or horizontal
// (ScrollControlBy) scroll bar count times by a line or a page; a count below
// 1, an unknown code or a control without a scroll bar does nothing.
void ScrollControl(QWidget* control, int code, int count);
void ScrollControlBy(QWidget* control, int code, int count);

// The mouse buttons held now: 1 left + 2 right + 4 middle; 0 when none.
int GetMouseButtons();

// Makes the window fully opaque again (before video is shown on it).
void ClearWindowTransparency(QWidget* window);

// Combo boxes: empty the item list; append a text with a 32-bit item value.
void ComboClear(QComboBox* combo);
void ComboAddItem(QComboBox* combo, const QString& text, qint32 value = 0);

}  // namespace zv
