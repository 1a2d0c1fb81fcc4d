// Dialog 131 "ポーズスライダの設定": one slider or every selected slider at once. The dialog
// shows a SliderPropertyForm and forwards its buttons to SliderPropertyEditor; the font and
// colour choosers are Qt's.
#pragma once

#include <QDialog>
#include <array>

#include "shell/slider_property_editor.h"
#include "shell/ui/qt_host.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace pelvano {

class Program;

class SliderPropertyDialog : public QDialog {
    Q_OBJECT
public:
    SliderPropertyDialog(Program& program, QWidget* parent);

    // The entry of the slider list being edited (0: the selected sliders).
    int choice() const { return choice_; }

    void done(int result) override;

private:
    void Build();
    void Fill(int choice);
    SliderPropertyForm ReadForm() const;
    void UpdateEnables();
    void UpdatePreview();
    void RefillLists();
    void ChooseFont();
    void ChooseBackground();
    void Apply();
    QLineEdit* FieldOf(SliderField field) const;

    Program& program_;
    SliderPropertyEditor editor_;
    OwnerWindowScope owner_;
    int choice_ = 0;
    std::optional<ChosenFont> font_;
    std::optional<ColorRef> background_;

    QComboBox* sliderChoice_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* upperText_ = nullptr;
    QLineEdit* lowerText_ = nullptr;
    QPushButton* fontButton_ = nullptr;
    QPushButton* backgroundButton_ = nullptr;
    QLabel* preview_ = nullptr;
    QButtonGroup* formats_ = nullptr;
    QLineEdit* lowerLimit_ = nullptr;
    QLineEdit* upperLimit_ = nullptr;
    QLineEdit* step_ = nullptr;
    QLabel* unitsLabel_ = nullptr;
    QLineEdit* unitsPerDegree_ = nullptr;
    QLabel* placesLabel_ = nullptr;
    QSpinBox* decimalPlaces_ = nullptr;
    QButtonGroup* attributes_ = nullptr;
    std::array<QRadioButton*, 4> attributeRadios_{};
    QLabel* partnerLabel_ = nullptr;
    QComboBox* partner_ = nullptr;
    QLineEdit* x_ = nullptr;
    QLineEdit* y_ = nullptr;
    QCheckBox* enabled_ = nullptr;
    QCheckBox* displayInverted_ = nullptr;
    QCheckBox* signInverted_ = nullptr;
    QCheckBox* relative_ = nullptr;
    QCheckBox* showName_ = nullptr;
};

// Shows dialog 131 modally over `owner`; it ends with 0 when closed.
int RunSliderPropertyDialog(Program& program, QWidget* owner);

}  // namespace pelvano
