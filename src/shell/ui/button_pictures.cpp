/*
 * Draws the button pictures as vector shapes on a transparent 32 by 32 pixmap. `ButtonPicture`
 * looks the control's name up in the table of drawings, falls back to the tempo and key steps, and
 * answers a null icon for other names. It hands each drawing a painter with no pen and the light
 * ink as brush; a drawing that wants outlines or the accent colour sets them itself.
 */
#include "shell/ui/button_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <functional>
#include <map>

namespace zv::shell {

namespace {

// The coordinates in the drawings are absolute within this square, so another side would crop them
// or leave them in a corner, not scale them.
constexpr int kSide = 32;
const QColor kInk(235, 235, 240);
const QColor kAccent(255, 150, 30);

using Draw = std::function<void(QPainter&)>;

// The tip is at `x1` when pointing right and at `x0` when pointing left. With 9, 25 and true the
// corners are (9,7), (25,16) and (9,25); with 4, 16 and false they are (16,7), (4,16) and (16,25).
void Triangle(QPainter& p, double x0, double x1, bool right) {
    QPolygonF t;
    if (right) t << QPointF(x0, 7) << QPointF(x1, 16) << QPointF(x0, 25);
    else t << QPointF(x1, 7) << QPointF(x0, 16) << QPointF(x1, 25);
    p.drawPolygon(t);
}

void Sign(QPainter& p, bool plus) {
    // A small minus or plus in the lower right corner.
    p.fillRect(QRectF(20, 24, 10, 3), kAccent);
    // The upright crosses the bar at its middle: both are centred on (25, 25.5). `fillRect` uses
    // neither the painter's pen nor its brush, so the sign looks the same after either drawing.
    if (plus) p.fillRect(QRectF(23.5, 20.5, 3, 10), kAccent);
}

void Metronome(QPainter& p) {
    QPolygonF body;
    body << QPointF(9, 4) << QPointF(17, 4) << QPointF(22, 26) << QPointF(4, 26);
    // Only the outline is wanted, so the brush goes; the pen set here stays on the painter until
    // the caller clears it.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 2));
    p.drawPolygon(body);
    p.drawLine(QPointF(13, 22), QPointF(19, 8));
}

void Note(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QRectF(5, 19, 9, 7));
    p.fillRect(QRectF(12, 5, 2.5, 18), kInk);
    p.fillRect(QRectF(12, 5, 7, 2.5), kInk);
}

const std::map<std::string, Draw>& Drawings() {
    // Built at the first call and kept from then on. Keys must match the control's name exactly,
    // capitals included.
    static const std::map<std::string, Draw> d = {
        {"vbkPlay", [](QPainter& p) { Triangle(p, 9, 25, true); }},
        {"vbkPause",
         [](QPainter& p) {
             p.drawRect(QRectF(8, 7, 5, 18));
             p.drawRect(QRectF(19, 7, 5, 18));
         }},
        {"vbkSTOP", [](QPainter& p) { p.drawRect(QRectF(8, 8, 16, 16)); }},
        {"vbkNext",
         [](QPainter& p) {
             Triangle(p, 7, 21, true);
             p.drawRect(QRectF(22, 7, 3, 18));
         }},
        {"vbkFF",
         [](QPainter& p) {
             Triangle(p, 4, 16, true);
             Triangle(p, 16, 28, true);
         }},
        {"vbkRw",
         [](QPainter& p) {
             Triangle(p, 4, 16, false);
             Triangle(p, 16, 28, false);
         }},
        {"Command8",  // a folder
         [](QPainter& p) {
             p.drawRect(QRectF(3, 10, 26, 16));
             p.drawRect(QRectF(3, 7, 11, 4));
         }},
        {"CmdYTBSearch",  // a magnifier over a play mark
         [](QPainter& p) {
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(kInk, 3));
             p.drawEllipse(QRectF(4, 4, 17, 17));
             p.drawLine(QPointF(18, 18), QPointF(28, 28));
             // Back from outline to filled shape, or the play mark would get the thick rim of the
             // lens.
             p.setPen(Qt::NoPen);
             p.setBrush(kAccent);
             QPolygonF t;
             t << QPointF(10, 8) << QPointF(17, 12.5) << QPointF(10, 17);
             p.drawPolygon(t);
         }},
        {"ButtonSongOnline",  // a globe
         [](QPainter& p) {
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(kInk, 2));
             p.drawEllipse(QRectF(4, 4, 24, 24));
             p.drawEllipse(QRectF(11, 4, 10, 24));
             p.drawLine(QPointF(4, 16), QPointF(28, 16));
         }},
        {"CmdSampler",  // four pads
         [](QPainter& p) {
             p.drawRect(QRectF(4, 4, 11, 11));
             p.drawRect(QRectF(17, 4, 11, 11));
             p.drawRect(QRectF(4, 17, 11, 11));
             p.setBrush(kAccent);
             p.drawRect(QRectF(17, 17, 11, 11));
         }},
        {"CmdSaveVirtually",  // a disk
         [](QPainter& p) {
             p.drawRect(QRectF(4, 4, 24, 24));
             // The dark colour over the light square makes the shutter and the label look cut out.
             p.setBrush(QColor(45, 48, 60));
             p.drawRect(QRectF(9, 4, 14, 8));
             p.drawRect(QRectF(8, 17, 16, 11));
         }},
        {"CmdImport",  // an arrow into a tray
         [](QPainter& p) {
             p.drawRect(QRectF(13, 3, 6, 12));
             QPolygonF t;
             t << QPointF(7, 14) << QPointF(25, 14) << QPointF(16, 23);
             p.drawPolygon(t);
             p.drawRect(QRectF(4, 25, 24, 3));
         }},
        {"CheckLockList",  // a padlock
         [](QPainter& p) {
             p.drawRect(QRectF(7, 14, 18, 14));
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(kInk, 3));
             // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock,
             // so 0 and 180 * 16 = 2880 draw the upper half, the shackle.
             p.drawArc(QRectF(10, 4, 12, 16), 0, 180 * 16);
         }},
        {"CmdFrameMixerMove",  // up and down arrows
         [](QPainter& p) {
             QPolygonF up, down;
             up << QPointF(16, 3) << QPointF(25, 13) << QPointF(7, 13);
             down << QPointF(16, 29) << QPointF(25, 19) << QPointF(7, 19);
             p.drawPolygon(up);
             p.drawPolygon(down);
         }},
    };
    return d;
}

