#!/usr/bin/env python3
"""Writes the data Pelvano ships in its program folder.

    resources/defrobots.dat            the robot-model list
    resources/models/template/         a robot of one's own: 30 axes, one per servo output
    resources/models/humanoid/         a 20-joint small humanoid with a voice axis, and
                                       sample motions (motion\\), two auto-demo scripts and
                                       an operation map (script\\) on mode switches 0-2
    resources/temp/                    the temporary project (the humanoid, named like a
                                       fresh board so the first connection just works)

Every file is in the program's own text format: UTF-16LE with the byte-order mark FF FE,
a CR before every LF, records formatted exactly as the program's writers format them.
The slider layout is computed from the sizes of the skins in resources/skins, so run
tools/skingen first when the skins change (tools/regenerate-data does both).

Usage: make_data.py [RESOURCES_FOLDER]   (default: the resources folder of this checkout)
"""

import os
import shutil
import struct
import sys

AXIS_COUNT = 64
SERVO_COUNT = 30
VOICE_COUNT = 256
MODE_SWITCH_COUNT = 10

# Skins of the display settings, by kind; base flag 0 resolves them against the program
# folder, so every project made from a model shares the installed skins.
SKINS = [
    "skins\\pose_background.bmp",
    "skins\\pose_slider.bmp",
    "skins\\pose_knob.bmp",
    "skins\\pose_spin.bmp",
    "skins\\pose_reference.bmp",
    "skins\\pose_knob_shadow.bmp",
    "skins\\motion_background.bmp",
    "skins\\motion_slider.bmp",
    "skins\\motion_knob.bmp",
    "skins\\motion_spin.bmp",
    "skins\\motion_digits.bmp",
    "skins\\motion_signal.bmp",
]

# The servos both models assume: the pulse is 1.5 ms (22500 ticks of 1/15 MHz) at 0 and
# moves 800 us for 135 degrees; with 100 units per degree the output coefficient is
# 12000 * 0x8000 / 13500.
UNITS_PER_DEGREE = 100.0
SERVO_BASE = 22500
SERVO_COEFFICIENT = 29127
SERVO_RANGE = 13500

# Window-level values: the editor opens at 880 x 640 with 60 % for the pose area.
SPLIT = 0.6
CLIENT = (880, 640)

# Slider texts: a fixed-pitch Japanese face, 12 pixels, on the skins' backdrop colour.
FONT_FACE = "Noto Sans Mono CJK JP"
FONT_HEIGHT = -12          # negative: character height in pixels
FONT_LINE = 17             # line height of that face at that size
FONT_HALF_WIDTH = 6        # advance of a half-width character
FONT_QUALITY = 4           # antialiased
FONT_PITCH_FAMILY = 0x31   # fixed pitch, modern family
FONT_CHARSET = 128         # Shift-JIS
BACKDROP = (40, 44, 52)
TEXT_CENTRE = (226, 230, 236)
TEXT_RIGHT = (158, 198, 255)   # the robot's right side (left on screen)
TEXT_LEFT = (255, 194, 146)    # the robot's left side

ATTR_NONE, ATTR_CENTRE, ATTR_RIGHT, ATTR_LEFT = 0, 1, 2, 3
FORMAT_ANGLE, FORMAT_VOICE = 2, 4
FLAG_A_DISPLAY_INVERTED = 0x1
FLAG_B_DISABLED, FLAG_B_SHOW_NAME, FLAG_B_SIGN_INVERTED, FLAG_B_ABSOLUTE = 0x1, 0x4, 0x8, 0x10
# What a mode switch starts.
KIND_OPERATION_MAP, KIND_AUTO_DEMO = 0, 1


class TextWriter:
    """Collects text with bare LFs and saves it the way the program's writer does."""

    def __init__(self):
        self.parts = []

    def write(self, text):
        self.parts.append(text)

    def save(self, path):
        text = "".join(self.parts)
        assert "\r" not in text
        data = b"\xff\xfe" + text.replace("\n", "\r\n").encode("utf-16-le")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def bmp_size(path):
    with open(path, "rb") as f:
        header = f.read(26)
    if header[:2] != b"BM":
        raise SystemExit(f"{path}: not a BMP file")
    width, height = struct.unpack_from("<ii", header, 18)
    return width, abs(height)


