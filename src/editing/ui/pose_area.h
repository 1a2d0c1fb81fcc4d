// The pose area: the left pane of the main window, one skinned slider per enabled axis of the
// current pose. It paints into a back buffer (only the sliders that changed, unless a layout
// was requested) and copies it to the screen in one piece; every rule lives in
// PoseAreaModel.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <array>
#include <deque>
#include <optional>
#include <string>

#include "base/slider_defs.h"
#include "editing/pose_area_model.h"
#include "editing/ui/area_support.h"

class QScrollBar;

namespace pelvano {

class Program;
class SkinDCs;

// The font of a slider's texts. An empty or unknown face falls back to a Japanese-capable
// face (the monospaced one for a fixed-pitch font), never to one without Japanese glyphs.
QFont SliderQFont(const SliderFont& font);

class PoseArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kContextMenu = 107;

    PoseArea(Program& program, QWidget* parent);
    ~PoseArea() override;

    Program& program() const { return program_; }

    // The host's repaint request; `layout` makes the paint lay out and draw everything.
    void Redraw(bool layout);
    // Wheel notches forwarded by the main window (signed), with the keys held now.
    void Wheel(int notches, Qt::KeyboardModifiers modifiers);
    // The repeat timer's handler: one repeat step of a held spin. The timer calls it; tests
    // drive it directly.
    void RepeatTimerFired();
    // The paint's drawing into the back buffer, without the copy to the screen.
    void RenderBackBuffer();

    const QImage& backBuffer() const { return backBuffer_; }
    const PoseAreaModel& model() const { return model_; }
    const QTimer& repeatTimer() const { return repeatTimer_; }
    // The area position of a widget position (the scroll offset and the border taken off).
    AreaPoint ToArea(QPoint widgetPos) const;
    // The widget position of an area position.
    QPoint ToWidget(AreaPoint areaPos) const;

signals:
    // The right button asked for popup menu `menuId` (107) at `globalPos`.
    void contextMenuRequested(int menuId, QPoint globalPos);
    // A double click where the last click hit no slider: the main window toggles its split.
    void doubleClickForMainWindow();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Skins;
    struct FontEntry {
        explicit FontEntry(const SliderFont& d) : desc(d), font(SliderQFont(d)), metrics(font) {}
        SliderFont desc;
        QFont font;
        QFontMetrics metrics;
    };

    // A slider text shaped once: its glyphs and width, kept until the text or font changes,
    // so a repaint draws ready glyphs instead of laying the text out again.
    struct ShapedText {
        std::u16string text;
        const FontEntry* font = nullptr;
        int width = 0;
        qreal ascent = 0;
        QList<QGlyphRun> runs;
    };
    // The texts of one slider: its value, its name, the right and the left side text.
    enum TextSlot { kValueText, kNameText, kRightText, kLeftText, kTextSlots };

    bool MakeBackBuffer(QSize size);
    QRect ClientRect() const;
    int scrollY() const;
    const FontEntry& FontFor(const SliderFont& font);
    void DrawPoseArea(QPainter& painter);
    void FillBackground(QPainter& painter, QRect viewRect, const Skins& skins) const;
    void DrawSlider(QPainter& painter, int axis, const Skins& skins);
    const ShapedText& Shaped(int axis, TextSlot slot, std::u16string_view text,
                             const FontEntry& font);
    QRect DrawText(QPainter& painter, QPoint topLeft, const ShapedText& text, const FontEntry& font,
                   const SliderDef& def);
    void UpdateScrollRange(int documentBottom);
    void SyncRepeatTimer();

    Program& program_;
    PoseAreaModel model_;
    QImage backBuffer_;
    QSize lastClientSize_;
    QTimer repeatTimer_;
    QScrollBar* scrollBar_ = nullptr;
    // What the last paint covered for each slider (area coordinates), for the next paint to
    // restore the background beneath before drawing the slider again.
    std::array<QRect, AXIS_COUNT> drawnRects_{};
    // The rubber band as the back buffer holds it (XOR-drawn, erased by drawing it again).
    std::optional<QRect> drawnBand_;
    // The fonts of the sliders; a deque, so an entry stays where it is while others join.
    std::deque<FontEntry> fonts_;
    std::array<std::array<ShapedText, kTextSlots>, AXIS_COUNT> texts_{};
    QPoint lastTooltipPos_;
    WheelNotches wheel_;
};

}  // namespace pelvano
