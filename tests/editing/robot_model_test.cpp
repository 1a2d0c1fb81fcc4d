// The robot view's model without a screen: forward kinematics of a small arm against
// hand-computed places, the joint map file's rules, and the remembered view state.
#include "editing/robot_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "editing/robot_view_state.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

constexpr double kPi = std::numbers::pi;

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

// base -(shoulder, about z)-> upper -(elbow, about z, 0.1 along x)-> fore -(fixed, 0.05 x)-> hand
RobotDescription Arm() {
    RobotDescription r;
    // LinkFrames returns its frames in this order, so index 2 is the fore link and index 3 the
    // hand.
    for (const char* name : {"base", "upper", "fore", "hand"}) r.links.push_back({name, {}});
    RobotJoint shoulder{"shoulder", true, "base", "upper", {}, {0, 0, 1}, true, -kPi / 2, kPi / 2};
    RobotJoint elbow{"elbow", true, "upper", "fore", FromXyzRpy({0.1, 0, 0}, {}), {0, 0, 1}};
    RobotJoint wrist{"wrist", false, "fore", "hand", FromXyzRpy({0.05, 0, 0}, {})};
    r.joints = {shoulder, elbow, wrist};
    return r;
}

TEST(RobotModel, ForwardKinematicsOfAnArm) {
    const RobotDescription arm = Arm();
    // CheckDescription returns a value when something is wrong, so an empty result means that the
    // description was accepted.
    ASSERT_FALSE(CheckDescription(arm));
    struct Case {
        double shoulder, elbow;
        Vec3 fore, hand;
    };
    // In the third case the upper arm points along y and the elbow turns the rest towards -x, so
    // the hand is at x = 0 - 0.05, y = 0.1. In the last, the shoulder is held at 90 degrees and
    // the elbow turns back by 90, which leaves the hand pointing along +x.
    const Case cases[] = {
        {0, 0, {0.1, 0, 0}, {0.15, 0, 0}},
        {kPi / 2, 0, {0, 0.1, 0}, {0, 0.15, 0}},
        {kPi / 2, kPi / 2, {0, 0.1, 0}, {-0.05, 0.1, 0}},
        // Beyond its limit the shoulder stops at 90 degrees; the elbow has no limit.
        {kPi, -kPi / 2, {0, 0.1, 0}, {0.05, 0.1, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<Frame> f =
            LinkFrames(arm, {{"shoulder", c.shoulder}, {"elbow", c.elbow}});
        ExpectNear(f[0].t, {0, 0, 0});
        ExpectNear(f[2].t, c.fore);
        ExpectNear(f[3].t, c.hand);
    }
    // URDF's roll-pitch-yaw: a yaw of 90 degrees turns x into y.
    ExpectNear(Rotate(FromXyzRpy({}, {0, 0, kPi / 2}), {1, 0, 0}), {0, 1, 0});
    // A positive pitch turns x towards -z, which fixes the sense of rotation about y.
    ExpectNear(Rotate(FromXyzRpy({}, {0, kPi / 2, 0}), {1, 0, 0}), {0, 0, -1});
}

TEST(RobotModel, JointMapKeepsOnlyUsableBindings) {
    // The fields are axis, joint name, sign, offset in degrees and units per degree. The last four
    // lines break one rule each: axis 64 is past the last slider, the sign is 0, the scale is 0
    // although the angle divides by it, and the joint name is empty.
    auto in =
        TextOpenBytes(test::Utf16File("ROBOTVIEW:[[ROBOTVIEW_V1]]\nURDF:[[arm.urdf]]\n"
                                      "JOINT:[0]-[[shoulder]]-[1]-[0]-[100]\n"
                                      "JOINT:[1]-[[elbow]]-[-1]-[10]-[50]\n"
                                      "JOINT:[64]-[[far]]-[1]-[0]-[100]\n"
                                      "JOINT:[2]-[[nosign]]-[0]-[0]-[100]\n"
                                      "JOINT:[3]-[[noscale]]-[1]-[0]-[0]\n"
                                      "JOINT:[4]-[[]]-[1]-[0]-[100]\n"));
    JointMap map;
    ReadJointMapFrom(*in, map);
    EXPECT_EQ(map.description, u"arm.urdf");
    ASSERT_EQ(map.bindings.size(), 2u);
    std::array<int16_t, AXIS_COUNT> values{};
    values[0] = 9000;
    values[1] = 1000;
    // Slider 0 gives 1 x 9000 / 100 + 0 = 90 degrees; the angles come out in radians.
    const JointAngles angles = AnglesOf(map, values);
    EXPECT_NEAR(angles.at("shoulder"), kPi / 2, 1e-12);
    // -1 x 1000 / 50 + 10 = -10 degrees.
    EXPECT_NEAR(angles.at("elbow"), -10 * kPi / 180, 1e-12);

    // Written and read back, the map is the same.
    auto back = TextOpenBytes(JointMapBytes(map));
    JointMap again;
    ReadJointMapFrom(*back, again);
    ASSERT_EQ(again.bindings.size(), 2u);
    EXPECT_EQ(again.bindings[1].joint, "elbow");
    EXPECT_EQ(again.bindings[1].sign, -1);
    EXPECT_EQ(again.bindings[1].unitsPerDegree, 50);
}

TEST(RobotModel, LoopsAndStrangersAreRefused) {
    RobotDescription r = Arm();
    // This joint gives base a parent too, so the chain closes and no root link is left.
    r.joints.push_back({"back", false, "hand", "base"});
    EXPECT_TRUE(CheckDescription(r));
    r = Arm();
    r.joints[1].parent = "nowhere";
    EXPECT_TRUE(CheckDescription(r));
    EXPECT_TRUE(CheckDescription(RobotDescription{}));
}

TEST(RobotModel, ViewStateIsKeptAndHeldInRange) {
    test::TempDir dir;
    EXPECT_EQ(ReadRobotViewState(dir.path()), RobotViewState{});
    ASSERT_TRUE(WriteRobotViewState(dir.path(), {true, 500, 300}));
    EXPECT_EQ(ReadRobotViewState(dir.path()), (RobotViewState{true, 500, 300}));
    test::WriteBytes(dir / kViewStateFileName,
                     test::Utf16File("ROBOTVIEW_OPEN:[1]\nROBOTVIEW_SIZE:[5]-[99999]\n"));
    // The open flag is taken over, while the first size is raised from 5 to 120 and the second
    // lowered from 99999 to 4000.
    EXPECT_EQ(ReadRobotViewState(dir.path()), (RobotViewState{true, 120, 4000}));
}

}  // namespace
}  // namespace pelvano