# ---------------------------------------------------------------------------------------
# Records


class Slider:
    def __init__(self, **fields):
        self.name = ""
        self.x = 0
        self.y = 0
        self.upper_text = ""
        self.lower_text = ""
        self.text = TEXT_CENTRE
        self.attribute = ATTR_NONE
        self.partner = 0
        self.format = FORMAT_ANGLE
        self.decimals = 1
        self.units = UNITS_PER_DEGREE
        self.lower = -SERVO_RANGE
        self.upper = SERVO_RANGE
        self.step = 100
        self.flags_a = 0
        self.flags_b = FLAG_B_DISABLED
        self.__dict__.update(fields)


def write_sliders(path, sliders):
    w = TextWriter()
    w.write("_CENTER_BAR:[%f]-[%d]\n" % (SPLIT, 0))
    w.write("_WINDOW_SIZW:[%d]-[%d]\n\n" % CLIENT)
    for axis, s in enumerate(sliders):
        assert len(s.name) <= 15 and len(s.upper_text) <= 9 and len(s.lower_text) <= 9
        assert s.lower < s.upper and -32768 <= s.lower and s.upper <= 32767
        w.write("_NUMBER:[%02d]\n" % axis)
        w.write("_AXISNAME:[[%s]]\n" % s.name)
        w.write("_POSITION:[%d]-[%d]\n" % (s.x, s.y))
        w.write("_MESSAGE:[[%s]]-[[%s]]\n" % (s.upper_text, s.lower_text))
        w.write("_FONT:[%d]-[%d]-[%d]-[%d]-[%d]-[%d]-[%d]-[%d]-[%d,%d,%d]-[%d,%d,%d]-[%d]-[%d]-[[%s]]\n"
                % ((FONT_HEIGHT, 0, 0, FONT_QUALITY, FONT_PITCH_FAMILY, FONT_CHARSET, 0, 0)
                   + s.text + BACKDROP + (400, 0, FONT_FACE)))
        w.write("_PAIR:[%d]-[%d]\n" % (s.attribute, s.partner))
        w.write("_PUTSTYLE:[%d]-[%d]-[%.4f]\n" % (s.format, s.decimals, s.units))
        w.write("_DIVISION:[%d]-[%d]-[%d]\n" % (s.lower, s.upper, s.step))
        w.write("_FLAG:[%d]-[%d]\n" % (s.flags_a, s.flags_b))
        w.write("\n")
    w.save(path)


def write_reference_poses(path, poses, current=0):
    """poses: (name, {axis: value}) in list order."""
    w = TextWriter()
    w.write("MAINDEFPOS_NUM:[%d]\n\n" % current)
    for name, values in poses:
        axes = sorted(values)
        w.write("DEFPOS:[[%s]]\n" % name)
        w.write("AXISENABLE:[%s]\n" % ",".join("%d" % a for a in axes))
        w.write("DEFPOS_VALUE:[%s]\n" % ",".join("0x%04x" % (values[a] & 0xFFFF) for a in axes))
        w.write("\n")
    w.save(path)


class Servo:
    def __init__(self, name="", axis=0, lower=0, upper=0, delay=0, coefficient=0):
        self.name, self.axis, self.lower, self.upper = name, axis, lower, upper
        self.delay, self.coefficient = delay, coefficient


