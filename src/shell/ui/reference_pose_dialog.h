// Dialog 135 "基準ポーズの設定": the list of reference poses, registering the current pose
// under a name, replacing and deleting entries, and Apply. The rules are ReferencePoseEditor's.
#pragma once

#include <QDialog>
#include <optional>

#include "editing/reference_pose_editor.h"
#include "shell/ui/qt_host.h"

class QLineEdit;
class QListWidget;

namespace pelvano {

class Program;

class ReferencePoseDialog : public QDialog {
    Q_OBJECT
public:
    ReferencePoseDialog(Program& program, QWidget* parent);

    void done(int result) override;

private:
    void Refill();
    std::optional<int> FocusedItem() const;
    void Register();
    void Replace();
    void Delete();
    void Apply();

    Program& program_;
    ReferencePoseEditor editor_;
    OwnerWindowScope owner_;
    QListWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
};

// Shows dialog 135 modally over `owner`; it ends with 0 when closed.
int RunReferencePoseDialog(Program& program, QWidget* owner);

}  // namespace pelvano
