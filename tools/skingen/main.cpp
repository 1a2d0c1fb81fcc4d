// skingen: draws the default skins, and previews them.
//
//   skingen skins SKINS_FOLDER                 writes the twelve BMP files
//   skingen sheet SKINS_FOLDER OUT.png         enlarged sheet of the drawn skins
//   skingen screen PROGRAM_FOLDER PROJECT_FOLDER OUT.png
//                                              the default screen of a project
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "preview.h"
#include "settings_reader.h"
#include "skins.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: skingen skins SKINS_FOLDER\n"
                 "       skingen sheet SKINS_FOLDER OUT.png\n"
                 "       skingen screen PROGRAM_FOLDER PROJECT_FOLDER OUT.png\n");
    return 2;
}

int WriteSkins(const QString& folder) {
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "skingen: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    for (const skingen::Skin& skin : skingen::DrawSkins()) {
        // 24-bit BMP: no alpha channel, readable by every BMP reader.
        const QImage rgb = skin.image.convertToFormat(QImage::Format_RGB888);
        const QString path = QDir(folder).filePath(skin.file);
        if (!rgb.save(path, "BMP")) {
            std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

int Save(const QImage& image, const QString& path) {
    if (image.save(path, "PNG")) return 0;
    std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(path));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == "skins") return WriteSkins(args[1]);
    if (args.size() == 3 && args[0] == "sheet") {
        std::vector<skingen::Skin> skins = skingen::DrawSkins();
        for (skingen::Skin& s : skins) s.image = QImage(QDir(args[1]).filePath(s.file));
        return Save(skingen::RenderSheet(skins, 6), args[2]);
    }
    if (args.size() == 4 && args[0] == "screen") {
        const auto project = skingen::ReadPreviewProject(args[2], args[1]);
        if (!project) {
            std::fprintf(stderr, "skingen: cannot read the project in %s\n", qPrintable(args[2]));
            return 1;
        }
        return Save(skingen::RenderScreen(*project), args[3]);
    }
    return Usage();
}
