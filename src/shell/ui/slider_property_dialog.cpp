/*
 * Edits slider properties in a dialog, either for one slider or for the selection, with
 * SliderPropertyEditor supplying the values and the rules. Build creates and connects the widgets
 * once; Fill then loads a form from the editor whenever another entry is picked, and ReadForm
 * collects the widgets back into a form for Apply. The member choice_ links these steps: it is the
 * index in the slider combo, where 0 is no single slider and n above 0 is program_.sliders.defs[n
 * - 1]. Values that differ or are unknown travel as empty optionals or indeterminate checks. Font
 * and background have no input widget, so they are held in font_ and background_ between Fill and
 * ReadForm.
 */
#include "shell/ui/slider_property_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <functional>

#include "base/ui/dialog_controls.h"
#include "base/ui/qt_text.h"
#include "editing/ui/pose_area.h"
#include "shell/commands.h"
#include "shell/program.h"
#include "shell/ui/color_chooser.h"
#include "shell/ui/remembered_position.h"
#include "shell/ui/slider_font_chooser.h"

namespace pelvano {

namespace {

constexpr ScreenPoint kFirstPosition{160, 120};
constexpr int kNumberWidth = 72;
constexpr int kTextWidth = 96;

// Indeterminate leaves the switch and ends at the last return, which is also where a value outside
// the enumeration would land. FromQt is the exact inverse, so a state that is filled in and read
// back unchanged stays the same.
Qt::CheckState ToQt(CheckState s) {
    switch (s) {
        case CheckState::Checked:
            return Qt::Checked;
        case CheckState::Unchecked:
            return Qt::Unchecked;
        case CheckState::Indeterminate:
            break;
    }
    return Qt::PartiallyChecked;
}

CheckState FromQt(Qt::CheckState s) {
    switch (s) {
        case Qt::Checked:
            return CheckState::Checked;
        case Qt::Unchecked:
            return CheckState::Unchecked;
        case Qt::PartiallyChecked:
            break;
    }
    return CheckState::Indeterminate;
}

// A check box whose clicks step as the dialog's rules say (two states for one slider,
// three for the selection).
class FlagCheckBox : public QCheckBox {
public:
    // The choice is passed as a function because the boxes are built once while the selected
    // slider changes later; a plain number would freeze the value from construction time.
    FlagCheckBox(const QString& text, std::function<int()> choice, QWidget* parent)
        : QCheckBox(text, parent), choice_(std::move(choice)) {
        setTristate(true);
    }

protected:
    // Qt calls this when the user toggles the box, in place of its own three-state cycle. Fill
    // uses setCheckState directly, so loading a form does not pass through these rules.
    void nextCheckState() override {
        setCheckState(ToQt(SliderPropertyEditor::NextCheckState(FromQt(checkState()), choice_())));
    }

private:
    std::function<int()> choice_;
};

// Removes mnemonic marks from a copy of the text, for names read out by assistive tools: "&Apply"
// becomes "Apply".
QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

// A maxLength of 0 sets no limit and leaves Qt's default in place; the number fields use that and
// rely on the editor to judge their text. The accessible name is given separately because the
// visible label is another widget.
QLineEdit* Edit(const char* name, const QString& accessible, int maxLength, int width,
                QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(accessible);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    edit->setMinimumWidth(width);
    return edit;
}

// The buddy link makes the label's mnemonic move the focus to the field beside it.
QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// The order matters: Build must create the widgets before an entry can be selected, and Fill needs
// both the widgets and the editor. Placing the window comes last, when its contents are complete.
SliderPropertyDialog::SliderPropertyDialog(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), editor_(program), owner_(program.host(), this) {
    setObjectName(QStringLiteral("sliderPropertiesDialog"));
    setWindowTitle(UiText(program_, "dlg.131.title"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Build();
    const int first = editor_.InitialChoice();
    {
        // Build has already connected the combo to Fill, so an unblocked change would load the
        // form twice. Relying on the signal instead would not work either: when the first entry is
        // already current, setting index 0 emits nothing, hence the explicit Fill below.
        const QSignalBlocker block(sliderChoice_);
        sliderChoice_->setCurrentIndex(first);
    }
    Fill(first);
    PlaceDialog(program_, *this, kDlgSliderProperties, kFirstPosition);
}

// Signals are connected only at the end, after the combos have their items. Adding the first item
// to an empty combo makes it current and emits currentIndexChanged, which would otherwise run Fill
// before the other widgets exist.
void SliderPropertyDialog::Build() {
    const auto text = [this](std::string_view key) { return UiText(program_, key); };
    const auto button = [this](std::string_view key, const char* name) {
        QPushButton* b = DialogButton(program_, key, name, this);
        b->setAccessibleName(Plain(b->text()));
        return b;
    };

    // Which sliders.
    sliderChoice_ = new QComboBox(this);
    sliderChoice_->setObjectName(QStringLiteral("sliderChoiceCombo"));
    sliderChoice_->setAccessibleName(text("dlg.131.label.1571"));
    sliderChoice_->setMaxVisibleItems(20);
    partner_ = new QComboBox(this);
    partner_->setObjectName(QStringLiteral("partnerCombo"));
    partner_->setAccessibleName(text("dlg.131.label.1572"));
    partner_->setMaxVisibleItems(20);
    for (const std::u16string& item : editor_.ChoiceItems())
        sliderChoice_->addItem(ToQString(item));
    // The order of the items matters, because Fill and ReadForm exchange the partner as a combo
    // index, not as a name.
    for (const std::u16string& item : editor_.PartnerItems()) partner_->addItem(ToQString(item));

    // Names and looks.
    name_ =
        Edit("sliderNameEdit", text("dlg.131.label.1573"), kSliderNameMax, 2 * kTextWidth, this);
    upperText_ =
        Edit("upperTextEdit", text("dlg.131.label.1622"), kSliderSideTextMax, kTextWidth, this);
    lowerText_ =
        Edit("lowerTextEdit", text("dlg.131.label.1614"), kSliderSideTextMax, kTextWidth, this);
    fontButton_ = button("dlg.131.ctl.1623", "fontButton");
    backgroundButton_ = button("dlg.131.ctl.1624", "backgroundButton");
    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("fontPreview"));
    preview_->setAccessibleName(text("dlg.131.text.preview"));
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setMinimumSize(2 * kTextWidth, 28);
    // The label paints its background only with this set; without it the Window colour chosen in
    // UpdatePreview would not show.
    preview_->setAutoFillBackground(true);
    preview_->setFrameShape(QFrame::StyledPanel);

    // Format.
    formats_ = new QButtonGroup(this);
    auto* formatBox = new QGroupBox(text("dlg.131.group.format"), this);
    formatBox->setObjectName(QStringLiteral("formatGroup"));
    auto* formatGrid = new QGridLayout(formatBox);
    // Pairs each radio with the value it stands for. That value becomes the button's id in the
    // group, so checkedId() gives the format directly.
    const struct {
        const char* key;
        const char* name;
        int format;
    } formatRadios[] = {{"dlg.131.ctl.1608", "formatDecimalRadio", kFormatDecimal},
                        {"dlg.131.ctl.1611", "formatHexRadio", kFormatHex},
                        {"dlg.131.ctl.1609", "formatAngleRadio", kFormatAngle},
                        {"dlg.131.ctl.1610", "formatPercentRadio", kFormatPercent},
                        {"dlg.131.ctl.1613", "formatVoiceRadio", kFormatVoice}};
    int row = 0;
    for (const auto& r : formatRadios) {
        auto* radio = new QRadioButton(text(r.key), formatBox);
        radio->setObjectName(QString::fromLatin1(r.name));
        // Ids must not be negative: checkedId() returns -1 for no checked button, and ReadForm
        // takes that as no format.
        formats_->addButton(radio, r.format);
        // The counter runs over the radios, three to a grid row: index 2 goes to row 0, column 2,
        // and index 4 to row 1, column 1. Rows 2 and 3 hold the units and decimal places, so there
        // is room for one more radio before they collide.
        formatGrid->addWidget(radio, row / 3, row % 3);
        ++row;
    }
    unitsPerDegree_ =
        Edit("unitsPerDegreeEdit", text("dlg.131.label.1707"), 0, kNumberWidth, formatBox);
    unitsLabel_ = Label(text("dlg.131.label.1707"), unitsPerDegree_, formatBox);
    decimalPlaces_ = new QSpinBox(formatBox);
    decimalPlaces_->setObjectName(QStringLiteral("decimalPlacesSpin"));
    decimalPlaces_->setAccessibleName(text("dlg.131.label.1612"));
    // The spin box clamps to this range, so a form value above the maximum would be shown, and
    // read back, as the maximum.
    decimalPlaces_->setRange(0, kDecimalPlacesMax);
    placesLabel_ = Label(text("dlg.131.label.1612"), decimalPlaces_, formatBox);
    formatGrid->addWidget(unitsLabel_, 2, 0, 1, 2);
    formatGrid->addWidget(unitsPerDegree_, 2, 2);
    formatGrid->addWidget(placesLabel_, 3, 0, 1, 2);
    formatGrid->addWidget(decimalPlaces_, 3, 2, Qt::AlignLeft);

    // Range and step.
    lowerLimit_ = Edit("lowerLimitEdit", text("dlg.131.text.lower_limit"), 0, kNumberWidth, this);
    upperLimit_ = Edit("upperLimitEdit", text("dlg.131.text.upper_limit"), 0, kNumberWidth, this);
    step_ = Edit("stepEdit", text("dlg.131.label.1698"), 0, kNumberWidth, this);

    // Attribute and partner.
    attributes_ = new QButtonGroup(this);
    auto* attributeBox = new QGroupBox(text("dlg.131.group.attribute"), this);
    attributeBox->setObjectName(QStringLiteral("attributeGroup"));
    auto* attributeGrid = new QGridLayout(attributeBox);
    const struct {
        const char* key;
        const char* name;
        int attribute;
    } attributeRadios[] = {{"dlg.131.ctl.1295", "attributeNoneRadio", kAttrNone},
                           {"dlg.131.ctl.1296", "attributeCentreRadio", kAttrCentre},
                           {"dlg.131.ctl.1297", "attributeRightRadio", kAttrRight},
                           {"dlg.131.ctl.1298", "attributeLeftRadio", kAttrLeft}};
    // The radios are also kept by position in attributeRadios_ for the tab order below, while the
    // group finds them by attribute value.
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(text(attributeRadios[i].key), attributeBox);
        radio->setObjectName(QString::fromLatin1(attributeRadios[i].name));
        attributes_->addButton(radio, attributeRadios[i].attribute);
        attributeRadios_[i] = radio;
        attributeGrid->addWidget(radio, 0, i);
    }
    // The combo was created with the dialog as parent, before this box existed. Moving it here
    // makes it a child of the box whose layout manages it.
    partner_->setParent(attributeBox);
    partnerLabel_ = Label(text("dlg.131.label.1572"), partner_, attributeBox);
    attributeGrid->addWidget(partnerLabel_, 1, 0, 1, 2);
    attributeGrid->addWidget(partner_, 1, 2, 1, 2);

    // Position.
    auto* positionBox = new QGroupBox(text("dlg.131.group.position"), this);
    positionBox->setObjectName(QStringLiteral("positionGroup"));
    // The visible label carries only its own short text, so the accessible name adds the group
    // title to tell the field apart.
    x_ = Edit("positionXEdit", text("dlg.131.group.position") + QStringLiteral(" X"), 0,
              kNumberWidth, positionBox);
    y_ = Edit("positionYEdit", text("dlg.131.group.position") + QStringLiteral(" Y"), 0,
              kNumberWidth, positionBox);
    auto* positionRow = new QHBoxLayout(positionBox);
    positionRow->addWidget(Label(text("dlg.131.label.1615"), x_, positionBox));
    positionRow->addWidget(x_);
    positionRow->addSpacing(12);
    positionRow->addWidget(Label(text("dlg.131.label.1616"), y_, positionBox));
    positionRow->addWidget(y_);
    positionRow->addStretch(1);

    // Flags.
    const auto check = [this, &text](std::string_view key, const char* name) {
        auto* box = new FlagCheckBox(
            text(key), [this] { return choice_; }, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setAccessibleName(Plain(box->text()));
        return box;
    };
    enabled_ = check("dlg.131.ctl.1162", "enabledCheck");
    displayInverted_ = check("dlg.131.ctl.1583", "displayInvertedCheck");
    signInverted_ = check("dlg.131.ctl.1665", "signInvertedCheck");
    relative_ = check("dlg.131.ctl.1168", "relativeCheck");
    showName_ = check("dlg.131.ctl.1635", "showNameCheck");

    QPushButton* apply = button("dlg.131.ctl.1", "applyButton");
    // Enter in a text field presses this button and so applies the form.
    apply->setDefault(true);
    QPushButton* close = button("dlg.131.ctl.2", "closeButton");

    // Layout: the slider list on top, names and looks left, numbers right.
    auto* top = new QHBoxLayout;
    top->addWidget(Label(text("dlg.131.label.1571"), sliderChoice_, this));
    top->addWidget(sliderChoice_, 1);

    auto* sideBox = new QGroupBox(text("dlg.131.group.side_text"), this);
    sideBox->setObjectName(QStringLiteral("sideTextGroup"));
    // Both fields were made as children of the dialog and move into the group box here, along with
    // their labels.
    upperText_->setParent(sideBox);
    lowerText_->setParent(sideBox);
    auto* sideGrid = new QGridLayout(sideBox);
    sideGrid->addWidget(Label(text("dlg.131.label.1622"), upperText_, sideBox), 0, 0);
    sideGrid->addWidget(upperText_, 0, 1);
    sideGrid->addWidget(Label(text("dlg.131.label.1614"), lowerText_, sideBox), 1, 0);
    sideGrid->addWidget(lowerText_, 1, 1);
    sideGrid->setColumnStretch(1, 1);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(Label(text("dlg.131.label.1573"), name_, this));
    nameRow->addWidget(name_, 1);
    auto* looksRow = new QHBoxLayout;
    looksRow->addWidget(fontButton_);
    looksRow->addWidget(backgroundButton_);
    auto* checks = new QVBoxLayout;
    for (QCheckBox* box : {enabled_, displayInverted_, signInverted_, relative_, showName_}) {
        checks->addWidget(box);
    }
    auto* left = new QVBoxLayout;
    left->addLayout(nameRow);
    left->addWidget(sideBox);
    left->addLayout(looksRow);
    left->addWidget(preview_);
    left->addWidget(positionBox);
    left->addLayout(checks);
    left->addStretch(1);

    auto* numbers = new QGridLayout;
    numbers->addWidget(Label(text("dlg.131.label.1575"), lowerLimit_, this), 0, 0, 1, 4);
    numbers->addWidget(lowerLimit_, 1, 0);
    numbers->addWidget(new QLabel(text("dlg.131.text.range_to"), this), 1, 1);
    numbers->addWidget(upperLimit_, 1, 2);
    numbers->addWidget(Label(text("dlg.131.label.1698"), step_, this), 2, 0, 1, 2);
    numbers->addWidget(step_, 2, 2);
    // Column 3 holds no field of its own and takes up the spare width, so the number fields stay
    // together at the left.
    numbers->setColumnStretch(3, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(formatBox);
    right->addLayout(numbers);
    right->addWidget(attributeBox);
    right->addStretch(1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addSpacing(8);
    columns->addLayout(right);
    auto* buttons = new QDialogButtonBox(this);
    // Neither role closes the dialog here, as the box's signals are not connected. Apply can be
    // pressed repeatedly, and Close goes through its own connection below.
    buttons->addButton(apply, QDialogButtonBox::ApplyRole);
    buttons->addButton(close, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(columns);
    layout->addWidget(buttons);
    // The window keeps its layout's size hint and cannot be resized by hand, so remembering a
    // position is enough.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab order: down the left column, then down the right one, then the buttons.
    QWidget* order[] = {sliderChoice_,
                        name_,
                        upperText_,
                        lowerText_,
                        fontButton_,
                        backgroundButton_,
                        x_,
                        y_,
                        enabled_,
                        displayInverted_,
                        signInverted_,
                        relative_,
                        showName_,
                        formats_->button(kFormatDecimal),
                        formats_->button(kFormatHex),
                        formats_->button(kFormatAngle),
                        formats_->button(kFormatPercent),
                        formats_->button(kFormatVoice),
                        unitsPerDegree_,
                        decimalPlaces_,
                        lowerLimit_,
                        upperLimit_,
                        step_,
                        attributeRadios_[0],
                        attributeRadios_[1],
                        attributeRadios_[2],
                        attributeRadios_[3],
                        partner_,
                        apply,
                        close};
    // Links neighbours pairwise, so the loop starts at 1: the 30 entries give 29 calls. A new
    // control has to be entered in the array to get a defined place in the chain.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // Picking another entry reloads every field from the editor, so edits that were not applied
    // are replaced.
    connect(sliderChoice_, &QComboBox::currentIndexChanged, this,
            [this](int index) { Fill(index); });
    // A click that moves the check from one radio to another toggles both, so UpdateEnables runs
    // twice. It recomputes everything from the group's current state, and the last run decides.
    connect(formats_, &QButtonGroup::idToggled, this, [this] { UpdateEnables(); });
    connect(attributes_, &QButtonGroup::idToggled, this, [this] { UpdateEnables(); });
    connect(fontButton_, &QPushButton::clicked, this, &SliderPropertyDialog::ChooseFont);
    connect(backgroundButton_, &QPushButton::clicked, this,
            &SliderPropertyDialog::ChooseBackground);
    connect(name_, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
    connect(apply, &QPushButton::clicked, this, &SliderPropertyDialog::Apply);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Loads the form of one combo entry into the widgets. choice_ is set first because UpdateEnables
// reads it at the end, as do the check boxes when they are next clicked. A combo without a current
// entry reports -1, which becomes 0.
void SliderPropertyDialog::Fill(int choice) {
    choice_ = std::max(0, choice);
    const SliderPropertyForm form = editor_.FormFor(choice_);
    // Keeps the groups from reporting the intermediate states while radios are cleared and set;
    // the enabled states are computed once at the end instead. The blockers release the groups
    // when Fill returns.
    const QSignalBlocker blockFormats(formats_), blockAttributes(attributes_);
    name_->setText(ToQString(form.name));
    upperText_->setText(ToQString(form.upperText));
    lowerText_->setText(ToQString(form.lowerText));
    lowerLimit_->setText(ToQString(form.lowerLimit));
    upperLimit_->setText(ToQString(form.upperLimit));
    step_->setText(ToQString(form.step));
    unitsPerDegree_->setText(ToQString(form.unitsPerDegree));
    x_->setText(ToQString(form.x));
    y_->setText(ToQString(form.y));
    decimalPlaces_->setValue(form.decimalPlaces);
    // No radio at all is a state of its own: the groups let go of their last one first.
    for (QButtonGroup* group : {formats_, attributes_}) {
        // An exclusive group ignores a request to uncheck its checked button, so exclusivity is
        // off while the radios are cleared and back on before one is set.
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons()) b->setChecked(false);
        group->setExclusive(true);
    }
    // The value must be one of the ids registered in Build: button() returns null for an unknown
    // id, and the result is used unchecked. The same goes for the attribute below.
    if (form.format) formats_->button(*form.format)->setChecked(true);
    if (form.attribute) attributes_->button(*form.attribute)->setChecked(true);
    // Index -1 shows the combo with nothing selected, and ReadForm turns it back into an empty
    // partner.
    partner_->setCurrentIndex(form.partner ? *form.partner : -1);
    enabled_->setCheckState(ToQt(form.enabled));
    displayInverted_->setCheckState(ToQt(form.displayInverted));
    signInverted_->setCheckState(ToQt(form.signInverted));
    relative_->setCheckState(ToQt(form.relative));
    showName_->setCheckState(ToQt(form.showName));
    // No widget holds these two. They stay here until ReadForm passes them on, and an empty value
    // remains empty unless the user picks a font or colour.
    font_ = form.font;
    background_ = form.background;
    UpdateEnables();
    // Needed although setting the name may already have refreshed the preview: that refresh ran
    // before font_ and background_ were replaced and so used the previous entry's looks.
    UpdatePreview();
}

// The counterpart of Fill. Number fields are passed on as typed text, without parsing, so a bad
// entry is reported by the editor's Apply. Optional members are set only when the widget has a
// choice: checked id 2 is stored as 2, while -1 leaves the member empty.
SliderPropertyForm SliderPropertyDialog::ReadForm() const {
    SliderPropertyForm form;
    form.name = FromQString(name_->text());
    form.upperText = FromQString(upperText_->text());
    form.lowerText = FromQString(lowerText_->text());
    form.lowerLimit = FromQString(lowerLimit_->text());
    form.upperLimit = FromQString(upperLimit_->text());
    form.step = FromQString(step_->text());
    form.unitsPerDegree = FromQString(unitsPerDegree_->text());
    form.x = FromQString(x_->text());
    form.y = FromQString(y_->text());
    if (formats_->checkedId() >= 0) form.format = formats_->checkedId();
    form.decimalPlaces = decimalPlaces_->value();
    if (attributes_->checkedId() >= 0) form.attribute = attributes_->checkedId();
    if (partner_->currentIndex() >= 0) form.partner = partner_->currentIndex();
    form.enabled = FromQt(enabled_->checkState());
    form.displayInverted = FromQt(displayInverted_->checkState());
    form.signInverted = FromQt(signInverted_->checkState());
    form.relative = FromQt(relative_->checkState());
    form.showName = FromQt(showName_->checkState());
    form.font = font_;
    form.background = background_;
    return form;
}

// Passes the editor a form with only the format and attribute filled in, so EnablesFor sees
// defaults for everything else. A rule that depends on another field would need that field copied
// here too. Labels are switched together with their fields.
void SliderPropertyDialog::UpdateEnables() {
    SliderPropertyForm shown;
    if (formats_->checkedId() >= 0) shown.format = formats_->checkedId();
    if (attributes_->checkedId() >= 0) shown.attribute = attributes_->checkedId();
    const SliderControlEnables e = SliderPropertyEditor::EnablesFor(choice_, shown);
    placesLabel_->setEnabled(e.decimalPlaces);
    decimalPlaces_->setEnabled(e.decimalPlaces);
    unitsLabel_->setEnabled(e.unitsPerDegree);
    unitsPerDegree_->setEnabled(e.unitsPerDegree);
    // The attribute radios are enabled or disabled as a whole; which one is checked does not
    // change.
    for (QAbstractButton* b : attributes_->buttons()) b->setEnabled(e.attribute);
    partnerLabel_->setEnabled(e.partner);
    partner_->setEnabled(e.partner);
}

void SliderPropertyDialog::UpdatePreview() {
    QString sample = name_->text();
    // An empty name would leave nothing to judge the font by, so a stock text stands in.
    if (sample.isEmpty()) sample = UiText(program_, "dlg.131.text.preview");
    preview_->setText(sample);
    // Starts from the dialog's palette instead of the label's own, so colours set for an earlier
    // entry do not linger when the present one has no font or background.
    QPalette palette = this->palette();
    if (font_) {
        preview_->setFont(SliderQFont(font_->font));
        palette.setColor(QPalette::WindowText, ToQColor(font_->color));
    } else {
        // Goes back to the dialog's font explicitly, because the label would otherwise keep the
        // last font set on it.
        preview_->setFont(font());
    }
    if (background_) palette.setColor(QPalette::Window, ToQColor(*background_));
    preview_->setPalette(palette);
}

// The chooser starts from the font held in the form if there is one, else from the stored font of
// the single slider, else from a default ChosenFont.
void SliderPropertyDialog::ChooseFont() {
    ChosenFont start;
    if (font_) {
        start = *font_;
    } else if (choice_ > 0) {
        // Entry 0 is not a single slider, so definitions are shifted by one: choice 3 reads
        // defs[2]. The check above keeps choice 0 from becoming index -1.
        start = {program_.sliders.defs[choice_ - 1].font,
                 program_.sliders.defs[choice_ - 1].textColor};
    }
    // Cancelling leaves font_ as it was, so a form without a font stays without one. The starting
    // font is only a suggestion and is not stored.
    if (std::optional<ChosenFont> chosen = ChooseSliderFont(program_, this, start, background_)) {
        font_ = *chosen;
        UpdatePreview();
    }
}

// background_ may be empty when handed over as the starting colour. As with the font, a choice
// changes only the form and the preview until Apply passes it to the editor.
void SliderPropertyDialog::ChooseBackground() {
    if (std::optional<ColorRef> chosen = ChooseColor(program_, this, background_)) {
        background_ = *chosen;
        UpdatePreview();
    }
}

// Maps the field named by a failed Apply to its line edit. UnitsPerDegree leaves the switch and
// uses the last return, so the result is a valid field for each listed value.
QLineEdit* SliderPropertyDialog::FieldOf(SliderField field) const {
    switch (field) {
        case SliderField::LowerLimit:
            return lowerLimit_;
        case SliderField::UpperLimit:
            return upperLimit_;
        case SliderField::Step:
            return step_;
        case SliderField::UnitsPerDegree:
            break;
    }
    return unitsPerDegree_;
}

// Hands the whole form to the editor and reacts to its status. Declined and Invalid return without
// touching the lists, and in no case is the form reloaded, so the typed text stays in place.
void SliderPropertyDialog::Apply() {
    const SliderPropertyEditor::ApplyResult result = editor_.Apply(choice_, ReadForm());
    switch (result.status) {
        case SliderPropertyEditor::ApplyStatus::Declined:
            return;
        case SliderPropertyEditor::ApplyStatus::Invalid:
            // The editor may report a failure without naming a field, and then the focus stays
            // where it is. Otherwise the text is selected, so typing replaces it at once.
            if (result.invalidField) {
                QLineEdit* field = FieldOf(*result.invalidField);
                field->setFocus(Qt::OtherFocusReason);
                field->selectAll();
            }
            return;
        case SliderPropertyEditor::ApplyStatus::Applied:
        case SliderPropertyEditor::ApplyStatus::WriteFailed:
            // Both outcomes refresh the lists, so a failed write is treated the same as a success
            // here.
            RefillLists();
            return;
    }
}

// Rewrites the item texts in place instead of clearing the combos. Clearing would lose the current
// index and with it the slider being edited. This expects as many entries as Build added:
// setItemText ignores an index that has no item, so extra names would not appear.
void SliderPropertyDialog::RefillLists() {
    const QSignalBlocker blockChoice(sliderChoice_), blockPartner(partner_);
    const std::vector<std::u16string> choices = editor_.ChoiceItems();
    for (int i = 0; i < static_cast<int>(choices.size()); ++i) {
        sliderChoice_->setItemText(i, ToQString(choices[i]));
    }
    const std::vector<std::u16string> partners = editor_.PartnerItems();
    for (int i = 0; i < static_cast<int>(partners.size()); ++i) {
        partner_->setItemText(i, ToQString(partners[i]));
    }
}

// Stores the position before the base class hides the window. accept, reject and the window's
// close button all lead here.
void SliderPropertyDialog::done(int result) {
    RememberDialogPosition(program_, *this, kDlgSliderProperties);
    QDialog::done(result);
}

// The dialog lives on the stack and is destroyed after exec returns. Its result code is not used,
// since changes reach the program through Apply while the dialog is open.
int RunSliderPropertyDialog(Program& program, QWidget* owner) {
    SliderPropertyDialog dialog(program, owner);
    dialog.exec();
    return 0;
}

}  // namespace pelvano
