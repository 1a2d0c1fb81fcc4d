// Draws the twelve default skins, one image per skin kind.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace skingen {

struct Skin {
    int kind;      // 0-11, the slot of the display settings
    QString file;  // file name inside the skins folder
    QImage image;
};

// All twelve skins, in kind order.
std::vector<Skin> DrawSkins();

}  // namespace skingen
