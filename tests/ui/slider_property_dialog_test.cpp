// The pose slider property dialog on a copy of the shipped template model, opened through its
// command in the running editor: one slider, the selection with indeterminate boxes, the
// font and colour choosers, an invalid field, closing without Apply, the remembered position.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "base/slider_file.h"
#include "base/text.h"
#include "base/ui/qt_text.h"
#include "editing/editing_state.h"
#include "files/ui/qt_image_decoder.h"
#include "scripted_qt_host.h"
#include "shell/commands.h"
#include "shell/menu_layout.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_bar.h"
#include "shell/ui/program_dialogs.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;

// Works the dialog as a user would and checks the outcome in the sliders in memory, in
// tavo_sld.ini and in the message ids the scripted host recorded. Editor::Open first arms a timer
// through WhenShown and then runs the command; while the modal dialog runs its event loop, the
// timer finds it and carries out the test's actions. Those actions have to close the dialog, since
// the command returns only then and the checks after Open can run.
const fs::path kTemplate = fs::path(PELVANO_SOURCE_DIR) / "resources/models/template";

// Looks through all descendants for an object with both this name and this type, so a control of
// another type counts as missing. qFatal ends the whole run, which is why callers use the result
// without a null check.
template <typename T>
T* Control(QWidget& parent, const char* name) {
    T* control = parent.findChild<T*>(QString::fromLatin1(name));
    if (!control) qFatal("no control %s", name);
    return control;
}

// Clicks 8 pixels from the left edge instead of in the centre: a check box or radio button can be
// wider than its indicator and label, and a click on the empty part to the right would do nothing.
void Click(QWidget& dialog, const char* name) {
    QAbstractButton* button = Control<QAbstractButton>(dialog, name);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Acts on the modal dialog `name` once it is the active modal widget; `act` must end it.
// Gives the timer, so that a caller can drop it when the dialog never came.
QTimer* WhenShown(const QString& name, std::function<void(QDialog&)> act) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
        // Only the topmost modal dialog is looked at, so a timer waiting for a chooser stays idle
        // while the property dialog is still in front.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != name) return;
        // Stopped before `act` runs, because `act` may open another dialog whose event loop would
        // fire this timer again and start the actions a second time. deleteLater is used because
        // the running lambda belongs to the timer's connection.
        timer->stop();
        timer->deleteLater();
        // Becomes null if `act` leads to the dialog being destroyed, so the check afterwards never
        // touches a dead object.
        const QPointer<QDialog> shown(dialog);
        act(*dialog);
        // A failed check returns early; the dialog must end all the same.
        if (shown && shown->isVisible()) shown->reject();
    });
    timer->start();
    // The timer deletes itself after it has fired, so a caller that keeps this pointer needs a
    // QPointer.
    return timer;
}

// Cuts one slider's record out of the file, from its _NUMBER line up to the blank line that ends
// it, without the final line break. The first two bytes, the byte order mark, are skipped and the
// rest is counted in 16-bit units.
QString BlockOf(const std::string& utf16File, int axis) {
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16File.data() + 2),
                                            (utf16File.size() - 2) / 2);
    // The number is padded to two digits, so axis 3 is looked up as "_NUMBER:[03]".
    const QString start = QStringLiteral("_NUMBER:[%1]").arg(axis, 2, 10, QLatin1Char('0'));
    const qsizetype from = text.indexOf(start);
    return text.mid(from, text.indexOf(QStringLiteral("\r\n\r\n"), from) - from);
}