def write_rom_settings(path, rom):
    w = TextWriter()
    w.write("MASTER_CLOCK:[%d]\n" % rom["master_clock"])
    w.write("BATTERY_SETTING:[%.4f]-[%.4f]\n"
            % (rom["battery_alarm"] * 0.001, rom["battery_shutdown"] * 0.001))
    w.write("VOICE_SETTING:[%d]-[%d]-[%d]\n"
            % (rom["voice_output"], rom["amplifier"], rom["voice_variable"]))
    w.write("BOOTTIMER:[%d]\n" % rom["boot_timer"])
    w.write("INTERPOlATION_SETTING:[%s]\n" % ",".join("%d" % i for i in rom["interpolation"]))
    w.write("\n")
    for s in rom["servos"]:
        assert len(s.name) <= 15
        w.write("MOTORNAME:[[%s]]\n" % s.name)
        w.write("MOTOR_VARINDEX:[%d]-[%d]-[%d]\n" % (s.axis, 0, 0))
        w.write("MOTOR_LIMIT:[%d]-[%d]\n" % (s.lower, s.upper))
        w.write("MOTOR_PWON_DELAY:[%d]\n" % s.delay)
        w.write("MOTOR_COEFFICIENT:[%d]-[%d]\n" % (s.coefficient, 0))
        w.write("MOTOR_BASE:[%d]\n" % SERVO_BASE)
        w.write("\n")
    w.write("\n")
    w.save(path)


def write_mode_voice_table(path, switches=None):
    """switches: {switch number: (kind, stored path)}; the others start nothing."""
    switches = switches or {}
    w = TextWriter()
    for switch in range(MODE_SWITCH_COUNT):
        kind, stored = switches.get(switch, (KIND_OPERATION_MAP, ""))
        w.write("MODESW:[%d]-[%d]-[[%s]]\n" % (switch, kind, stored))
    w.write("\n")
    for entry in range(VOICE_COUNT):
        w.write("VOICE:[%d]-[[%s]]-[%d]\n" % (entry, "", 1))
    w.save(path)


def write_display_settings(path):
    w = TextWriter()
    # Every command button and both spins; index 24 has no button.
    w.write("_TOOLBAR_ENABLE:[%d]-[%s]\n" % (1, ",".join("%d" % i for i in range(24))))
    w.write("_STATUSWINDOW_ENABLE:[%d]-[%d]-[%d]\n" % (0, 120, 120))
    w.write("_WALLPAPER_ENABLE:[%d]-[%d]\n" % (1, 1))
    w.write("\n")
    for kind, skin in enumerate(SKINS):
        w.write("_SKINDATA_FILEPATH:[%d]-[%d]-[[%s]]\n" % (kind, 0, skin))
    w.save(path)


class MotionPose:
    """One pose of a motion file: its transition time in control periods, the values by
    axis (axes left out are 0) and the next and break pose numbers (-1 none)."""

    def __init__(self, time, values, next_pose, break_pose=-1):
        self.time, self.values = time, values
        self.next_pose, self.break_pose = next_pose, break_pose


def write_motion(path, sliders, poses):
    w = TextWriter()
    w.write("_MOTION_FORMAT:[ %s ]\n" % "POSEDEF_WORD_N")
    w.write("_ENABLE_AXIS:[%d]\n" % AXIS_COUNT)
    for p in poses:
        # The upper-case prefix marks a slider that is not in use.
        tokens = ",".join(("0X" if sliders[axis].flags_b & FLAG_B_DISABLED else "0x")
                          + "%04x" % (p.values.get(axis, 0) & 0xFFFF)
                          for axis in range(AXIS_COUNT))
        w.write("_POSE:[%d]-[%s]-[%d]-[%d]-[[%s]]\n"
                % (p.time, tokens, p.next_pose, p.break_pose, ""))
    w.save(path)


LOOP_FOREVER = -1


def write_auto_demo(path, memo, startup, entries):
    """entries: (stored motion path, loop count) in list order."""
    assert len(memo) <= 127
    w = TextWriter()
    w.write("SCRIPT:[[%s]]\n\n" % "AUTODEMO_V1")
    w.write("AUTODEMO:[%d]-[[%s]]\n" % (len(entries), memo))
    w.write("STARTUPMOT_FILE:[[%s]]\n\n" % startup)
    for motion, loops in entries:
        assert loops == LOOP_FOREVER or 0 <= loops <= 127
        w.write("AUTODEMO_FILE:[%d]-[[%s]]\n" % (loops, motion))
    w.save(path)


MAP_COUNT, MAP_ROWS, ANALOG_CONDITIONS = 4, 27, 4


