/*
 * Turns URDF text into a RobotDescription in one forward pass over the XML. ReadUrdfFile checks
 * and loads the file, ReadUrdf hands the bytes to a UrdfParser, and Parse sends links, joints and
 * materials to their Read methods. These share the reader's position: each is entered on its start
 * tag and leaves at the matching end tag, otherwise its caller would lose its level. The
 * description is checked as a whole at the end, and a failure comes back as an empty optional with
 * a reason.
 */
#include "editing/ui/urdf_reader.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <system_error>

namespace pelvano {

namespace {

constexpr qint64 kUrdfFileLimit = 4 << 20;

// "a b c" into three numbers; missing or bad ones stay as given.
Vec3 Triple(QStringView text, Vec3 fallback) {
    const QList<QStringView> parts = text.split(u' ', Qt::SkipEmptyParts);
    // A bad part keeps its own place: "1 x 3" with a zero fallback gives 1, 0, 3.
    double v[3] = {fallback.x, fallback.y, fallback.z};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const double d = parts[i].toDouble(&ok);
        if (ok && std::isfinite(d)) v[i] = d;
    }
    return {v[0], v[1], v[2]};
}

double Number(const QXmlStreamAttributes& a, const char* name, double fallback) {
    bool ok = false;
    // An absent attribute reads as empty text, fails to convert and so gives the fallback.
    const double d = a.value(QLatin1String(name)).toDouble(&ok);
    return ok && std::isfinite(d) ? d : fallback;
}

Frame Origin(const QXmlStreamAttributes& a) {
    return FromXyzRpy(Triple(a.value(QLatin1String("xyz")), {}), Triple(a.value(QLatin1String("rpy")), {}));
}

uint32_t Rgba(QStringView text) {
    const QList<QStringView> parts = text.split(u' ', Qt::SkipEmptyParts);
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        double c = i == 3 ? 1.0 : 0.7;
        if (i < parts.size()) {
            bool ok = false;
            const double d = parts[i].toDouble(&ok);
            if (ok && std::isfinite(d)) c = d;
        }
        // The first channel ends up in the top byte: "1 0.5 0 1" gives 0xFF8000FF. The clamp keeps
        // a value above 1 from spilling into the neighbouring byte.
        out = out << 8 | static_cast<uint32_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
    }
    return out;
}

class UrdfParser {
public:
    explicit UrdfParser(const QByteArray& xml) : xml_(xml) {}

    std::optional<RobotDescription> Parse(std::string* error) {
        bool sawRobot = false;
        while (!xml_.atEnd()) {
            if (xml_.readNext() != QXmlStreamReader::StartElement) continue;
            if (!sawRobot) {
                if (xml_.name() != u"robot") return Fail(error, "the file is not a URDF robot");
                sawRobot = true;
                robot_.name = xml_.attributes().value(QLatin1String("name")).toString().toStdString();
                continue;
            }
            if (xml_.name() == u"link") {
                ReadLink();
            } else if (xml_.name() == u"joint") {
                ReadJoint();
            } else if (xml_.name() == u"material") {
                ReadMaterial(nullptr);
            } else {
                // Skips the whole subtree, so a link or joint nested in an unknown element is not
                // taken for one of the robot's.
                xml_.skipCurrentElement();
            }
        }
        // atEnd() also turns true on an XML error, so the loop ends there too, and what was read
        // so far must not be returned as a robot.
        if (xml_.hasError()) return Fail(error, xml_.errorString().toStdString());
        if (!sawRobot) return Fail(error, "the file is not a URDF robot");
        if (auto problem = CheckDescription(robot_)) return Fail(error, *problem);
        // Moves the member out, so a parser serves for one Parse only.
        return std::move(robot_);
    }

private:
    static std::optional<RobotDescription> Fail(std::string* error, std::string why) {
        if (error) *error = std::move(why);
        return std::nullopt;
    }

