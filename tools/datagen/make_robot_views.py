#!/usr/bin/env python3
"""Writes the robot descriptions the robot view draws: a URDF file and the joint map
(robot_view.ini, our text format: UTF-16LE with BOM, CR LF) for the humanoid model, the
temporary project (the humanoid) and the template model (five six-joint arms, one per
connector). Usage: make_robot_views.py RESOURCES_FOLDER"""
import math
import os
import sys

GREY = "0.78 0.80 0.84 1"
DARK = "0.30 0.33 0.38 1"
ACCENT = "0.95 0.55 0.15 1"


def f(x):
    return ("%.4f" % x).rstrip("0").rstrip(".") if x != 0 else "0"


def v3(a):
    return " ".join(f(x) for x in a)


class Urdf:
    def __init__(self, name):
        self.lines = ['<?xml version="1.0"?>', '<robot name="%s">' % name,
                      '  <material name="body"><color rgba="%s"/></material>' % GREY,
                      '  <material name="joint"><color rgba="%s"/></material>' % DARK,
                      '  <material name="accent"><color rgba="%s"/></material>' % ACCENT]

    def link(self, name, visuals):
        self.lines.append('  <link name="%s">' % name)
        for shape, dims, xyz, rpy, material in visuals:
            self.lines.append('    <visual>')
            self.lines.append('      <origin xyz="%s" rpy="%s"/>' % (v3(xyz), v3(rpy)))
            if shape == "box":
                geometry = '<box size="%s"/>' % v3(dims)
            elif shape == "cylinder":
                geometry = '<cylinder radius="%s" length="%s"/>' % (f(dims[0]), f(dims[1]))
            else:
                geometry = '<sphere radius="%s"/>' % f(dims[0])
            self.lines.append('      <geometry>%s</geometry>' % geometry)
            self.lines.append('      <material name="%s"/>' % material)
            self.lines.append('    </visual>')
        self.lines.append('  </link>')

    def joint(self, name, parent, child, xyz, axis, lower_deg, upper_deg):
        self.lines.append('  <joint name="%s" type="revolute">' % name)
        self.lines.append('    <parent link="%s"/>' % parent)
        self.lines.append('    <child link="%s"/>' % child)
        self.lines.append('    <origin xyz="%s" rpy="0 0 0"/>' % v3(xyz))
        self.lines.append('    <axis xyz="%s"/>' % v3(axis))
        self.lines.append('    <limit lower="%s" upper="%s" effort="1" velocity="6"/>' %
                          (f(math.radians(lower_deg)), f(math.radians(upper_deg))))
        self.lines.append('  </joint>')

    def text(self):
        return "\n".join(self.lines + ["</robot>", ""])


def limb_visual(length, radius):
    # A link hanging down from its joint: a joint ball and a rod.
    return [("sphere", (radius * 1.25,), (0, 0, 0), (0, 0, 0), "joint"),
            ("cylinder", (radius, length), (0, 0, -length / 2), (0, 0, 0), "body")]