def write_operation_map(path, maps):
    """maps: up to four (name, {row: (stored motion path, accept, interrupt)}), all enabled;
    the maps not given are unused and empty. No analog conditions."""
    w = TextWriter()
    w.write("SCRIPT:[[%s]]\n\n" % "PROPOMAP_V1")
    for k in range(MAP_COUNT):
        name, rows = maps[k] if k < len(maps) else ("", {})
        assert len(name) <= 127 and (not rows or rows.get(0)), "an enabled map needs idling"
        w.write("PROPOMAP_NAME:[%d]-[[%s]]\n" % (k, name))
        w.write("PROPOMAP_ENABLE:[%d]\n\n" % (1 if rows else 0))
        for r in range(MAP_ROWS):
            motion, accept, interrupt = rows.get(r, ("", 0, 0))
            w.write("PROPOMAP_FILE:[%d]-[%d]-[%d]-[[%s]]\n" % (r, accept, interrupt, motion))
        for c in range(ANALOG_CONDITIONS):
            w.write("PROPOMAP_ANALOG:[%d]-[%d]-[%d]-[%d]\n" % (c, 0, 0, 0))
    w.save(path)


def stored_path(folder, name):
    """A file of the project as the program stores it: relative, ".\\" first."""
    return ".\\" + folder + "\\" + name


def file_of(model_folder, stored):
    return os.path.join(model_folder, *stored.split("\\")[1:])


SETTINGS_FILES = ("tavo_rom.ini", "tavo_sys.ini", "tavo_map.ini", "tavo_defpos.ini",
                  "tavo_sld.ini")


def write_project(path, robot_name):
    assert len(robot_name) <= 15
    w = TextWriter()
    rom, sys_, map_, defpos, sld = SETTINGS_FILES
    w.write("MODELNAME:[[%s]]\n" % robot_name)
    w.write("ROMINI:[[%s]]\n" % rom)
    w.write("SYSINI:[[%s]]\n" % sys_)
    w.write("MAPINI:[[%s]]\n" % map_)
    w.write("DEFPOSINI:[[%s]]\n" % defpos)
    w.write("SLDINI:[[%s]]\n" % sld)
    w.save(path)


# Folders of a model that hold its sample files; the generator owns them and writes them
# afresh, so a sample that is dropped here does not linger.
SAMPLE_FOLDERS = ("motion", "script")


def write_model(folder, project_name, robot_name, model):
    write_project(os.path.join(folder, project_name), robot_name)
    write_sliders(os.path.join(folder, "tavo_sld.ini"), model["sliders"])
    write_reference_poses(os.path.join(folder, "tavo_defpos.ini"), model["poses"])
    write_rom_settings(os.path.join(folder, "tavo_rom.ini"), model["rom"])
    write_display_settings(os.path.join(folder, "tavo_sys.ini"))

    for sample in SAMPLE_FOLDERS:
        shutil.rmtree(os.path.join(folder, sample), ignore_errors=True)
    for stored, poses in model.get("motions", {}).items():
        write_motion(file_of(folder, stored), model["sliders"], poses)
    for stored, (memo, startup, entries) in model.get("demos", {}).items():
        write_auto_demo(file_of(folder, stored), memo, startup, entries)
    for stored, maps in model.get("maps", {}).items():
        write_operation_map(file_of(folder, stored), maps)
    switches = model.get("switches", {})
    for kind, stored in switches.values():
        assert stored in (model["demos"] if kind == KIND_AUTO_DEMO else model["maps"]), stored
    write_mode_voice_table(os.path.join(folder, "tavo_map.ini"), switches)


# ---------------------------------------------------------------------------------------
# Layout


