// The arrows of a toolbar spin: an up and a down half in one narrow control. Its number is
// shown by a separate static text, so the value changes only through the arrows. Holding an
// arrow repeats the step.
#pragma once

#include <QTimer>
#include <QWidget>

namespace pelvano {

class UpDownControl : public QWidget {
    Q_OBJECT
public:
    explicit UpDownControl(QWidget* parent = nullptr);

signals:
    // +1 for the upper arrow, -1 for the lower one.
    void stepped(int delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Repeat();

    QTimer repeat_;
    int pressed_ = 0;  // the direction of the arrow held down, 0 when none
};

}  // namespace pelvano