// The editor on a copy of the template model, its dialogs registered as main() does.
struct Editor {
    // A copy is needed because Apply writes tavo_sld.ini next to the project. Decoder and dialogs
    // are set up before the project is loaded and the window started. `fileBefore` is read last,
    // so that a later difference in the file comes from the dialog and not from loading or
    // starting.
    Editor() {
        fs::copy(kTemplate, dir.path(), fs::copy_options::recursive);
        host.SetProgram(&program);
        program.skins.SetDecoder(std::make_shared<QtImageDecoder>());
        RegisterProgramDialogs(program, host);
        loaded = LoadProject(program, dir / "template.rpj", true);
        window = StartEditorWindow(program, host);
        fileBefore = test::ReadBytes(dir / "tavo_sld.ini");
    }
    // Any question asked while the window closes is answered No, so the teardown does not depend
    // on what a test has scripted. The window goes first, while the program and the host it was
    // made with still exist.
    ~Editor() {
        host.script.defaultAnswer = MsgAnswer::No;
        window.reset();
    }
    // Opens dialog 131 through its command and runs `act` on it; `act` must close it.
    void Open(std::function<void(QDialog&)> act) {
        bool ran = false;
        // Held by a QPointer because the timer normally deletes itself once the actions have run;
        // deleting a null pointer afterwards does nothing.
        QPointer<QTimer> waiting =
            WhenShown(QStringLiteral("sliderPropertiesDialog"), [&](QDialog& d) {
                ran = true;
                act(d);
            });
        // Returns only after the dialog has closed, so the actions are complete at this point.
        window->RunCommand(kCmdSliderProperties);
        // If the dialog never came, the timer would still be polling with references to `ran` and
        // `act` on this stack frame, and could fire in a later dialog.
        delete waiting.data();
        // Catches a command that opened nothing, in which case none of the checks inside `act`
        // would have run. A failure here leaves Open only; the calling test carries on.
        QVERIFY(ran);
    }
    SliderDef& def(int axis) { return program.sliders.defs[axis]; }
    // Reads the file from disk on each call, so it shows what has been written so far.
    std::string file() const { return test::ReadBytes(dir / "tavo_sld.ini"); }

    // The order of these members matters: `program` is constructed from `host`, and destruction
    // runs backwards, so the folder is the last of them to go.
    test::TempDir dir;
    test::ScriptedQtHost host;
    Program program{host, fs::path(PELVANO_SOURCE_DIR) / "resources"};
    bool loaded = false;
    std::unique_ptr<MainWindow> window;
    std::string fileBefore;
};

// Each slot builds a fresh Editor, so changed sliders and files do not carry over from one slot to
// the next. Qt's custom colours are different: they are shared by the whole process.
class SliderPropertyDialogTest : public QObject {
    Q_OBJECT

private slots:
    void commandAndPopupItemAreEnabled() {
        Editor e;
        QVERIFY(e.loaded && e.window);
        QAction* item = e.window->findChild<QAction*>(QStringLiteral("sliderPropertiesAction"));
        QVERIFY(item && item->isEnabled());
        // The popup is built separately from the window's own menu, so its item is checked on its
        // own. The search covers all descendants and thus also finds an item inside a submenu.
        std::unique_ptr<QMenu> popup = BuildPopupMenu(e.program, kPoseAreaMenu, e.window.get());
        bool found = false;
        for (QAction* a : popup->findChildren<QAction*>()) {
            if (a->objectName() == QStringLiteral("sliderPropertiesAction")) {
                found = true;
                QVERIFY(a->isEnabled());
            }
        }
        QVERIFY(found);
    }

