/*
 * Shows the display settings on three tabs and hands the user's choices to editor_, which holds
 * the settings logic. The constructor takes one form from the editor and each page builder fills
 * its widgets from it; Form() reads the same widgets back when Apply is pressed. Skins take
 * another path: ChangeSkin goes to the editor at once, and ShowKind then refreshes the path,
 * description, preview and size. Tab and position live in the caller's DisplaySettingsPlace, read
 * at construction and written back by the destructor.
 */
#include "shell/ui/display_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/message_ids.h"
#include "base/ui/dialog_controls.h"
#include "base/ui/qt_text.h"
#include "shell/program.h"
#include "shell/ui/toolbar_icons.h"

namespace pelvano {

namespace {

// The policy combo box lists Replace, Keep, Ask.
constexpr MessageId kMsgPolicyEntries[] = {kMsgPolicyReplace, kMsgPolicyKeep, kMsgPolicyAsk};
// Side of the picture area inside the preview's frame, in pixels.
constexpr int kPreviewSide = 200;
constexpr int kPathLabelWidth = 420;

QString Message(Program& program, MessageId id) { return ToQString(program.ResString(id)); }

// Message texts break lines with CR LF; a label wants LF.
QString LabelText(std::u16string_view text) {
    return ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A path may break after each folder when it is too wide for its label.
QString BreakablePath(const QString& path) {
    // A zero-width space after each separator gives the label a place to wrap without showing
    // anything. The result is for display only: it no longer equals the path.
    QString out = path;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\u200B"));
    out.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    return out;
}

// The picture over the dialog's own pixels (no copy); the bitmaps are opaque.
QImage PreviewImage(const SkinImage* skin) {
    // A missing or empty skin gives a null image, which paintEvent tests for before it fits and
    // draws.
    if (!skin || skin->width <= 0 || skin->height <= 0) return {};
    // The image only points at the skin's pixels, so it must not outlive them; paintEvent makes a
    // new one for each paint. Rows follow each other without padding, 4 bytes to a pixel.
    return QImage(reinterpret_cast<const uchar*>(skin->pixels.data()), skin->width, skin->height,
                  static_cast<qsizetype>(skin->width) * 4, QImage::Format_RGB32);
}

// Sets the fixed object name, which code can find the widget by, and the accessible name, which is
// the text a screen reader speaks. Returns the widget with its own type, so creation and naming
// fit in one expression.
template <typename T>
T* Named(T* widget, const char* name, const QString& accessibleName) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(accessibleName);
    return widget;
}

}  // namespace

// The preview frame: the kind's picture fitted in, smoothly stretched where it is scaled.
class SkinPreview : public QFrame {
public:
    explicit SkinPreview(QWidget* parent) : QFrame(parent) {
        setFrameStyle(QFrame::Sunken | QFrame::StyledPanel);
        // The frame is added on both sides so that the contents stay 200 x 200: with a frame 1
        // pixel wide the widget is 202 x 202.
        setFixedSize(kPreviewSide + 2 * frameWidth(), kPreviewSide + 2 * frameWidth());
    }
    // Keeps the pointer, not a copy, so the image must stay valid until the next call replaces it.
    // Null is allowed and leaves the preview blank.
    void SetImage(const SkinImage* image) {
        image_ = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        const QRect area = contentsRect();
        QPainter painter(this);
        // The base colour fills the whole area first, since a fitted picture need not cover it and
        // there may be no picture at all.
        painter.fillRect(area, palette().base());
        const QImage picture = PreviewImage(image_);
        if (picture.isNull()) return;
        // FitPreview works from 0, 0, so the offset of the contents inside the frame is added when
        // drawing.
        const PreviewRect r =
            FitPreview(picture.width(), picture.height(), area.width(), area.height());
        painter.setClipRect(area);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(area.x() + r.x, area.y() + r.y, r.width, r.height), picture);
    }

private:
    const SkinImage* image_ = nullptr;
};

