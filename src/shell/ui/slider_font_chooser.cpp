/*
 * Runs a font and text colour chooser and converts between Qt's point-sized fonts and the slider
 * file's pixel heights. Qt's own font dialog is embedded as a plain widget, with a colour button
 * and an OK/Cancel row below it. The starting font is turned into points on the way in, and
 * SliderFontOf turns the choice back into pixels on the way out. Fields Qt's dialog does not offer
 * pass through from the starting font. The colour lives in the chooser itself and is painted on
 * both the button and the sample line.
 */
#include "shell/ui/slider_font_chooser.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "base/text.h"
#include "base/ui/dialog_controls.h"
#include "base/ui/qt_text.h"
#include "editing/ui/pose_area.h"
#include "shell/program.h"
#include "shell/ui/color_chooser.h"

namespace pelvano {

namespace {

// The slider file's sizes are pixels at the 96 dots per inch its fonts were made for.
constexpr double kPointsPerPixel = 72.0 / 96.0;
constexpr size_t kFaceNameMax = 31;
// Pitch-and-family values for what the font found is.
constexpr uint8_t kFixedModern = 0x31;
constexpr uint8_t kVariableSwiss = 0x22;

// name() yields the #rrggbb form that style sheets accept, so pure red becomes "background-color:
// #ff0000".
QString ColorStyle(ColorRef color) {
    return QStringLiteral("background-color: %1; border: 1px solid palette(mid);")
        .arg(ToQColor(color).name());
}

class SliderFontChooser : public QDialog {
public:
    SliderFontChooser(Program& program, QWidget* owner, const ChosenFont& start,
                      std::optional<ColorRef> background)
        : QDialog(owner),
          program_(program),
          base_(start.font),
          color_(start.color),
          background_(background) {
        setObjectName(QStringLiteral("sliderFontChooser"));
        setWindowTitle(UiText(program_, "dlg.131.ctl.1623").remove(QLatin1Char('&')));
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);

        fonts_ = new QFontDialog(this);
        fonts_->setObjectName(QStringLiteral("fontChooser"));
        // A native font dialog would open as a separate window with its own buttons; Qt's widget
        // version can sit inside this layout.
        fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
        // Drops the dialog window flag, so the font dialog is laid out as a child instead of
        // floating as a window.
        fonts_->setWindowFlags(Qt::Widget);
        QFont font = SliderQFont(start.font);
        // Qt's font dialog works in points. 16 pixels become 16 * 0.75 = 12 points, and
        // SliderFontOf later gets 12 / 0.75 = 16 back.
        if (font.pixelSize() > 0) font.setPointSizeF(font.pixelSize() * kPointsPerPixel);
        fonts_->setCurrentFont(font);
        // The dialog's sample line (the centred one) shows the text colour as well.
        for (QLineEdit* edit : fonts_->findChildren<QLineEdit*>()) {
            // If no centred line edit is found, sample_ stays null and ShowColor paints the button
            // only.
            if (edit->alignment() & Qt::AlignHCenter) sample_ = edit;
        }

        auto* colorLabel = new QLabel(UiText(program_, "dlg.131.label.font_color"), this);
        colorButton_ = new QPushButton(this);
        colorButton_->setObjectName(QStringLiteral("fontColorButton"));
        colorButton_->setAccessibleName(colorLabel->text().remove(QLatin1Char('&')));
        colorButton_->setFixedSize(48, 22);
        // Without this the button would become the default while focused, and Enter would open the
        // colour chooser instead of pressing OK.
        colorButton_->setAutoDefault(false);
        colorLabel->setBuddy(colorButton_);
        // Needs colorButton_ to exist and the search for sample_ to be done.
        ShowColor();
        connect(colorButton_, &QPushButton::clicked, this, [this] {
            // An empty result leaves the current colour unchanged.
            if (std::optional<ColorRef> c = ChooseColor(program_, this, color_)) {
                color_ = *c;
                ShowColor();
            }
        });

        auto* buttons = new QDialogButtonBox(this);
        QPushButton* ok =
            buttons->addButton(UiText(program_, "msgbox.ok"), QDialogButtonBox::AcceptRole);
        ok->setObjectName(QStringLiteral("okButton"));
        ok->setDefault(true);
        QPushButton* cancel =
            buttons->addButton(UiText(program_, "msgbox.cancel"), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        auto* colorRow = new QHBoxLayout;
        colorRow->addWidget(colorLabel);
        colorRow->addWidget(colorButton_);
        colorRow->addStretch(1);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(fonts_);
        layout->addLayout(colorRow);
        layout->addWidget(buttons);
    }

    // Reads the font dialog at the moment of the call, so it is meant for after exec has returned
    // Accepted.
    ChosenFont chosen() const { return {SliderFontOf(fonts_->currentFont(), base_), color_}; }

private:
    void ShowColor() {
        colorButton_->setStyleSheet(ColorStyle(color_));
        if (sample_) {
            // Changes a copy of the sample's palette, so its other colours survive. Without a
            // background the normal field colour remains.
            QPalette palette = sample_->palette();
            palette.setColor(QPalette::Text, ToQColor(color_));
            if (background_) palette.setColor(QPalette::Base, ToQColor(*background_));
            sample_->setPalette(palette);
        }
    }

    Program& program_;
    // The starting font, kept to supply the fields SliderFontOf does not set.
    SliderFont base_;
    ColorRef color_;
    std::optional<ColorRef> background_;
    QFontDialog* fonts_ = nullptr;
    QPushButton* colorButton_ = nullptr;
    // Owned by fonts_; null when no sample line was found.
    QLineEdit* sample_ = nullptr;
};

}  // namespace

SliderFont SliderFontOf(const QFont& font, const SliderFont& base) {
    SliderFont out = base;
    // pixelSize() is -1 for a font sized in points, and then the point size is converted: 9 points
    // give 9 / 0.75 = 12 pixels.
    double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() / kPointsPerPixel;
    // Rounds to whole pixels and never stores zero: 10 points are 13.33 pixels and give -13, while
    // 0.4 pixels would round to 0 and give -1.
    out.height = -std::max(1, static_cast<int>(std::lround(pixels)));
    out.weight = static_cast<int32_t>(font.weight());
    out.italic = font.italic() ? 1 : 0;
    out.underline = font.underline() ? 1 : 0;
    out.strikeOut = font.strikeOut() ? 1 : 0;
    // QFontInfo describes the font the system really matched, which can differ from the family
    // requested; the face name below is the requested one.
    out.pitchAndFamily = QFontInfo(font).fixedPitch() ? kFixedModern : kVariableSwiss;
    out.faceName = CutText(FromQString(font.family()), kFaceNameMax);
    return out;
}

std::optional<ChosenFont> ChooseSliderFont(Program& program, QWidget* owner,
                                           const ChosenFont& start,
                                           std::optional<ColorRef> background) {
    SliderFontChooser chooser(program, owner, start, background);
    if (chooser.exec() != QDialog::Accepted) return std::nullopt;
    return chooser.chosen();
}

}  // namespace pelvano