    void oneSliderIsFilledEditedAndWritten() {
        Editor e;
        // With exactly one slider selected the dialog opens on that slider.
        e.def(3).flagsA |= kSliderSelected;
        e.def(4).attribute = kAttrLeft;  // paired with 7, which loses the pairing
        e.def(4).partner = 7;
        e.def(7).attribute = kAttrRight;
        e.def(7).partner = 4;
        e.Open([&](QDialog& d) {
            QCOMPARE(d.windowTitle(), QString::fromUtf8("ポーズスライダの設定"));
            QCOMPARE(d.pos(), QPoint(160, 120));
            auto* choice = Control<QComboBox>(d, "sliderChoiceCombo");
            // 64 sliders plus a first entry for the current selection, so slider n is at index n +
            // 1 and slider 3 at index 4.
            QCOMPARE(choice->count(), 65);
            QCOMPARE(choice->currentIndex(), 4);
            QCOMPARE(choice->currentText(), QStringLiteral("03:CN1-4"));
            QCOMPARE(Control<QLineEdit>(d, "sliderNameEdit")->text(), QStringLiteral("CN1-4"));
            QCOMPARE(Control<QLineEdit>(d, "lowerLimitEdit")->text(), QStringLiteral("-13500"));
            QVERIFY(Control<QRadioButton>(d, "formatAngleRadio")->isChecked());
            QVERIFY(Control<QLineEdit>(d, "unitsPerDegreeEdit")->isEnabled());
            QVERIFY(Control<QRadioButton>(d, "attributeNoneRadio")->isChecked());
            QVERIFY(!Control<QComboBox>(d, "partnerCombo")->isEnabled());
            auto* enabled = Control<QCheckBox>(d, "enabledCheck");
            QCOMPARE(enabled->checkState(), Qt::Checked);
            // Two states only for one slider.
            Click(d, "enabledCheck");
            QCOMPARE(enabled->checkState(), Qt::Unchecked);
            Click(d, "enabledCheck");
            QCOMPARE(enabled->checkState(), Qt::Checked);

            Control<QLineEdit>(d, "sliderNameEdit")->setText(QStringLiteral("Knee"));
            Control<QLineEdit>(d, "upperTextEdit")->setText(QStringLiteral("up"));
            Control<QLineEdit>(d, "lowerLimitEdit")->setText(QStringLiteral("-2000"));
            Control<QLineEdit>(d, "upperLimitEdit")->setText(QStringLiteral("2500"));
            // The step is kept as an unsigned 16-bit value, so -5 appears in the file as 65536 - 5
            // = 65531.
            Control<QLineEdit>(d, "stepEdit")->setText(QStringLiteral("-5"));
            // Choosing percent swaps which field can be edited: units per degree is locked and the
            // decimal places open up.
            Click(d, "formatPercentRadio");
            QVERIFY(!Control<QLineEdit>(d, "unitsPerDegreeEdit")->isEnabled());
            QVERIFY(Control<QSpinBox>(d, "decimalPlacesSpin")->isEnabled());
            Control<QSpinBox>(d, "decimalPlacesSpin")->setValue(2);
            // The partner list opens only once the slider has a side, so the radio button comes
            // before the choice of partner.
            Click(d, "attributeRightRadio");
            QVERIFY(Control<QComboBox>(d, "partnerCombo")->isEnabled());
            // This list has no entry for the selection, so the index is the slider number itself:
            // 4 is slider 4.
            Control<QComboBox>(d, "partnerCombo")->setCurrentIndex(4);
            Control<QLineEdit>(d, "positionXEdit")->setText(QStringLiteral("333"));
            Click(d, "showNameCheck");  // was ticked
            Click(d, "signInvertedCheck");
            Click(d, "applyButton");
            // No answer was scripted, so the host's default answer accepts the question. A valid
            // Apply asks this one thing and shows no further message.
            QCOMPARE(e.host.script.messageIds(), std::vector<MessageId>{kMsgApply});
            QVERIFY(d.isVisible());  // Apply keeps the dialog open
            // Both lists take the new name at once, at index 4 in the one with the extra first
            // entry and at index 3 in the other.
            QCOMPARE(choice->itemText(4), QStringLiteral("03:Knee"));
            QCOMPARE(Control<QComboBox>(d, "partnerCombo")->itemText(3), QStringLiteral("03:Knee"));
            Click(d, "closeButton");
        });
        QCOMPARE(e.def(3).name, std::u16string(u"Knee"));
        QCOMPARE(e.def(7).attribute, int(kAttrNone));
        // The pose area takes the layout request and puts the slider at its new place.
        QTRY_VERIFY(!e.program.editing.poseAreaLayoutRequested);
        QTRY_VERIFY(e.def(3).layout.valid && e.def(3).layout.left >= 333);
        const QString block = BlockOf(e.file(), 3);
        // Compares the whole record, so fields the test left alone are covered too: the vertical
        // position 202, the font and the 100.0000 units per degree must survive the edit.
        QCOMPARE(block,
                 QString::fromUtf8("_NUMBER:[03]\r\n"
                                   "_AXISNAME:[[Knee]]\r\n"
                                   "_POSITION:[333]-[202]\r\n"
                                   "_MESSAGE:[[up]]-[[- ]]\r\n"
                                   "_FONT:[-12]-[0]-[0]-[4]-[49]-[128]-[0]-[0]-[226,230,236]-"
                                   "[40,44,52]-[400]-[0]-[[Noto Sans Mono CJK JP]]\r\n"
                                   "_PAIR:[2]-[4]\r\n"
                                   "_PUTSTYLE:[3]-[2]-[100.0000]\r\n"
                                   "_DIVISION:[-2000]-[2500]-[65531]\r\n"
                                   "_FLAG:[0]-[8]"));
        // Pairing works in both directions. Slider 3 was made the right side with partner 4, so
        // slider 4 must now name 3 instead of 7, and slider 7 falls back to no side and partner 0.
        QVERIFY(BlockOf(e.file(), 4).contains(QStringLiteral("_PAIR:[3]-[3]")));
        QVERIFY(BlockOf(e.file(), 7).contains(QStringLiteral("_PAIR:[0]-[0]")));
        // Everything else is as it was: the file is the records, byte for byte.
        auto memory = TextOpenMemory();
        WriteSliderRecords(*memory, e.program.sliders);
        QCOMPARE(e.file(), memory->bytes());
    }

