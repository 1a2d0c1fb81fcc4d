/*
 * Reads and writes the map from pose sliders to robot joints, and works out where the links stand
 * for a pose. AnglesOf turns slider values into radians by joint name, and LinkFrames takes those
 * angles and multiplies transforms from the root links outwards, using the vector and Frame
 * functions. CheckDescription tests the tree rules beforehand; LinkFrames still ends when they are
 * broken, leaving links it cannot place at the identity frame. Links, joints and bindings refer to
 * each other by name.
 */
#include "editing/robot_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "base/text.h"

namespace pelvano {

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(double k, Vec3 v) { return {k * v.x, k * v.y, k * v.z}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A vector of zero length has no direction; the x axis stands in for it, which avoids a division
// by zero and matches the default joint axis.
Vec3 Normalized(Vec3 v) {
    const double n = std::sqrt(Dot(v, v));
    return n > 0 ? (1 / n) * v : Vec3{1, 0, 0};
}

// Leaves out the translation, so it suits directions; Apply is the one for points.
Vec3 Rotate(const Frame& f, Vec3 v) {
    const auto& r = f.r;
    return {r[0] * v.x + r[1] * v.y + r[2] * v.z, r[3] * v.x + r[4] * v.y + r[5] * v.z,
            r[6] * v.x + r[7] * v.y + r[8] * v.z};
}

Vec3 Apply(const Frame& f, Vec3 p) { return Rotate(f, p) + f.t; }

// The product applies b first and then a: Apply(a * b, p) equals Apply(a, Apply(b, p)). Swapping
// the operands gives a different place.
Frame operator*(const Frame& a, const Frame& b) {
    Frame out;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += a.r[i * 3 + k] * b.r[k * 3 + j];
            out.r[i * 3 + j] = sum;
        }
    }
    out.t = Apply(a, b.t);
    return out;
}

// The roll acts first and the yaw last. A yaw of 90 degrees alone gives the rows 0 -1 0, 1 0 0, 0
// 0 1, which turn the x axis into the y axis.
Frame FromXyzRpy(Vec3 xyz, Vec3 rpy) {
    const double cr = std::cos(rpy.x), sr = std::sin(rpy.x);
    const double cp = std::cos(rpy.y), sp = std::sin(rpy.y);
    const double cy = std::cos(rpy.z), sy = std::sin(rpy.z);
    Frame f;
    // R = Rz(yaw) * Ry(pitch) * Rx(roll)
    f.r = {cy * cp,
           cy * sp * sr - sy * cr,
           cy * sp * cr + sy * sr,
           sy * cp,
           sy * sp * sr + cy * cr,
           sy * sp * cr - cy * sr,
           -sp,
           cp * sr,
           cp * cr};
    f.t = xyz;
    return f;
}

// Rodrigues' formula for a right-handed turn: 90 degrees about z takes x to y. The translation
// stays zero, so the axis passes through the origin.
Frame AxisRotation(Vec3 axis, double angle) {
    const Vec3 u = Normalized(axis);
    const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    Frame f;
    f.r = {c + u.x * u.x * k,       u.x * u.y * k - u.z * s, u.x * u.z * k + u.y * s,
           u.y * u.x * k + u.z * s, c + u.y * u.y * k,       u.y * u.z * k - u.x * s,
           u.z * u.x * k - u.y * s, u.z * u.y * k + u.x * s, c + u.z * u.z * k};
    return f;
}

