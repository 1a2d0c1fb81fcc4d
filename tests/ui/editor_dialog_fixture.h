// What the tests of the auxiliary editor dialogs share: the shipped humanoid project copied
// into a temporary folder and loaded, an in-process virtual board with fast flash, scripted
// questions and file dialogs, and helpers that act on lists and modal dialogs.
#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/text.h"
#include "board/playback.h"
#include "board/rom_image.h"
#include "scripted_qt_host.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "support/any_bytes_decoder.h"
#include "support/temp_dir.h"
#include "tqlib/tqlib.h"
#include "vboard/board.h"

namespace pelvano::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline const fs::path kShippedResources = fs::path(PELVANO_SOURCE_DIR) / "resources";

// A scripted host that also records the sounds asked for and takes multi-file choices from
// the same script as single ones.
class EditorHost : public ScriptedQtHost {
public:
    std::vector<fs::path> ChooseOpenFiles(const FileDialogRequest& r) override {
        std::vector<fs::path> files;
        for (int i = 0; i < filesPerChoice; ++i) {
            if (auto file = script.ChooseOpenFile(r)) files.push_back(*file);
        }
        return files;
    }
    void PlaySound(const fs::path& file) override { script.PlaySound(file); }
    // Every bar position is recorded; `onProgress` then acts on the user-interface thread
    // while the writer waits.
    void ProgressBar(int percent) override {
        QtHost::ProgressBar(percent);
        {
            std::lock_guard lock(progressMutex);
            bar.push_back(percent);
        }
        if (onProgress) RunOnUiThread([&] { onProgress(percent); });
    }
    std::vector<int> Bar() const {
        std::lock_guard lock(progressMutex);
        return bar;
    }
    int filesPerChoice = 1;
    std::function<void(int)> onProgress;
    mutable std::mutex progressMutex;
    std::vector<int> bar;
};

struct EditorProject {
    EditorProject() {
        host.SetProgram(&program);
        host.script.defaultAnswer = MsgAnswer::Yes;
        vboard::BoardConfig config;
        config.eraseBlockTime = 300us;
        config.programPageTime = 30us;
        board = std::make_shared<vboard::Board>(config);
        tq::TqOptions options;
        options.replyTimeout = 50ms;
        program.board.UseLink(std::make_unique<tq::TqLink>(options, board));
        program.board.pause = [](std::chrono::milliseconds) {};
        project = dir / "models/humanoid";
        fs::create_directories(project);
        fs::copy(kShippedResources / "models/humanoid", project, fs::copy_options::recursive);
        fs::copy(kShippedResources / "skins", dir / "skins", fs::copy_options::recursive);
        program.skins.SetDecoder(std::make_shared<AnyBytesDecoder>());
        loaded = LoadProject(program, project / "humanoid.rpj", true);
    }

    // A file of the project folder, as the file dialog returns it.
    fs::path File(std::string_view relative) const { return project / fs::u8path(relative); }
    std::vector<MessageId> Ids() const { return host.script.messageIds(); }

    // The motion file names of the motions a ROM image of the live mode switches places at
    // each address, so that a board's started motions can be named.
    std::map<uint32_t, std::string> MotionNames() {
        RomImageSource source;
        source.settings = program.rom;
        source.robotName = program.project.robotName;
        source.withMotions = true;
        source.switches = program.modeVoice.modeSwitches;
        source.projectFolder = project;
        source.axisCount = PlayedAxisCount(program);
        std::map<uint32_t, std::string> names;
        for (const RomMotionPlace& place : BuildRomImage(program, source).motions) {
            const size_t slash = place.path.rfind(u'\\');
            names[place.address] =
                ToUtf8(slash == std::u16string::npos ? place.path : place.path.substr(slash + 1));
        }
        return names;
    }

    // The written flash in a board on a manual clock, reset into mode switch k.
    std::unique_ptr<vboard::Board> ResetInto(int k) const {
        vboard::BoardConfig config;
        config.clock = std::make_shared<vboard::ManualClock>();
        auto standalone = std::make_unique<vboard::Board>(config);
        standalone->LoadFlash(board->Flash());
        standalone->SelectModeSwitch(k);
        standalone->Reset();
        return standalone;
    }

    TempDir dir;
    EditorHost host;
    Program program{host, kShippedResources};
    std::shared_ptr<vboard::Board> board;
    fs::path project;
    bool loaded = false;
};

// A 16-bit mono PCM WAV file of exactly `size` bytes (at least 44), silent.
inline std::string PcmWav(uint32_t size, uint32_t rate = 8000) {
    std::string b;
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&b](uint32_t v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>((v >> 8) & 0xFF);
    };
    b += "RIFF";
    u32(size - 8);
    b += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    b += "data";
    u32(size - 44);
    b.resize(size, '\0');
    return b;
}

// Runs the board until it starts another motion (two minutes of board time at most): that
// motion's name, or "none".
inline std::string NextMotion(vboard::Board& b, const std::map<uint32_t, std::string>& names) {
    const size_t before = b.Running().motionsStarted.size();
    for (int period = 0; period < 12000; ++period) {
        const std::vector<uint32_t> started = b.Running().motionsStarted;
        if (started.size() > before) {
            auto found = names.find(started[before]);
            return found == names.end() ? "unknown" : found->second;
        }
        b.Advance(10ms);
    }
    return "none";
}

// Selects `rows` of a list and puts its focus on `focus` (the first row given without one),
// as clicks with Ctrl would.
inline void SelectRows(QTreeWidget* list, std::initializer_list<int> rows,
                       std::optional<int> focus = std::nullopt) {
    list->clearSelection();
    const int current = focus ? *focus : (rows.size() ? *rows.begin() : -1);
    if (current >= 0) {
        list->setCurrentItem(list->topLevelItem(current), 0, QItemSelectionModel::NoUpdate);
    }
    for (int row : rows) list->topLevelItem(row)->setSelected(true);
}

template <typename T = QPushButton>
T* Find(QWidget& parent, const char* name) {
    T* control = parent.findChild<T*>(QString::fromLatin1(name));
    if (!control) qFatal("no control %s", name);
    return control;
}

inline void Click(QWidget& parent, const char* name) {
    QPushButton* button = Find<QPushButton>(parent, name);
    if (!button->isEnabled()) qFatal("control %s is disabled", name);
    button->click();
}

// Acts on the modal dialog `name` once it is the active modal widget; `act` must end it.
inline void WhenShown(const QString& name, std::function<void(QWidget&)> act) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != name) return;
        timer->stop();
        timer->deleteLater();
        act(*modal);
        // A failed check inside `act` returns early; the dialog must still go.
        if (QTest::currentTestFailed()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(QDialog::Rejected);
        }
    });
    timer->start(5);
}

// The controls of a dialog a user can tab to that have no object name, or no name a screen
// reader can say (a button's text counts); the parts of compound controls are left out.
inline QStringList UnnamedControls(QWidget& dialog) {
    QStringList unnamed;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(&dialog)) continue;
        QWidget* parent = w->parentWidget();
        if (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent) ||
            qobject_cast<QAbstractScrollArea*>(parent) ||
            (parent && qobject_cast<QAbstractScrollArea*>(parent->parentWidget()))) {
            continue;
        }
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (w->objectName().isEmpty() ||
            (w->accessibleName().isEmpty() && !(button && !button->text().isEmpty()))) {
            unnamed << (w->objectName().isEmpty()
                            ? QString::fromLatin1(w->metaObject()->className())
                            : w->objectName());
        }
    }
    return unnamed;
}

}  // namespace pelvano::test
