// The window message boxes belong to, and the scope a dialog takes it over with. The Qt host
// keeps it; dialogs of every floor take it through this interface.
#pragma once

#include <QPointer>
#include <QWidget>

#include "base/host.h"

namespace pelvano {

class OwnerWindowHolder {
public:
    // The window message boxes belong to when the core asks for the current owner.
    virtual void SetOwnerWindow(QWidget* window) = 0;
    virtual QWidget* ownerWindow() const = 0;

protected:
    ~OwnerWindowHolder() = default;
};

// Every dialog of the program owns the message boxes while it is open and gives the previous
// owner back when it closes. Nothing happens with a host that holds no owner window.
class OwnerWindowScope {
public:
    OwnerWindowScope(Host& host, QWidget* window)
        : holder_(dynamic_cast<OwnerWindowHolder*>(&host)) {
        if (!holder_) return;
        previous_ = holder_->ownerWindow();
        holder_->SetOwnerWindow(window);
    }
    ~OwnerWindowScope() {
        if (holder_) holder_->SetOwnerWindow(previous_);
    }
    OwnerWindowScope(const OwnerWindowScope&) = delete;
    OwnerWindowScope& operator=(const OwnerWindowScope&) = delete;

private:
    OwnerWindowHolder* holder_;
    QPointer<QWidget> previous_;
};

}  // namespace pelvano
