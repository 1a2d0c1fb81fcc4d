// The version dialog ("バージョン情報"): the program icon and five lines (version, product
// name, company, copyright, comment) from the program's version block; a program without
// one shows the lines' template texts. Each line is a label named "productVersionText",
// "productNameText", "companyNameText", "copyrightText" or "commentsText"; a line whose format
// has a tab shows its caption in a label of the same name with "Caption" added.
#pragma once

#include <QDialog>

#include "files/version_info.h"
#include "shell/ui/qt_host.h"

namespace pelvano {

class Program;

class VersionDialog : public QDialog {
    Q_OBJECT
public:
    VersionDialog(Program& program, const VersionBlock* block, QWidget* parent);

private:
    OwnerWindowScope owner_;
};

// Shows the dialog modally over `owner` until "OK" or the close box; always 1.
int RunVersionDialog(Program& program, const VersionBlock* block, QWidget* owner);

}  // namespace pelvano