void TempoOrKey(QPainter& p, const std::string& name) {
    const bool tempo = name.rfind("Tempo", 0) == 0;
    if (tempo) Metronome(p);
    else Note(p);
    p.setPen(Qt::NoPen);
    // TempoUp2 and ButtonToneP2 get a plus; TempoDown2 and ButtonToneM hold neither text and get a
    // minus.
    const bool plus = name.find("Up") != std::string::npos || name.find("ToneP") != std::string::npos;
    Sign(p, plus);
}

// This exact list guards the loose text tests in `TempoOrKey`, which would otherwise give some
// picture to whatever name came in.
bool IsTempoOrKey(const std::string& name) {
    for (const char* n : {"TempoDown", "TempoUp", "TempoDown2", "TempoUp2", "ButtonToneM", "ButtonToneP",
                          "ButtonToneM2", "ButtonToneP2"})
        if (name == n) return true;
    return false;
}

}  // namespace

QIcon ButtonPicture(const std::string& control) {
    const auto& d = Drawings();
    auto it = d.find(control);
    if (it == d.end() && !IsTempoOrKey(control)) return {};
    QPixmap pm(kSide, kSide);
    // A new pixmap's contents are undefined, so it is cleared before painting.
    pm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the icon; a pixmap
        // should not be copied while it is being painted on.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        if (it != d.end()) it->second(p);
        else TempoOrKey(p, control);
    }
    return QIcon(pm);
}

}  // namespace zv::shell