DisplaySettingsDialog::DisplaySettingsDialog(Program& program, DisplaySettingsPlace& place,
                                             QWidget* parent)
    : QDialog(parent),
      program_(program),
      place_(place),
      owner_(program.host(), this),
      editor_(program) {
    setObjectName(QStringLiteral("displaySettingsDialog"));
    setWindowTitle(UiText(program_, "dlg.132.title"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Taken once, so the three pages start from the same state of the settings.
    const DisplaySettingsForm form = editor_.InitialForm();
    tabs_ = Named(new QTabWidget(this), "displaySettingsTabs", windowTitle());
    tabs_->addTab(BuildToolbarPage(form), Message(program_, kMsgToolbarTab));
    tabs_->addTab(BuildSkinPage(form), Message(program_, kMsgSkinTab));
    tabs_->addTab(BuildOthersPage(form), Message(program_, kMsgOthersTab));
    // A remembered tab outside the range is pulled to the nearest one: with three tabs, 7 becomes
    // 2 and -1 becomes 0.
    tabs_->setCurrentIndex(std::clamp(place_.tab, 0, tabs_->count() - 1));

    QPushButton* apply = DialogButton(program_, "dlg.132.ctl.1", "applyButton", this);
    apply->setAccessibleName(apply->text());
    // As the default button, Apply also answers the Enter key.
    apply->setDefault(true);
    QPushButton* close = DialogButton(program_, "dlg.132.ctl.2", "closeButton", this);
    close->setAccessibleName(close->text());
    auto* buttons = new QDialogButtonBox(this);
    // Neither button gets the accept role, so applying leaves the dialog open and the user can go
    // on changing settings; only closing ends it.
    buttons->addButton(apply, QDialogButtonBox::ApplyRole);
    buttons->addButton(close, QDialogButtonBox::RejectRole);
    connect(apply, &QPushButton::clicked, this, &DisplaySettingsDialog::Apply);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);

    // The combo box already stood at its first entry before its signal was connected, so the skin
    // page is still empty here and has to be filled by hand.
    ShowKind(0);
    move(place_.position);
}

// Saving here covers each way of closing the dialog. The child widgets are deleted only after this
// body, by the base class, so tabs_ can still be read; the place must outlive the dialog.
DisplaySettingsDialog::~DisplaySettingsDialog() {
    place_.position = pos();
    place_.tab = tabs_->currentIndex();
}

QWidget* DisplaySettingsDialog::BuildToolbarPage(const DisplaySettingsForm& form) {
    // Made without a parent: addTab in the constructor takes the page over. The other two pages do
    // the same.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("toolbarPage"));
    toolbarList_ = Named(new QTableWidget(kToolbarListItems, 1, page), "toolbarButtonList",
                         Message(program_, kMsgToolbarTab));
    toolbarList_->horizontalHeader()->hide();
    toolbarList_->verticalHeader()->hide();
    toolbarList_->horizontalHeader()->setStretchLastSection(true);
    toolbarList_->setShowGrid(true);
    toolbarList_->setWordWrap(false);
    toolbarList_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One fixed height for all rows: the taller of text and image plus 6 pixels, so a font 20
    // pixels high with a lower image gives rows of 26.
    toolbarList_->verticalHeader()->setDefaultSectionSize(
        std::max(toolbarList_->fontMetrics().height(), kToolbarImageHeight) + 6);
    toolbarList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    toolbarList_->setSelectionMode(QAbstractItemView::SingleSelection);
    toolbarList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    toolbarList_->setIconSize(QSize(kToolbarImageWidth, kToolbarImageHeight));
    // Items beyond the toolbar images get this transparent icon, which keeps their texts in line
    // with the rest.
    QPixmap blank(kToolbarImageWidth, kToolbarImageHeight);
    blank.fill(Qt::transparent);
    for (int i = 0; i < kToolbarListItems; ++i) {
        auto* item = new QTableWidgetItem(ToQString(editor_.ToolbarItemText(i)));
        item->setIcon(i < kToolbarImageCount ? ToolbarIcon(i) : QIcon(blank));
        // Without the editable flag the text stays fixed, while the check box can still be
        // switched.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(form.toolbarItems[static_cast<size_t>(i)] ? Qt::Checked
                                                                      : Qt::Unchecked);
        toolbarList_->setItem(i, 0, item);
    }
    toolbarList_->setCurrentCell(0, 0);
    toolbarList_->setMinimumSize(320, 260);

    showToolbar_ = Named(new QCheckBox(UiText(program_, "dlg.138.ctl.show_toolbar"), page),
                         "showToolbarCheck", UiText(program_, "dlg.138.ctl.show_toolbar"));
    showToolbar_->setChecked(form.showToolbar);
    statusWindow_ = Named(new QCheckBox(UiText(program_, "dlg.138.ctl.status_window"), page),
                          "statusWindowCheck", UiText(program_, "dlg.138.ctl.status_window"));
    statusWindow_->setChecked(form.statusWindowOnConnect);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(toolbarList_, 1);
    layout->addWidget(showToolbar_);
    layout->addWidget(statusWindow_);
    return page;
}