    void theSelectionLeavesIndeterminateFlagsPerSlider() {
        Editor e;
        for (int axis : {1, 2}) e.def(axis).flagsA |= kSliderSelected;
        // Makes the two selected sliders differ in one flag that the test never clicks, to show
        // later that an untouched box keeps each slider's own value.
        e.def(2).flagsA |= kSliderDisplayInverted;
        e.Open([&](QDialog& d) {
            QCOMPARE(Control<QComboBox>(d, "sliderChoiceCombo")->currentIndex(), 0);
            QCOMPARE(Control<QComboBox>(d, "sliderChoiceCombo")->currentText(),
                     QString::fromUtf8("(現在選択中のスライダ)"));
            // With several sliders chosen, fields start blank and no format is marked; what stays
            // that way is left unchanged in each slider by Apply.
            QVERIFY(Control<QLineEdit>(d, "sliderNameEdit")->text().isEmpty());
            QVERIFY(!Control<QRadioButton>(d, "attributeNoneRadio")->isEnabled());
            QVERIFY(!Control<QRadioButton>(d, "formatDecimalRadio")->isChecked());
            QVERIFY(!Control<QRadioButton>(d, "formatAngleRadio")->isChecked());
            QCOMPARE(Control<QComboBox>(d, "partnerCombo")->currentIndex(), -1);
            for (const char* box : {"enabledCheck", "displayInvertedCheck", "signInvertedCheck",
                                    "relativeCheck", "showNameCheck"}) {
                QCOMPARE(Control<QCheckBox>(d, box)->checkState(), Qt::PartiallyChecked);
            }
            // Three states: indeterminate, not ticked, ticked.
            Click(d, "enabledCheck");
            // One click leads from indeterminate to not ticked. A plain three-state QCheckBox
            // would go to ticked first, so this order comes from the dialog.
            QCOMPARE(Control<QCheckBox>(d, "enabledCheck")->checkState(), Qt::Unchecked);
            Click(d, "relativeCheck");
            Click(d, "relativeCheck");
            QCOMPARE(Control<QCheckBox>(d, "relativeCheck")->checkState(), Qt::Checked);
            Control<QLineEdit>(d, "lowerTextEdit")->setText(QStringLiteral("lo"));
            Control<QLineEdit>(d, "stepEdit")->setText(QStringLiteral("25"));
            Click(d, "applyButton");
            Click(d, "closeButton");
        });
        QCOMPARE(e.host.script.messageIds(), std::vector<MessageId>{kMsgApply});
        for (int axis : {1, 2}) {
            // The names were left blank and so survive: axis 1 is still CN1-2 and axis 2 still
            // CN1-3.
            QCOMPARE(e.def(axis).name, std::u16string(u"CN1-") + char16_t(u'1' + axis));
            QCOMPARE(e.def(axis).lowerText, std::u16string(u"lo"));
            QCOMPARE(e.def(axis).step, uint16_t{25});
            QVERIFY(!e.def(axis).enabled());
            QCOMPARE(e.def(axis).displayFormat, int(kFormatAngle));
        }
        // The untouched indeterminate box wrote nothing: slider 1 stays without the flag and
        // slider 2 keeps it.
        QVERIFY(!(e.def(1).flagsA & kSliderDisplayInverted));
        QVERIFY(e.def(2).flagsA & kSliderDisplayInverted);
        // Slider 0 was not selected and keeps its step of 100.
        QCOMPARE(e.def(0).step, uint16_t{100});
        // Only the step changes in this line; the limits were left blank and keep their old
        // values.
        QVERIFY(BlockOf(e.file(), 2).contains(QStringLiteral("_DIVISION:[-13500]-[13500]-[25]")));
    }