    // <material name="..."><color rgba="..."/></material>, at the top or inside a visual.
    void ReadMaterial(uint32_t* colour) {
        // A bare name takes the colour read earlier under that name. A color child replaces it and
        // is remembered for later visuals, unless the material has no name. When neither gives a
        // colour, the visual keeps its default.
        const QString name = xml_.attributes().value(QLatin1String("name")).toString();
        std::optional<uint32_t> found;
        if (auto it = materials_.find(name); it != materials_.end()) found = it.value();
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"color") {
                found = Rgba(xml_.attributes().value(QLatin1String("rgba")));
                if (!name.isEmpty()) materials_[name] = *found;
            }
            xml_.skipCurrentElement();
        }
        if (colour && found) *colour = *found;
    }

    void ReadLink() {
        RobotLink link;
        link.name = xml_.attributes().value(QLatin1String("name")).toString().toStdString();
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"visual") {
                // A visual without a known shape is dropped, but the link is kept even with none
                // left, since joints refer to it by name.
                if (auto v = ReadVisual()) link.visuals.push_back(*v);
            } else {
                xml_.skipCurrentElement();
            }
        }
        robot_.links.push_back(std::move(link));
    }

    std::optional<Visual> ReadVisual() {
        // Children may come in any order. Of several shapes the last one counts; a mesh alone
        // leaves shape false, and then nothing is returned.
        Visual v;
        bool shape = false;
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"origin") {
                v.origin = Origin(xml_.attributes());
                xml_.skipCurrentElement();
            } else if (xml_.name() == u"geometry") {
                while (xml_.readNextStartElement()) {
                    const QXmlStreamAttributes a = xml_.attributes();
                    if (xml_.name() == u"box") {
                        v.kind = ShapeKind::Box;
                        v.size = Triple(a.value(QLatin1String("size")), {0.01, 0.01, 0.01});
                        shape = true;
                    } else if (xml_.name() == u"cylinder") {
                        v.kind = ShapeKind::Cylinder;
                        v.size = {Number(a, "radius", 0.01), Number(a, "length", 0.01), 0};
                        shape = true;
                    } else if (xml_.name() == u"sphere") {
                        v.kind = ShapeKind::Sphere;
                        v.size = {Number(a, "radius", 0.01), 0, 0};
                        shape = true;
                    }
                    xml_.skipCurrentElement();
                }
            } else if (xml_.name() == u"material") {
                ReadMaterial(&v.rgba);
            } else {
                xml_.skipCurrentElement();
            }
        }
        // Sizes are lengths: a negative one draws as its size.
        v.size = {std::abs(v.size.x), std::abs(v.size.y), std::abs(v.size.z)};
        if (!shape) return std::nullopt;
        return v;
    }

    void ReadJoint() {
        RobotJoint joint;
        const QXmlStreamAttributes attributes = xml_.attributes();
        joint.name = attributes.value(QLatin1String("name")).toString().toStdString();
        const QStringView type = attributes.value(QLatin1String("type"));
        // Joints of other types, such as fixed or prismatic, stay still. Limits are taken for
        // revolute ones only, since continuous joints turn without end.
        joint.moves = type == u"revolute" || type == u"continuous";
        const bool limited = type == u"revolute";
        while (xml_.readNextStartElement()) {
            const QXmlStreamAttributes a = xml_.attributes();
            if (xml_.name() == u"parent") {
                joint.parent = a.value(QLatin1String("link")).toString().toStdString();
            } else if (xml_.name() == u"child") {
                joint.child = a.value(QLatin1String("link")).toString().toStdString();
            } else if (xml_.name() == u"origin") {
                joint.origin = Origin(a);
            } else if (xml_.name() == u"axis") {
                // The file may give an axis of any length; "0 0 2" becomes 0, 0, 1.
                joint.axis = Normalized(Triple(a.value(QLatin1String("xyz")), {1, 0, 0}));
            } else if (xml_.name() == u"limit" && limited) {
                joint.limited = true;
                // URDF gives these in radians. A missing bound counts as 0, and a reversed pair is
                // swapped: lower 1.5 with upper -0.5 is kept as -0.5 to 1.5.
                joint.lower = Number(a, "lower", 0);
                joint.upper = Number(a, "upper", 0);
                if (joint.lower > joint.upper) std::swap(joint.lower, joint.upper);
            }
            xml_.skipCurrentElement();
        }
        robot_.joints.push_back(std::move(joint));
    }

    QXmlStreamReader xml_;
    RobotDescription robot_;
    QHash<QString, uint32_t> materials_;
};

}  // namespace

std::optional<RobotDescription> ReadUrdf(const QByteArray& xml, std::string* error) {
    return UrdfParser(xml).Parse(error);
}

std::optional<RobotDescription> ReadUrdfFile(const std::filesystem::path& file,
                                             std::string* error) {
    // Only regular files pass, which keeps out folders and devices, and the size is checked before
    // anything is loaded. With ec the file system calls report failure without throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) ||
        std::filesystem::file_size(file, ec) > static_cast<uintmax_t>(kUrdfFileLimit) || ec) {
        if (error) *error = "cannot read " + file.string();
        return std::nullopt;
    }
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = "cannot read " + file.string();
        return std::nullopt;
    }
    // The read has the limit too, as the file may have grown since the check.
    return ReadUrdf(in.read(kUrdfFileLimit), error);
}

}  // namespace pelvano
