// What the CPU settings dialog tests share: a program linked to a virtual board in this
// process with the editor's dialogs registered, and acting on modal dialogs as they open.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "board/online_session.h"
#include "editing/motion.h"
#include "scripted_qt_host.h"
#include "shell/program.h"
#include "shell/ui/program_dialogs.h"
#include "tqlib/tqlib.h"
#include "vboard/board.h"

namespace pelvano::test {

inline const std::filesystem::path kShippedResources =
    std::filesystem::path(PELVANO_SOURCE_DIR) / "resources";

struct SettingsSession {
    explicit SettingsSession(uint32_t firmwareBuild = 2) {
        host.SetProgram(&program);
        vboard::BoardConfig config;
        config.firmwareBuild = firmwareBuild;
        vb = std::make_shared<vboard::Board>(config);
        tq::TqOptions options;
        options.replyTimeout = std::chrono::milliseconds(20);
        options.sendAttempts = 1;
        program.board.UseLink(std::make_unique<tq::TqLink>(options, vb));
        program.board.pause = [](std::chrono::milliseconds time) {
            std::this_thread::sleep_for(time / 4);
        };
        RegisterProgramDialogs(program, host);
        program.project.robotName = u"KB-TQ220";
        NewMotion(program);
    }
    ~SettingsSession() {
        host.script.defaultAnswer = MsgAnswer::No;
        Disconnect(program);
    }
    bool GoOnline() { return Connect(program) && program.board.connection.Online(); }
    uint16_t PeekU16(uint32_t address) {
        const auto b = vb->Peek(address, 2);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }

    ScriptedQtHost host;
    Program program{host, kShippedResources};
    std::shared_ptr<vboard::Board> vb;
};

// Acts on the modal dialog `name` once it is the active modal widget; `act` ends it (else it
// is cancelled).
inline void WhenShown(const QString& name, std::function<void(QWidget&)> act) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != name) return;
        timer->stop();
        timer->deleteLater();
        const QPointer<QWidget> shown(modal);
        act(*modal);
        // A failed check inside `act` returns early: the dialog must still end.
        if (auto* dialog = qobject_cast<QDialog*>(shown.data()); dialog && dialog->isVisible()) {
            dialog->reject();
        }
    });
    timer->start(5);
}

template <typename T>
T* Find(QWidget& parent, const char* name) {
    T* control = parent.findChild<T*>(QString::fromLatin1(name));
    if (!control) qFatal("no control %s", name);
    return control;
}

}  // namespace pelvano::test
