// Just enough of the project's settings files for the preview: the slider definitions, the
// current reference pose and the skins the display settings name.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace skingen {

struct PreviewSlider {
    int x = 0, y = 0;
    int flagsA = 0, flagsB = 0;
    int format = 0, decimals = 0;
    double unitsPerDegree = 0;
    int lower = 0, upper = 0;
    QString name, upperText, lowerText;
    int fontHeight = 0, fontWeight = 400;
    QString faceName;
    QColor text, background;
};

struct PreviewProject {
    std::array<PreviewSlider, 64> sliders;
    double split = 0.6;
    int width = 880, height = 640;
    std::array<int, 64> reference{};  // values of the current reference pose (0 elsewhere)
    bool referenceValid = false;
    bool poseWallpaper = false, motionWallpaper = false, toolbar = false;
    std::array<QString, 12> skinPaths;  // resolved absolute paths
};

// Reads a file of our text format (UTF-16LE with BOM) into lines; nothing if unreadable.
std::optional<QStringList> ReadLines(const QString& file);

// Reads the five files of a project folder; programFolder resolves skins with base flag 0.
std::optional<PreviewProject> ReadPreviewProject(const QString& projectFolder,
                                                 const QString& programFolder);

}  // namespace skingen