    void fontAndColoursComeFromTheChoosers() {
        Editor e;
        const QColor custom(10, 20, 30);
        e.Open([&](QDialog& d) {
            // With nothing selected the dialog opens on the first slider, which is index 1 after
            // the selection entry.
            QCOMPARE(Control<QComboBox>(d, "sliderChoiceCombo")->currentIndex(), 1);
            // Has to be armed before the click on the font button: that click does not return
            // until the chooser has closed. The same holds for the colour chooser opened from
            // inside it.
            WhenShown(QStringLiteral("sliderFontChooser"), [&](QDialog& fonts) {
                QFont font(QStringLiteral("Noto Sans CJK JP"));
                font.setPointSize(12);
                font.setBold(true);
                font.setUnderline(true);
                font.setStrikeOut(true);
                Control<QFontDialog>(fonts, "fontChooser")->setCurrentFont(font);
                WhenShown(QStringLiteral("colorChooser"), [](QDialog& colors) {
                    static_cast<QColorDialog&>(colors).setCurrentColor(QColor(255, 128, 0));
                    colors.accept();
                });
                Click(fonts, "fontColorButton");
                Click(fonts, "okButton");
            });
            Click(d, "fontButton");
            WhenShown(QStringLiteral("colorChooser"), [&](QDialog& colors) {
                QColorDialog::setCustomColor(5, custom);  // what the user adds to the palette
                static_cast<QColorDialog&>(colors).setCurrentColor(QColor(1, 2, 3));
                colors.accept();
            });
            Click(d, "backgroundButton");
            QCOMPARE(Control<QWidget>(d, "fontPreview")->font().underline(), true);
            Click(d, "applyButton");
            Click(d, "closeButton");
        });
        const SliderDef& first = e.def(0);
        QCOMPARE(first.font.faceName, std::u16string(u"Noto Sans CJK JP"));
        // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels, stored as a negative height.
        QCOMPARE(first.font.height, -16);
        QCOMPARE(first.font.weight, 700);
        QCOMPARE(first.textColor, Rgb(255, 128, 0));
        QCOMPARE(first.textBackColor, Rgb(1, 2, 3));
        QVERIFY(
            BlockOf(e.file(), 0)
                .contains(QStringLiteral("-[255,128,0]-[1,2,3]-[700]-[3]-[[Noto Sans CJK JP]]")));
        // The custom colours stay with the program for the run, whatever Qt holds meanwhile.
        QCOMPARE(e.program.dialogs.customColors[5], Rgb(10, 20, 30));
        // Overwrites the entry in Qt's shared palette, so finding the old colour in the next
        // chooser proves that the program's copy was put back before it opened.
        QColorDialog::setCustomColor(5, Qt::white);
        e.Open([&](QDialog& d) {
            WhenShown(QStringLiteral("colorChooser"), [&](QDialog& colors) {
                QCOMPARE(QColorDialog::customColor(5), custom);
                colors.reject();
            });
            Click(d, "backgroundButton");
            Click(d, "closeButton");
        });
    }