QWidget* DisplaySettingsDialog::BuildSkinPage(const DisplaySettingsForm& form) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("skinPage"));
    const QString poseText = UiText(program_, "dlg.136.ctl.pose_background");
    const QString motionText = UiText(program_, "dlg.136.ctl.motion_background");
    poseBackground_ = Named(new QCheckBox(poseText, page), "poseBackgroundCheck", poseText);
    poseBackground_->setChecked(form.poseBackground);
    motionBackground_ = Named(new QCheckBox(motionText, page), "motionBackgroundCheck", motionText);
    motionBackground_->setChecked(form.motionBackground);

    const QString kindText = UiText(program_, "dlg.136.label.kind");
    kind_ = Named(new QComboBox(page), "skinKindCombo", kindText);
    for (int k = 0; k < kSkinCount; ++k) kind_->addItem(ToQString(editor_.KindName(k)));
    auto* kindLabel = new QLabel(kindText, page);
    // The buddy lets a shortcut key in the label's text move the focus to the combo box.
    kindLabel->setBuddy(kind_);

    path_ = Named(new QLabel(page), "skinPathLabel", QString());
    // Wrapping works together with BreakablePath: at a fixed width, a long path without break
    // points could not be shown whole.
    path_->setWordWrap(true);
    path_->setFixedWidth(kPathLabelWidth);
    path_->setFrameStyle(QFrame::Sunken | QFrame::StyledPanel);
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    description_ = Named(new QLabel(page), "skinDescriptionLabel", QString());
    description_->setWordWrap(true);
    description_->setFixedWidth(kPathLabelWidth);
    description_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Room for four lines is reserved, so changing to a kind with a shorter description does not
    // make the page jump.
    description_->setMinimumHeight(description_->fontMetrics().lineSpacing() * 4);
    preview_ = new SkinPreview(page);
    preview_->setObjectName(QStringLiteral("skinPreview"));
    preview_->setAccessibleName(UiText(program_, "dlg.136.ctl.preview"));
    QPushButton* change = DialogButton(program_, "dlg.136.ctl.change", "changeSkinButton", page);
    change->setAccessibleName(change->text());

    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(kindLabel);
    kindRow->addWidget(kind_, 1);
    kindRow->addWidget(change);
    auto* text = new QVBoxLayout;
    text->addLayout(kindRow);
    text->addWidget(path_);
    text->addWidget(description_);
    text->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addLayout(text, 1);
    // The picture's own size under the preview, to match a replacement to the original.
    size_ = Named(new QLabel(page), "skinSizeLabel", QString());
    size_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* previewColumn = new QVBoxLayout;
    previewColumn->addWidget(preview_);
    previewColumn->addWidget(size_);
    previewColumn->addStretch(1);
    body->addLayout(previewColumn);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(poseBackground_);
    layout->addWidget(motionBackground_);
    layout->addSpacing(6);
    layout->addLayout(body, 1);

    // Connected only after the combo box is filled and the labels and preview exist. Adding the
    // first entry changes the current index, and ShowKind would then write to widgets not made
    // yet.
    connect(kind_, &QComboBox::currentIndexChanged, this, &DisplaySettingsDialog::ShowKind);
    connect(change, &QPushButton::clicked, this, &DisplaySettingsDialog::ChangeSkin);
    return page;
}

