// A robot as the robot view draws it: links with simple shapes, revolute joints between them
// (the tree of a URDF robot description), and which pose slider turns which joint. Forward
// kinematics gives every link's place for a pose's values.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/slider_defs.h"
#include "base/text_format.h"

namespace pelvano {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(double k, Vec3 v);
double Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
Vec3 Normalized(Vec3 v);

// A rigid transform: rotation (row-major) then translation.
struct Frame {
    std::array<double, 9> r{1, 0, 0, 0, 1, 0, 0, 0, 1};
    Vec3 t;
};
Frame operator*(const Frame& a, const Frame& b);
Vec3 Apply(const Frame& f, Vec3 p);
Vec3 Rotate(const Frame& f, Vec3 v);
// URDF's origin: translation xyz, rotation roll-pitch-yaw about fixed x, y, z.
Frame FromXyzRpy(Vec3 xyz, Vec3 rpy);
// A rotation of `angle` radians about `axis` (need not be unit length).
Frame AxisRotation(Vec3 axis, double angle);

enum class ShapeKind { Box, Cylinder, Sphere };

struct Visual {
    ShapeKind kind = ShapeKind::Box;
    Vec3 size;     // box: x, y, z; cylinder: radius, length, -; sphere: radius, -, -
    Frame origin;  // in the link's frame
    uint32_t rgba = 0xB0B8C8FF;
};

struct RobotLink {
    std::string name;
    std::vector<Visual> visuals;
};

struct RobotJoint {
    std::string name;
    bool moves = false;  // revolute or continuous; fixed joints do not move
    std::string parent;
    std::string child;
    Frame origin;
    Vec3 axis{1, 0, 0};
    bool limited = false;
    double lower = 0, upper = 0;  // radians
};

struct RobotDescription {
    std::string name;
    std::vector<RobotLink> links;
    std::vector<RobotJoint> joints;
};

// What is wrong with a description (a joint naming a link that does not exist, a link with
// two parents, a loop, no links); nothing when it can be drawn.
std::optional<std::string> CheckDescription(const RobotDescription& robot);

// Joint name to angle in radians.
using JointAngles = std::map<std::string, double>;

// The place of every link in the robot's frame, in the order of `robot.links`. Joints without
// an angle stand at 0; angles beyond a joint's limits are held at the limit.
std::vector<Frame> LinkFrames(const RobotDescription& robot, const JointAngles& angles);

// ---- Which slider turns which joint ----

struct JointBinding {
    int slider = 0;
    std::string joint;
    double sign = 1;
    double offsetDegrees = 0;
    double unitsPerDegree = 100;
};

struct JointMap {
    std::u16string description;  // the URDF file, relative to the map file's folder
    std::vector<JointBinding> bindings;
};

inline constexpr const char* kJointMapFileName = "robot_view.ini";
inline constexpr const char16_t* kJointMapKind = u"ROBOTVIEW_V1";

// "ROBOTVIEW:[[ROBOTVIEW_V1]]", "URDF:[[file]]", then per slider
// "JOINT:[slider]-[[joint]]-[sign]-[offset degrees]-[units per degree]". Sliders outside
// 0-63, a sign of 0 and 0 units per degree are left out.
void ReadJointMapFrom(TextFile& file, JointMap& map);
bool ReadJointMap(const std::filesystem::path& file, JointMap& map);
std::string JointMapBytes(const JointMap& map);

// The joint angles a pose's values give.
JointAngles AnglesOf(const JointMap& map, std::span<const int16_t, AXIS_COUNT> values);

}  // namespace pelvano