class Layout:
    """Three columns of sliders that fit the pose area of the default window."""

    SIDE_TEXT = 3  # characters of room each side of a row: a blank and one full-width sign

    def __init__(self, skins):
        self.bar_w, self.bar_h = bmp_size(os.path.join(skins, "pose_slider.bmp"))
        self.spin_w, _ = bmp_size(os.path.join(skins, "pose_spin.bmp"))
        row = self.spin_w + self.bar_w
        side = self.SIDE_TEXT * FONT_HALF_WIDTH
        # The pose area is the split position less one pixel wide; inside its one-pixel
        # border the sliders keep a margin of 3 pixels on either side.
        margin = 3
        width = int(CLIENT[0] * SPLIT) - 1 - 2 - 2 * margin
        left = margin + side
        right = margin + width - side - row
        self.columns = (left, (left + right) // 2, right)
        for x in self.columns:
            assert x - side >= margin and x + row + side <= margin + width
        # A slider takes its name line above the bar and its value line below.
        self.half_height = self.bar_h // 2 + FONT_LINE


def sign_texts(positive, negative, inverted):
    """Side texts for a slider whose displayed value grows to the right on screen.

    The upper-side text belongs to the upper limit of the stored value. A display-inverted
    slider draws that end, and its text, on the left."""
    if inverted:
        return negative + " ", " " + positive
    return " " + positive, negative + " "


# ---------------------------------------------------------------------------------------
# The template: a robot of one's own


def template_model(layout):
    names = ["CN%d-%d" % (k // 6 + 1, k % 6 + 1) for k in range(SERVO_COUNT)]
    sliders = []
    rows = 10
    top = layout.half_height + 8
    pitch = 56
    for axis in range(AXIS_COUNT):
        slot = axis % (3 * rows)
        column, row = divmod(slot, rows)
        enabled = axis < SERVO_COUNT
        upper, lower = sign_texts("+", "-", False)
        sliders.append(Slider(
            name=names[axis] if enabled else "軸%02d" % axis,
            x=layout.columns[column], y=top + row * pitch,
            upper_text=upper, lower_text=lower,
            flags_b=FLAG_B_SHOW_NAME | (0 if enabled else FLAG_B_DISABLED)))

    servos = [Servo(names[k], k, -SERVO_RANGE, SERVO_RANGE, 10 + 2 * k, SERVO_COEFFICIENT)
              for k in range(SERVO_COUNT)]
    rom = dict(master_clock=10000, battery_alarm=6600, battery_shutdown=6000,
               voice_output=0, amplifier=0x80, voice_variable=255, boot_timer=50,
               interpolation=[1] * AXIS_COUNT, servos=servos)
    home = {axis: 0 for axis in range(SERVO_COUNT)}
    return dict(sliders=sliders, poses=[("ホームポジション", home)], rom=rom)


# ---------------------------------------------------------------------------------------
# The humanoid: 20 joints and a voice axis, laid out like the robot seen from the front
# (its right side on the screen's left)

# Joints of one side: name stem, limits in degrees (positive = the meaning of the first
# sign), the two signs.
ARM = [
    ("肩ピッチ", -90, 135, "前", "後"),
    ("肩ロール", -10, 135, "外", "内"),
    ("ひじ", -10, 135, "曲", "伸"),
]
LEG = [
    ("股ヨー", -30, 45, "外", "内"),
    ("股ロール", -20, 45, "外", "内"),
    ("股ピッチ", -45, 110, "前", "後"),
    ("ひざ", -5, 135, "曲", "伸"),
    ("足首ピッチ", -60, 60, "上", "下"),
    ("足首ロール", -30, 30, "外", "内"),
]

HEAD, WAIST = 0, 1
RIGHT_ARM, LEFT_ARM = 2, 5
RIGHT_LEG, LEFT_LEG = 8, 14
VOICE_AXIS = 20


def humanoid_axes():
    """axis -> (name, joint, side) with side 'R', 'L' or None."""
    axes = {HEAD: ("頭", None, None), WAIST: ("腰", None, None)}
    for base, side, joints in ((RIGHT_ARM, "R", ARM), (LEFT_ARM, "L", ARM),
                               (RIGHT_LEG, "R", LEG), (LEFT_LEG, "L", LEG)):
        for i, joint in enumerate(joints):
            axes[base + i] = (("右" if side == "R" else "左") + joint[0], joint, side)
    return axes


def degrees(value):
    return int(round(value * UNITS_PER_DEGREE))


def humanoid_model(layout):
    left_col, centre_col, right_col = layout.columns
    top = layout.half_height + 8
    arm_rows = [top + 66 + 56 * i for i in range(3)]
    leg_rows = [arm_rows[-1] + 80 + 54 * i for i in range(6)]

    # Unused axes wait, disabled, in the free space between the legs.
    sliders = [Slider(name="軸%02d" % axis, x=centre_col, y=leg_rows[2])
               for axis in range(AXIS_COUNT)]
    shown = FLAG_B_SHOW_NAME | FLAG_B_ABSOLUTE

    def place(axis, x, y, **fields):
        sliders[axis] = Slider(x=x, y=y, flags_b=shown, **fields)

    # Yaw joints: positive turns the robot to its left, which is to the right on screen.
    upper, lower = sign_texts("左", "右", False)
    place(HEAD, centre_col, top, name="頭", upper_text=upper, lower_text=lower,
          attribute=ATTR_CENTRE, lower=degrees(-90), upper=degrees(90))
    place(VOICE_AXIS, centre_col, arm_rows[0], name="音声", format=FORMAT_VOICE, decimals=0,
          units=1.0, lower=0, upper=VOICE_COUNT, step=1)
    place(WAIST, centre_col, arm_rows[2], name="腰", upper_text=upper, lower_text=lower,
          attribute=ATTR_CENTRE, lower=degrees(-60), upper=degrees(60))

    # Pairs. Left servos are mounted as the mirror image of the right ones, so a symmetric
    # pose stores opposite values on the two sides. Neither side is sign-inverted: the pair
    # rule negates a copied or mirrored value when both sliders of a pair have the same
    # sign-inversion setting, which is what mirror-mounted servos need. The left sliders
    # are display-inverted, so their knobs move as the mirror image of the right ones.
    for right_base, left_base, joints, rows in ((RIGHT_ARM, LEFT_ARM, ARM, arm_rows),
                                                (RIGHT_LEG, LEFT_LEG, LEG, leg_rows)):
        for i, (stem, low, high, positive, negative) in enumerate(joints):
            r, l = right_base + i, left_base + i
            upper, lower = sign_texts(positive, negative, False)
            place(r, left_col, rows[i], name="右" + stem, upper_text=upper, lower_text=lower,
                  text=TEXT_RIGHT, attribute=ATTR_RIGHT, partner=l,
                  lower=degrees(low), upper=degrees(high))
            upper, lower = sign_texts(positive, negative, True)
            place(l, right_col, rows[i], name="左" + stem, upper_text=upper, lower_text=lower,
                  text=TEXT_LEFT, attribute=ATTR_LEFT, partner=r,
                  lower=-degrees(high), upper=-degrees(low))
            sliders[l].flags_a = FLAG_A_DISPLAY_INVERTED

    joints = humanoid_axes()

    def pose(right=None, left=None, **angles):
        """Angles in degrees by joint stem ("肩ピッチ") or axis name ("頭"), both sides alike;
        `right` and `left` give angles by joint stem for one side only, over those."""
        values = {axis: 0 for axis in list(joints) + [VOICE_AXIS]}
        for axis, (name, joint, side) in joints.items():
            key = joint[0] if joint else name
            own = (right if side == "R" else left if side == "L" else None) or {}
            value = degrees(own.get(key, angles.get(key, 0)))
            values[axis] = -value if side == "L" else value
        return values

    poses = [
        ("ホームポジション", pose(**HOME)),
        ("気をつけ", pose()),
        ("しゃがみ", pose(肩ピッチ=30, 肩ロール=10, ひじ=30, 股ピッチ=50, ひざ=100,
                      足首ピッチ=50)),
        ("両腕を水平に", pose(肩ロール=90)),
    ]
    for name, values in poses:
        for axis, value in values.items():
            assert sliders[axis].lower <= value <= sliders[axis].upper, (name, axis)
    samples = humanoid_samples(sliders, pose)

    # Servo outputs: CN1 head, waist and right arm; CN2 left arm; CN3 right leg; CN4 left
    # leg; CN5 free. Powered one after another, 20 ms apart, to spread the inrush current.
    wiring = {0: HEAD, 1: WAIST, 2: RIGHT_ARM, 3: RIGHT_ARM + 1, 4: RIGHT_ARM + 2,
              6: LEFT_ARM, 7: LEFT_ARM + 1, 8: LEFT_ARM + 2}
    wiring.update({12 + i: RIGHT_LEG + i for i in range(6)})
    wiring.update({18 + i: LEFT_LEG + i for i in range(6)})
    servos = []
    for k in range(SERVO_COUNT):
        axis = wiring.get(k)
        if axis is None:
            servos.append(Servo())
            continue
        s = sliders[axis]
        servos.append(Servo(s.name, axis, s.lower, s.upper, 10 + 2 * len(servos),
                            SERVO_COEFFICIENT))

    interpolation = [1] * AXIS_COUNT
    interpolation[VOICE_AXIS] = 3  # a voice starts with its pose's transition
    rom = dict(master_clock=10000, battery_alarm=6600, battery_shutdown=6000,
               voice_output=1, amplifier=0x80 | 2, voice_variable=VOICE_AXIS, boot_timer=50,
               interpolation=interpolation, servos=servos)
    return dict(sliders=sliders, poses=poses, rom=rom, **samples)


# ---------------------------------------------------------------------------------------
# The humanoid's samples: motions, auto-demo scripts, an operation map, mode switches

# The home position in degrees, by joint stem: knees a little bent, the feet flat on the
# ground (hip pitch + ankle pitch = knee), the arms a little away from the body.
HOME = dict(肩ロール=10, ひじ=20, 股ピッチ=15, ひざ=30, 足首ピッチ=15)


def motion(steps, loop=None):
    """steps: (time, values), linked one after the other. loop = (at, back): pose `at` goes
    back to pose `back` while loops remain and on to the pose after it once they are used
    up (a loop count of -1 never leaves the loop)."""
    poses = [MotionPose(time, values, i + 1 if i + 1 < len(steps) else -1)
             for i, (time, values) in enumerate(steps)]
    if loop:
        at, back = loop
        assert back < at < len(poses) - 1
        poses[at].next_pose, poses[at].break_pose = back, at + 1
    return poses


def humanoid_samples(sliders, pose):
    home = pose(**HOME)

    def like_home(right=None, left=None, **angles):
        return pose(right=right, left=left, **{**HOME, **angles})

    # Weight over one foot: both legs lean as a parallelogram (hip roll out on one side and in
    # on the other, the ankles rolling back so the soles stay flat).
    shift = 8
    over_left = dict(right=dict(股ロール=shift, 足首ロール=-shift),
                     left=dict(股ロール=-shift, 足首ロール=shift))
    over_right = dict(right=over_left["left"], left=over_left["right"])
    lifted = dict(股ピッチ=45, ひざ=80, 足首ピッチ=35)  # the foot stays level in the air
    step_up = dict(股ピッチ=35, ひざ=60, 足首ピッチ=25)

    def merged(side, *parts):
        joined = {}
        for part in parts:
            joined.update(part.get(side, {}))
        return joined

    def standing(*parts):
        return like_home(right=merged("right", *parts), left=merged("left", *parts))

    # Stepping to the robot's right: the feet apart is a stance of both hips rolled out.
    apart = 10
    wide = dict(right=dict(股ロール=apart, 足首ロール=-apart),
                left=dict(股ロール=apart, 足首ロール=-apart))

    def lean(stance, over):
        return {side: {joint: stance[side][joint] + over[side][joint] for joint in stance[side]}
                for side in ("right", "left")}

    up = dict(肩ピッチ=130, 肩ロール=15, ひじ=0)
    half = dict(肩ピッチ=70, 肩ロール=15, ひじ=40)
    arm_raised = dict(肩ピッチ=120, 肩ロール=25, ひじ=30)
    bow = like_home(股ピッチ=55)

    names = {"home": "ホームポジション", "bow": "おじぎ", "wave": "手を振る",
             "banzai": "ばんざい", "step": "足踏み", "right": "右へ歩く"}
    path = {key: stored_path("motion", name + ".txt") for key, name in names.items()}
    motions = {
        # The start-up motion of the demos and the idling of the pad: from wherever the
        # servos are to the home position.
        path["home"]: motion([(60, home)]),
        path["bow"]: motion([(30, home), (50, bow), (40, bow), (50, home)]),
        path["wave"]: motion([
            (30, home),
            (40, like_home(right=arm_raised)),
            (20, like_home(right={**arm_raised, "肩ロール": 50})),
            (20, like_home(right={**arm_raised, "肩ロール": 10})),
            (40, home),
        ], loop=(3, 2)),
        path["banzai"]: motion([
            (30, home),
            (40, like_home(**up)), (30, like_home(**half)),
            (30, like_home(**up)), (30, like_home(**half)),
            (40, like_home(**up)),
            (50, home),
        ]),
        path["step"]: motion([
            (30, home),
            (30, standing(over_left)),
            (25, standing(over_left, dict(right=lifted))),
            (25, standing(over_left)),
            (40, standing(over_right)),
            (25, standing(over_right, dict(left=lifted))),
            (25, standing(over_right)),
            (30, home),
        ], loop=(6, 1)),
        path["right"]: motion([
            (30, home),
            (30, standing(over_left)),
            # The right foot lifts and moves out, its sole kept level.
            (25, standing(over_left, dict(right={**step_up, "股ロール": 20, "足首ロール": -20}))),
            (25, standing(lean(wide, over_left))),
            (40, standing(lean(wide, over_right))),
            # The left foot lifts and closes in under the body.
            (25, standing(over_right, dict(left=step_up))),
            (25, standing(over_right)),
            (30, home),
        ], loop=(6, 1)),
    }
    for stored, poses in motions.items():
        assert poses[0].values == home and poses[-1].values == home, stored
        for p in poses:
            assert 1 <= p.time <= 239, stored
            for axis, value in p.values.items():
                assert sliders[axis].lower <= value <= sliders[axis].upper, (stored, axis)

    greeting = stored_path("script", "greeting.rsc")
    show = stored_path("script", "show.rsc")
    gamepad = stored_path("script", "gamepad.rsc")
    demos = {
        greeting: ("あいさつ：おじぎをして手を振る", path["home"],
                   [(path["bow"], 1), (path["wave"], 3)]),
        show: ("ショー：ばんざい、足踏み、手を振る、おじぎ", path["home"],
               [(path["banzai"], 1), (path["step"], 3), (path["wave"], 1), (path["bow"], 1)]),
    }
    # Game-pad rows: 0 idling, 5 right, 9-12 the symbol buttons. Idling gives way to any
    # button (accept), the buttons interrupt it.
    maps = {
        gamepad: [("基本操作", {
            0: (path["home"], 1, 0),
            5: (path["right"], 0, 1),
            9: (path["bow"], 0, 1),      # ×
            10: (path["banzai"], 0, 1),  # □
            11: (path["wave"], 0, 1),    # ○
            12: (path["step"], 0, 1),    # △
        })],
    }
    switches = {0: (KIND_AUTO_DEMO, greeting), 1: (KIND_AUTO_DEMO, show),
                2: (KIND_OPERATION_MAP, gamepad)}
    return dict(motions=motions, demos=demos, maps=maps, switches=switches)


# ---------------------------------------------------------------------------------------


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    resources = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources")
    layout = Layout(os.path.join(resources, "skins"))

    humanoid = humanoid_model(layout)
    write_model(os.path.join(resources, "models", "template"), "template.rpj", "MyRobot",
                template_model(layout))
    write_model(os.path.join(resources, "models", "humanoid"), "humanoid.rpj", "Humanoid20",
                humanoid)
    # A fresh board (and the virtual board) carries the name "KB-TQ220".
    write_model(os.path.join(resources, "temp"), "temp.rpj", "KB-TQ220", humanoid)

    w = TextWriter()
    w.write("ROBOT:[[%s]]-[[%s]]\n" % ("オリジナル", "models\\template\\"))
    w.write("ROBOT:[[%s]]-[[%s]]\n" % ("小型ヒューマノイド", "models\\humanoid\\"))
    w.save(os.path.join(resources, "defrobots.dat"))


if __name__ == "__main__":
    main()
