// The pose area: the left pane of the main window, one skinned slider per enabled axis of the
// current pose. It paints into a back buffer and copies it to the screen in one piece. The
// buffer keeps the sliders' pictures: a paint redraws only where a slider's picture changed
// (with the sliders overlapping there), and everything after a change of size, scroll
// position, skins or background; every rule lives in PoseAreaModel.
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
        explicit FontEntry(const SliderFont& d)
            : desc(d),
              font(SliderQFont(d)),
              metrics(font),
              height(metrics.height()),
              ascent(metrics.ascent()) {}
        SliderFont desc;
        QFont font;
        QFontMetrics metrics;
        int height, ascent;  // asked once: every paint places every text by them
    };

    // A slider text shaped once: its glyphs and width, kept until the text or font changes,
    // so a repaint draws ready glyphs instead of laying the text out again.
    struct ShapedText {
        std::u16string text;
        const FontEntry* font = nullptr;
        int width = 0;
        qreal ascent = 0;
        // Where the glyphs' pixels may reach, from the text's top left; an italic or
        // overhanging glyph can leave its box.
        QRect ink;
        // Another number each time the text is shaped anew; 0 for none.
        uint32_t version = 0;
        QList<QGlyphRun> runs;
    };
    // The texts of one slider: its value, its name, the right and the left side text.
    enum TextSlot { kValueText, kNameText, kRightText, kLeftText, kTextSlots };

    // Everything a slider's picture is drawn from. While it stays the same, the back buffer
    // still holds the picture, and the slider is not drawn again.
    struct SliderPicture {
        bool shown = false;
        QRect row, bar, spin, knob;
        QRect live;  // empty: no live knob drawn
        QRect mark;  // empty: no mark
        const FontEntry* font = nullptr;
        std::array<QPoint, kTextSlots> textAt{};
        std::array<uint32_t, kTextSlots> textVersion{};  // 0: the text is not drawn
        ColorRef textColor = 0, textBackColor = 0;
        bool selected = false;
        QRect covered;  // every pixel the picture touches
        friend bool operator==(const SliderPicture&, const SliderPicture&) = default;
    };
    // What the whole picture rests on; when any of it changes, everything is drawn again.
    struct AreaPicture {
        QSize view;
        int scroll = 0;
        uint32_t skins = 0;
        bool background = false;
        friend bool operator==(const AreaPicture&, const AreaPicture&) = default;
    };

    bool MakeBackBuffer(QSize size);
    QRect ClientRect() const;
    int scrollY() const;
    const FontEntry& FontFor(const SliderFont& font);
    void DrawPoseArea(QPainter& painter);
    void FillBackground(QPainter& painter, QRect viewRect, const Skins& skins) const;
    SliderPicture PlanSlider(int axis);
    void PlaceText(SliderPicture& picture, TextSlot slot, QPoint topLeft, const ShapedText& text);
    void DrawSlider(QPainter& painter, int axis, const SliderPicture& picture, const Skins& skins);
    // Draws the background and every slider reaching into `area` (area coordinates), clipped
    // to it: what a paint of everything would leave there.
    void DrawAreaPart(QPainter& painter, QRect area, int offset, const Skins& skins);
    const ShapedText& Shaped(int axis, TextSlot slot, std::u16string_view text,
                             const FontEntry& font);
    void DrawText(QPainter& painter, QPoint topLeft, const ShapedText& text, const FontEntry& font,
                  const SliderPicture& picture);
    void UpdateScrollRange(int documentBottom);
    void SyncRepeatTimer();

    Program& program_;
    PoseAreaModel model_;
    QImage backBuffer_;
    QSize lastClientSize_;
    QTimer repeatTimer_;
    QScrollBar* scrollBar_ = nullptr;
    // What the back buffer shows: each slider's picture (area coordinates) and what they all
    // rest on; not valid until everything has been drawn once into this buffer.
    std::array<SliderPicture, AXIS_COUNT> pictures_{};
    AreaPicture drawnArea_;
    bool picturesValid_ = false;
    // The rubber band as the back buffer holds it (XOR-drawn, erased by drawing it again).
    std::optional<QRect> drawnBand_;
    // The fonts of the sliders; a deque, so an entry stays where it is while others join.
    std::deque<FontEntry> fonts_;
    std::array<std::array<ShapedText, kTextSlots>, AXIS_COUNT> texts_{};
    uint32_t lastTextVersion_ = 0;
    QPoint lastTooltipPos_;
    WheelNotches wheel_;
};

}  // namespace pelvano