// Builds the page with the double-click option and the policy for disabled sliders; Form() reads
// both back.
QWidget* DisplaySettingsDialog::BuildOthersPage(const DisplaySettingsForm& form) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("othersPage"));
    const QString doubleText = UiText(program_, "dlg.162.ctl.double_click");
    doubleClick_ = Named(new QCheckBox(doubleText, page), "doubleClickCheck", doubleText);
    doubleClick_->setChecked(form.doubleClickTogglesBorder);
    const QString policyText = UiText(program_, "dlg.162.label.policy");
    policy_ = Named(new QComboBox(page), "disabledSliderPolicyCombo", policyText);
    // The order of the entries must match the values of DisabledSliderPolicy, because the index is
    // cast from the policy here and back to it in Form().
    for (MessageId id : kMsgPolicyEntries) policy_->addItem(Message(program_, id));
    policy_->setCurrentIndex(static_cast<int>(form.policy));
    auto* policyLabel = new QLabel(policyText, page);
    policyLabel->setBuddy(policy_);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(doubleClick_);
    layout->addSpacing(10);
    layout->addWidget(policyLabel);
    layout->addWidget(policy_);
    layout->addStretch(1);
    return page;
}

void DisplaySettingsDialog::ShowKind(int kind) {
    // The combo box reports -1 when nothing is selected; that and other values out of range leave
    // the page as it is.
    if (kind < 0 || kind >= kSkinCount) return;
    // Setting the index emits the signal and so runs ShowKind once more inside this call. That
    // inner run finds the index already equal, so it goes no deeper.
    if (kind_->currentIndex() != kind) kind_->setCurrentIndex(kind);
    const QString shown = ToQString(editor_.PathLabel(kind));
    path_->setText(BreakablePath(shown));
    // The accessible name gets the plain path, without the break characters put into the visible
    // text.
    path_->setAccessibleName(shown);
    const QString description = LabelText(editor_.KindDescription(kind));
    description_->setText(description);
    description_->setAccessibleName(description);
    // The preview keeps this pointer, so it has to be fetched and set again whenever the kind or
    // its skin changes.
    const SkinImage* image = editor_.Preview(kind);
    preview_->SetImage(image);
    // A picture 640 wide and 480 high reads "640 × 480"; without a picture the label is empty.
    const QString size =
        image ? QStringLiteral("%1 \u00D7 %2").arg(image->width).arg(image->height) : QString();
    size_->setText(size);
    size_->setAccessibleName(size);
}

void DisplaySettingsDialog::ChangeSkin() {
    const int kind = kind_->currentIndex();
    // The kind stays the same, so the combo box sends no signal and the page must be refreshed
    // directly. When the editor reports no change, nothing is redrawn.
    if (editor_.ChangeSkin(kind)) ShowKind(kind);
}

// The reverse of the page builders: a setting added to the form needs a widget filled there and a
// line here, or Apply would pass on its default value.
DisplaySettingsForm DisplaySettingsDialog::Form() const {
    DisplaySettingsForm form;
    for (int i = 0; i < kToolbarListItems; ++i) {
        form.toolbarItems[static_cast<size_t>(i)] =
            toolbarList_->item(i, 0)->checkState() == Qt::Checked;
    }
    form.showToolbar = showToolbar_->isChecked();
    form.statusWindowOnConnect = statusWindow_->isChecked();
    form.poseBackground = poseBackground_->isChecked();
    form.motionBackground = motionBackground_->isChecked();
    form.doubleClickTogglesBorder = doubleClick_->isChecked();
    // The clamp keeps the cast within the three policies: an index of -1, for no selection,
    // becomes 0, the first entry.
    form.policy = static_cast<DisabledSliderPolicy>(std::clamp(policy_->currentIndex(), 0, 2));
    return form;
}

// Reads the widgets afresh on each press, so a later Apply passes on the whole current state and
// not just what changed.
void DisplaySettingsDialog::Apply() { editor_.Apply(Form()); }

// Blocks until the dialog is closed. The result is 0 however it ended; the tab and position are in
// `place` by the time the caller goes on.
int RunDisplaySettingsDialog(Program& program, DisplaySettingsPlace& place, QWidget* owner) {
    DisplaySettingsDialog dialog(program, place, owner);
    dialog.exec();
    return 0;
}

}  // namespace pelvano