    void anInvalidFieldStopsApplyWithItsTextSelected() {
        // One bad entry per case: text that is no number, two numbers above 32767, and a decimal
        // comma where a point is needed.
        struct Case {
            const char* field;
            const char* text;
            MessageId message;
        } cases[] = {{"lowerLimitEdit", "abc", kMsgRangeNotNumeric},
                     {"upperLimitEdit", "40000", kMsgRangeOutside},
                     {"stepEdit", "32768", kMsgStepTooLarge},
                     {"unitsPerDegreeEdit", "1,5", kMsgAngleNotNumeric}};
        Editor e;
        const SliderSet before = e.program.sliders;
        for (const Case& c : cases) {
            // The host keeps adding to its list of messages, so it is emptied to let each case be
            // compared alone.
            e.host.script.ClearMessages();
            e.Open([&](QDialog& d) {
                // A valid edit made along with the bad one. The name must stay unchanged
                // afterwards, which shows that Apply takes over either everything or nothing.
                Control<QLineEdit>(d, "sliderNameEdit")->setText(QStringLiteral("changed"));
                auto* field = Control<QLineEdit>(d, c.field);
                field->setText(QString::fromLatin1(c.text));
                Click(d, "applyButton");
                // The rejected text stays selected and focused, so that typing replaces it at
                // once.
                QCOMPARE(field->selectedText(), QString::fromLatin1(c.text));
                QCOMPARE(d.focusWidget(), field);
                Click(d, "closeButton");
            });
            // The question comes first and the fields are checked only after it is accepted, hence
            // two messages in this order.
            QCOMPARE(e.host.script.messageIds(), (std::vector<MessageId>{kMsgApply, c.message}));
            QCOMPARE(e.def(0).name, before.defs[0].name);
            QCOMPARE(e.file(), e.fileBefore);
        }
    }

    void closingDropsEditsAndTheDialogReopensWhereItWasClosed() {
        Editor e;
        const SliderSet before = e.program.sliders;
        e.Open([&](QDialog& d) {
            Control<QLineEdit>(d, "sliderNameEdit")->setText(QStringLiteral("dropped"));
            Click(d, "formatHexRadio");
            Click(d, "enabledCheck");
            d.move(240, 180);
            // Escape goes to the dialog itself and closes it after the move, so the edits are lost
            // but the new position is kept.
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        // Closing with unsaved edits asks nothing.
        QVERIFY(e.host.script.messageIds().empty());
        QCOMPARE(e.def(0).name, before.defs[0].name);
        QCOMPARE(e.def(0).displayFormat, before.defs[0].displayFormat);
        QCOMPARE(e.def(0).flagsB, before.defs[0].flagsB);
        QCOMPARE(e.file(), e.fileBefore);
        e.Open([&](QDialog& d) {
            QCOMPARE(d.pos(), QPoint(240, 180));
            // Enter applies: there is no other default button.
            Control<QLineEdit>(d, "sliderNameEdit")->setText(QStringLiteral("entered"));
            QTest::keyClick(Control<QLineEdit>(d, "sliderNameEdit"), Qt::Key_Return);
            QVERIFY(d.isVisible());
            Click(d, "closeButton");
        });
        // The list was never cleared, so a single id also confirms that the first opening sent no
        // message.
        QCOMPARE(e.host.script.messageIds(), std::vector<MessageId>{kMsgApply});
        QCOMPARE(e.def(0).name, std::u16string(u"entered"));
    }

    void everyControlHasAnAccessibleName() {
        Editor e;
        e.Open([&](QDialog& d) {
            // Also returns the widgets Qt builds into its own controls, such as the line edit
            // inside a spin box. These are skipped below through their parent, since the outer
            // control carries the name.
            for (QWidget* w : d.findChildren<QWidget*>()) {
                const bool control = qobject_cast<QAbstractButton*>(w) ||
                                     qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                                     qobject_cast<QSpinBox*>(w);
                if (!control || !w->isVisibleTo(&d) || w->parent()->inherits("QComboBox") ||
                    w->parent()->inherits("QAbstractSpinBox")) {
                    continue;
                }
                // Buttons are named by their text; every other control by its label.
                auto* button = qobject_cast<QAbstractButton*>(w);
                QVERIFY2(!w->accessibleName().isEmpty() || (button && !button->text().isEmpty()),
                         qPrintable(w->objectName()));
                // The class name is printed because a control that fails here has no object name
                // to show.
                QVERIFY2(!w->objectName().isEmpty(), w->metaObject()->className());
            }
            Click(d, "closeButton");
        });
    }
};

}  // namespace
}  // namespace pelvano

QTEST_MAIN(pelvano::SliderPropertyDialogTest)
#include "slider_property_dialog_test.moc"