namespace {

int LinkIndex(const RobotDescription& robot, const std::string& name) {
    for (size_t i = 0; i < robot.links.size(); ++i) {
        if (robot.links[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

// Reports the first problem found. The order matters: the walk for loops relies on the earlier
// checks that each name is unique and each child has one parent.
std::optional<std::string> CheckDescription(const RobotDescription& robot) {
    if (robot.links.empty()) return "the description has no links";
    std::set<std::string> names;
    for (const RobotLink& l : robot.links) {
        if (!names.insert(l.name).second) return "the link \"" + l.name + "\" is named twice";
    }
    std::set<std::string> children;
    for (const RobotJoint& j : robot.joints) {
        if (LinkIndex(robot, j.parent) < 0 || LinkIndex(robot, j.child) < 0) {
            return "the joint \"" + j.name + "\" names a link the description does not have";
        }
        if (!children.insert(j.child).second) {
            return "the link \"" + j.child + "\" has two parent joints";
        }
    }
    // With one parent per link, a loop is a chain of parents that never reaches a root.
    for (const RobotLink& l : robot.links) {
        std::string at = l.name;
        for (size_t steps = 0;; ++steps) {
            // A chain without a loop can follow each joint once at most. For A under B and B under
            // A there are two joints, so the walk from A stops at step 3.
            if (steps > robot.joints.size()) return "the joints form a loop";
            const auto j = std::find_if(robot.joints.begin(), robot.joints.end(),
                                        [&](const RobotJoint& x) { return x.child == at; });
            if (j == robot.joints.end()) break;
            at = j->parent;
        }
    }
    return std::nullopt;
}

std::vector<Frame> LinkFrames(const RobotDescription& robot, const JointAngles& angles) {
    const size_t n = robot.links.size();
    std::vector<Frame> frames(n);
    std::vector<int> parentJoint(n, -1);
    for (size_t j = 0; j < robot.joints.size(); ++j) {
        const int child = LinkIndex(robot, robot.joints[j].child);
        // If several joints name the same child, the last one counts.
        if (child >= 0) parentJoint[static_cast<size_t>(child)] = static_cast<int>(j);
    }
    std::vector<char> done(n, 0);
    // Each pass places the links whose parent is placed; a well-formed tree needs at most n.
    for (size_t pass = 0; pass <= n; ++pass) {
        bool progress = false;
        for (size_t i = 0; i < n; ++i) {
            if (done[i]) continue;
            const int j = parentJoint[i];
            // A link without a parent joint is a root and keeps the identity frame, so it defines
            // the robot's frame.
            if (j < 0) {
                done[i] = 1;
                progress = true;
                continue;
            }
            const RobotJoint& joint = robot.joints[static_cast<size_t>(j)];
            const int parent = LinkIndex(robot, joint.parent);
            if (parent < 0 || !done[static_cast<size_t>(parent)]) continue;
            double angle = 0;
            // A fixed joint stays at 0 even when the angles hold an entry for its name.
            if (joint.moves) {
                if (auto it = angles.find(joint.name); it != angles.end()) angle = it->second;
                // The limits also hold the default: a joint limited to 0.5-1.0 without an angle
                // stands at 0.5.
                if (joint.limited) angle = std::clamp(angle, joint.lower, joint.upper);
            }
            // Read from left to right: the parent's place, the joint's fixed offset, then the
            // turn. The turn comes last so that the axis is taken in the joint's own frame and the
            // offset does not swing with it.
            frames[i] = frames[static_cast<size_t>(parent)] * joint.origin *
                        AxisRotation(joint.axis, angle);
            done[i] = 1;
            progress = true;
        }
        // Either all links are placed or the rest wait for a parent that never gets placed, so
        // further passes would change nothing.
        if (!progress) break;
    }
    return frames;
}

// ---- Joint map file ----

namespace {

constexpr std::u16string_view kDescriptionKey = u"URDF:";
constexpr std::u16string_view kJointKey = u"JOINT:";

// Map files are a few lines; anything larger is not one.
constexpr uintmax_t kJointMapFileLimit = 1u << 20;

std::string Real(double value) {
    std::u16string text = FormatText(u"%f", {value});
    return ToUtf8(text);
}

}  // namespace

void ReadJointMapFrom(TextFile& file, JointMap& map) {
    // Cleared first, so bindings from an earlier read do not mix with the new ones.
    map = JointMap{};
    std::u16string line, field;
    while (TextReadLine(line, kLineLimitDefault, &file) != 0) {
        if (size_t at = FindKey(line, kDescriptionKey); at != std::u16string::npos) {
            TakeTextField(line, at, field);
            map.description = CutText(field, 259);
            continue;
        }
        size_t at = FindKey(line, kJointKey);
        if (at == std::u16string::npos) continue;
        JointBinding b;
        // `at` carries the reading position from field to field, so the fields must be taken in
        // the order JointMapBytes writes them.
        at = TakeField(line, at, field);
        b.slider = ParseInt(field);
        at = TakeTextField(line, at, field);
        b.joint = ToUtf8(CutText(field, 127));
        at = TakeField(line, at, field);
        const double sign = ParseReal(field);
        // Only the direction is kept: -2.5 becomes -1, and 0 marks the line to be dropped below.
        b.sign = sign < 0 ? -1 : sign > 0 ? 1 : 0;
        at = TakeField(line, at, field);
        b.offsetDegrees = ParseReal(field);
        TakeField(line, at, field);
        b.unitsPerDegree = ParseReal(field);
        // AnglesOf indexes by slider and divides by unitsPerDegree without checks of its own, so
        // unusable lines are dropped here. The negated comparison also catches a NaN, for which a
        // plain "less than" would be false.
        if (b.slider < 0 || b.slider >= AXIS_COUNT || b.sign == 0 || b.joint.empty() ||
            !(std::abs(b.unitsPerDegree) > 1e-9) || !std::isfinite(b.offsetDegrees) ||
            !std::isfinite(b.unitsPerDegree)) {
            continue;
        }
        map.bindings.push_back(b);
    }
}

// On false the map is untouched. True says only that the file was read; the map may still have no
// bindings.
bool ReadJointMap(const std::filesystem::path& file, JointMap& map) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) ||
        std::filesystem::file_size(file, ec) > kJointMapFileLimit || ec) {
        return false;
    }
    TextFilePtr in = TextOpen(file, "r");
    if (!in) return false;
    ReadJointMapFrom(*in, map);
    TextClose(std::move(in));
    return true;
}

std::string JointMapBytes(const JointMap& map) {
    TextFilePtr out = TextOpenMemory();
    TextWrite(out.get(), FormatText(u"ROBOTVIEW:[[%s]]\n", {std::u16string_view(kJointMapKind)}));
    TextWrite(out.get(), FormatText(u"URDF:[[%s]]\n", {std::u16string_view(map.description)}));
    for (const JointBinding& b : map.bindings) {
        const std::string line = "JOINT:[" + std::to_string(b.slider) + "]-[[" + b.joint + "]]-[" +
                                 (b.sign < 0 ? "-1" : "1") + "]-[" + Real(b.offsetDegrees) + "]-[" +
                                 Real(b.unitsPerDegree) + "]\n";
        TextWrite(out.get(), FromUtf8(line));
    }
    // The bytes are taken out before TextClose, which receives ownership of the memory file.
    std::string bytes = out->bytes();
    TextClose(std::move(out));
    return bytes;
}

JointAngles AnglesOf(const JointMap& map, std::span<const int16_t, AXIS_COUNT> values) {
    JointAngles angles;
    for (const JointBinding& b : map.bindings) {
        // With 100 units per degree, sign -1 and offset 10, the value 4500 gives 45, then -45,
        // then -35 degrees, about -0.611 radians. The sign does not affect the offset.
        const double degrees =
            b.sign * (values[static_cast<size_t>(b.slider)] / b.unitsPerDegree) + b.offsetDegrees;
        // When several sliders are bound to one joint, the last binding in the map wins; the
        // angles are not added.
        angles[b.joint] = degrees * std::numbers::pi / 180.0;
    }
    return angles;
}

}  // namespace pelvano