def humanoid():
    u = Urdf("Humanoid20")
    joints = []  # (slider, joint, sign)
    u.link("pelvis", [("box", (0.06, 0.10, 0.03), (0, 0, 0), (0, 0, 0), "body")])
    u.link("torso", [("box", (0.07, 0.12, 0.10), (0, 0, 0.065), (0, 0, 0), "body"),
                     ("box", (0.01, 0.05, 0.04), (0.037, 0, 0.08), (0, 0, 0), "accent")])
    u.joint("waist", "pelvis", "torso", (0, 0, 0.015), (0, 0, 1), -60, 60)
    joints.append((1, "waist", 1))
    u.link("head", [("sphere", (0.032,), (0, 0, 0.035), (0, 0, 0), "body"),
                    ("box", (0.012, 0.04, 0.014), (0.03, 0, 0.04), (0, 0, 0), "accent")])
    u.joint("neck", "torso", "head", (0, 0, 0.118), (0, 0, 1), -90, 90)
    joints.append((0, "neck", 1))
    # Arms: shoulder pitch, roll, elbow. The left side turns the other way (its sliders are
    # mirrored), so its map entries carry the sign -1.
    for side, y, first, sign, roll_axis in (("r", -0.075, 2, 1, (-1, 0, 0)),
                                            ("l", 0.075, 5, -1, (1, 0, 0))):
        u.link(side + "_shoulder", [("sphere", (0.016,), (0, 0, 0), (0, 0, 0), "joint")])
        u.joint(side + "_shoulder_pitch", "torso", side + "_shoulder", (0, y, 0.1), (0, -1, 0),
                -135, 135)
        u.link(side + "_upper_arm", limb_visual(0.065, 0.012))
        u.joint(side + "_shoulder_roll", side + "_shoulder", side + "_upper_arm", (0, 0, 0),
                roll_axis, -135, 135)
        u.link(side + "_forearm", limb_visual(0.065, 0.011) +
               [("sphere", (0.014,), (0, 0, -0.07), (0, 0, 0), "accent")])
        u.joint(side + "_elbow", side + "_upper_arm", side + "_forearm", (0, 0, -0.065),
                (0, -1, 0), -135, 135)
        joints += [(first, side + "_shoulder_pitch", sign), (first + 1, side + "_shoulder_roll", sign),
                   (first + 2, side + "_elbow", sign)]
    # Legs: hip yaw, roll, pitch, knee, ankle pitch, roll.
    for side, y, first, sign, roll_axis in (("r", -0.03, 8, 1, (-1, 0, 0)),
                                            ("l", 0.03, 14, -1, (1, 0, 0))):
        u.link(side + "_hip", [("sphere", (0.015,), (0, 0, 0), (0, 0, 0), "joint")])
        u.joint(side + "_hip_yaw", "pelvis", side + "_hip", (0, y, -0.02), (0, 0, 1), -90, 90)
        u.link(side + "_hip_block", [("box", (0.03, 0.03, 0.02), (0, 0, -0.005), (0, 0, 0), "joint")])
        u.joint(side + "_hip_roll", side + "_hip", side + "_hip_block", (0, 0, 0), roll_axis,
                -90, 90)
        u.link(side + "_thigh", limb_visual(0.075, 0.014))
        u.joint(side + "_hip_pitch", side + "_hip_block", side + "_thigh", (0, 0, -0.01),
                (0, -1, 0), -135, 135)
        u.link(side + "_shin", limb_visual(0.075, 0.013))
        u.joint(side + "_knee", side + "_thigh", side + "_shin", (0, 0, -0.075), (0, 1, 0),
                -135, 135)
        u.link(side + "_ankle", [("sphere", (0.012,), (0, 0, 0), (0, 0, 0), "joint")])
        u.joint(side + "_ankle_pitch", side + "_shin", side + "_ankle", (0, 0, -0.075),
                (0, -1, 0), -90, 90)
        u.link(side + "_foot", [("box", (0.085, 0.045, 0.012), (0.012, 0, -0.018), (0, 0, 0),
                                 "body")])
        u.joint(side + "_ankle_roll", side + "_ankle", side + "_foot", (0, 0, 0), roll_axis,
                -60, 60)
        names = ["hip_yaw", "hip_roll", "hip_pitch", "knee", "ankle_pitch", "ankle_roll"]
        joints += [(first + i, side + "_" + n, sign) for i, n in enumerate(names)]
    return u.text(), joints


def template():
    u = Urdf("Template30")
    u.link("base", [("box", (0.08, 0.34, 0.02), (0, 0, 0.01), (0, 0, 0), "body")])
    joints = []
    for c in range(5):
        y = -0.14 + 0.07 * c
        parent = "base"
        offset = (0, y, 0.02)
        for k in range(6):
            name = "cn%d_%d" % (c + 1, k + 1)
            length = 0.03
            visuals = [("sphere", (0.009,), (0, 0, 0), (0, 0, 0), "joint"),
                       ("cylinder", (0.007, length), (0, 0, length / 2), (0, 0, 0),
                        "accent" if k == 5 else "body")]
            u.link(name, visuals)
            axis = (0, 0, 1) if k % 3 == 0 else ((0, 1, 0) if k % 3 == 1 else (1, 0, 0))
            u.joint(name, parent, name, offset, axis, -135, 135)
            joints.append((c * 6 + k, name, 1))
            parent = name
            offset = (0, 0, length)
    return u.text(), joints


def joint_map(urdf_name, joints):
    lines = ["ROBOTVIEW:[[ROBOTVIEW_V1]]", "URDF:[[%s]]" % urdf_name]
    for slider, joint, sign in joints:
        lines.append("JOINT:[%d]-[[%s]]-[%d]-[0.000000]-[100.000000]" % (slider, joint, sign))
    text = "\r\n".join(lines) + "\r\n"
    return b"\xff\xfe" + text.encode("utf-16-le")


def main():
    root = sys.argv[1]
    human, human_joints = humanoid()
    rack, rack_joints = template()
    for folder, urdf_name, urdf, joints in (
            ("models/humanoid", "humanoid.urdf", human, human_joints),
            ("temp", "humanoid.urdf", human, human_joints),
            ("models/template", "template.urdf", rack, rack_joints)):
        target = os.path.join(root, folder)
        with open(os.path.join(target, urdf_name), "w", encoding="utf-8", newline="\n") as out:
            out.write(urdf)
        with open(os.path.join(target, "robot_view.ini"), "wb") as out:
            out.write(joint_map(urdf_name, joints))


if __name__ == "__main__":
    main()
