/*
 * Turns joint values into a shaded 3D picture of a robot and hosts it in a dock window. Reload
 * reads the joint map, then the description it names, and measures the robot at rest. Refresh, run
 * by a timer while the view is shown, turns axis values into link frames, and painting turns those
 * frames into sorted polygons. Painting only reads this state, so a change of angles, zoom or
 * values has to end in update(). The dock adds the buttons and stores the chosen joint map in the
 * project.
 */
#include "editing/ui/robot_view.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/messages.h"
#include "base/paths.h"
#include "base/project_file.h"
#include "base/ui/qt_text.h"
#include "board/board_state.h"
#include "editing/motion.h"
#include "editing/ui/urdf_reader.h"
#include "shell/program.h"

namespace pelvano {

namespace {

constexpr double kDefaultYaw = -30.0;
constexpr double kDefaultPitch = 12.0;
constexpr int kRefreshMs = 50;

QString Ui(Program& program, const char* key) { return ToQString(program.resources().UiText(key)); }

using Face = std::vector<Vec3>;

// The faces of a shape in its own frame, each a convex polygon.
std::vector<Face> ShapeFaces(const Visual& v) {
    // DrawRobot takes a face's normal from the shape's middle to the face's middle. So corners
    // must follow the edge, in either direction, and each shape must be centred on its own origin.
    std::vector<Face> faces;
    if (v.kind == ShapeKind::Box) {
        const double x = v.size.x / 2, y = v.size.y / 2, z = v.size.z / 2;
        const Vec3 c[8] = {{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z},
                           {-x, -y, z},  {x, -y, z},  {x, y, z},  {-x, y, z}};
        const int q[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 3, 7, 4}};
        for (const auto& f : q) faces.push_back({c[f[0]], c[f[1]], c[f[2]], c[f[3]]});
    } else if (v.kind == ShapeKind::Cylinder) {
        constexpr int kSides = 14;
        // A cylinder has its radius in size.x and its full length in size.y, as the URDF reader
        // stores them; h is half the length.
        const double r = v.size.x, h = v.size.y / 2;
        Face top, bottom;
        for (int i = 0; i < kSides; ++i) {
            const double a0 = 2 * std::numbers::pi * i / kSides;
            const double a1 = 2 * std::numbers::pi * (i + 1) / kSides;
            const Vec3 p0{r * std::cos(a0), r * std::sin(a0), 0};
            const Vec3 p1{r * std::cos(a1), r * std::sin(a1), 0};
            faces.push_back(
                {p0 + Vec3{0, 0, -h}, p1 + Vec3{0, 0, -h}, p1 + Vec3{0, 0, h}, p0 + Vec3{0, 0, h}});
            // Each cap takes just the first angle of every side, so no corner comes twice.
            top.push_back(p0 + Vec3{0, 0, h});
            bottom.push_back(p0 + Vec3{0, 0, -h});
        }
        faces.push_back(top);
        faces.push_back(bottom);
    } else {
        constexpr int kLongitudes = 12, kLatitudes = 7;
        const double r = v.size.x;
        auto at = [r](int lat, int lon) {
            // t runs from the top pole to the bottom one, p around z. The quads at the poles close
            // up to triangles, as sin(t) is zero or nearly so there.
            const double t = std::numbers::pi * lat / kLatitudes;
            const double p = 2 * std::numbers::pi * lon / kLongitudes;
            return Vec3{r * std::sin(t) * std::cos(p), r * std::sin(t) * std::sin(p),
                        r * std::cos(t)};
        };
        for (int lat = 0; lat < kLatitudes; ++lat) {
            for (int lon = 0; lon < kLongitudes; ++lon) {
                faces.push_back(
                    {at(lat, lon), at(lat, lon + 1), at(lat + 1, lon + 1), at(lat + 1, lon)});
            }
        }
    }
    return faces;
}

struct Projected {
    QPolygonF polygon;
    double depth = 0;
    QColor colour;
};

}  // namespace

RobotView::RobotView(Program& program, QWidget* parent) : QWidget(parent), program_(program) {
    setObjectName(QStringLiteral("robotView"));
    setAccessibleName(Ui(program_, "robotview.title"));
    setMinimumSize(160, 160);
    setFocusPolicy(Qt::ClickFocus);
    timer_.setInterval(kRefreshMs);
    connect(&timer_, &QTimer::timeout, this, &RobotView::Refresh);
    SetSide(Side::Default);
    Reload();
}

void RobotView::Reload() {
    // Everything from the former files goes first, so a failure below leaves no robot and
    // paintEvent shows problem_ instead.
    robot_.reset();
    problem_.clear();
    map_ = JointMap{};
    const std::u16string& chosen = program_.project.robotViewFile;
    const std::filesystem::path mapFile = chosen.empty()
                                              ? program_.ProjectFolder() / kJointMapFileName
                                              : ResolveStoredPath(program_.ProjectFolder(), chosen);
    if (!ReadJointMap(mapFile, map_) || map_.description.empty()) {
        problem_ = ToQString(program_.resources().UiText("robotview.none")).toStdString();
        update();
        return;
    }
    std::string error;
    // The description's path is resolved against the joint map's own folder, not the project's.
    robot_ = ReadUrdfFile(ResolveStoredPath(FolderOf(mapFile), map_.description), &error);
    if (!robot_) {
        problem_ = error;
    } else {
        // The robot at rest, with room around it, fits the view.
        const std::vector<Frame> rest = LinkFrames(*robot_, {});
        Vec3 low = rest.front().t, high = rest.front().t;
        for (const Frame& f : rest) {
            low = {std::min(low.x, f.t.x), std::min(low.y, f.t.y), std::min(low.z, f.t.z)};
            high = {std::max(high.x, f.t.x), std::max(high.y, f.t.y), std::max(high.z, f.t.z)};
        }
        centre_ = 0.5 * (low + high);
        const Vec3 extent = high - low;
        // The box holds only link origins and shapes stick out of it, hence 0.65 of the diagonal
        // instead of half. An extent of (0.3, 0, 0.4) has a diagonal of 0.5 and gives 0.325. The
        // floor of 0.05 keeps DrawRobot from dividing by zero when all origins coincide.
        reach_ = std::max(0.05, 0.65 * std::sqrt(Dot(extent, extent)));
    }
    Refresh();
}

void RobotView::SetSide(Side side) {
    switch (side) {
        case Side::Front:
            yaw_ = 0, pitch_ = 0;
            break;
        case Side::Side:
            yaw_ = 90, pitch_ = 0;
            break;
        case Side::Top:
            yaw_ = 0, pitch_ = 89;
            break;
        case Side::Default:
            // Only this choice resets the zoom; the other sides keep what the wheel has set.
            yaw_ = kDefaultYaw, pitch_ = kDefaultPitch, zoom_ = 1;
            break;
    }
    update();
}

void RobotView::Refresh() {
    const Pose pose = GetCurrentPose(program_);
    std::copy(pose.values.begin(), pose.values.end(), target_.begin());
    const BoardState& board = program_.board;
    if (board.connection.Online()) {
        // Each axis is loaded on its own, so a set taken during a move may mix neighbouring
        // moments until the next tick.
        for (int a = 0; a < AXIS_COUNT; ++a) shown_[a] = board.liveValues[a].load();
    } else {
        shown_ = target_;
    }
    // Only sliders bound to a joint count. With 10 units per degree the limit is 1, so a
    // difference of 1 shows no ghost and 2 shows one. Offline both arrays are equal and the flag
    // stays false.
    ghost_ = false;
    for (const JointBinding& b : map_.bindings) {
        // A tenth of a degree apart counts as the same place.
        if (std::abs(shown_[b.slider] - target_[b.slider]) > std::abs(b.unitsPerDegree) / 10) {
            ghost_ = true;
        }
    }
    if (robot_) frames_ = LinkFrames(*robot_, AnglesOf(map_, shown_));
    update();
}

void RobotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0x2B, 0x30, 0x3A));
    sky.setColorAt(1, QColor(0x14, 0x17, 0x1C));
    painter.fillRect(rect(), sky);
    if (!robot_) {
        painter.setPen(QColor(0xC8, 0xCC, 0xD4));
        painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap,
                         QString::fromStdString(problem_));
        return;
    }
    // The ghost goes first so that the solid robot covers it where they overlap. Its frames are
    // worked out here, as Refresh keeps only those of the shown values.
    if (ghost_) DrawRobot(painter, LinkFrames(*robot_, AnglesOf(map_, target_)), 0.28);
    DrawRobot(painter, frames_, 1.0);
}

void RobotView::DrawRobot(QPainter& painter, const std::vector<Frame>& frames, double alpha) {
    const double yaw = yaw_ * std::numbers::pi / 180, pitch = pitch_ * std::numbers::pi / 180;
    const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    // Pixels per robot unit. With reach_ 0.325, zoom 1 and a view of 320 by 360 this is 320 /
    // 0.715, about 448, so the 0.5 diagonal takes some 224 pixels.
    const double scale = std::min(width(), height()) / (2.2 * reach_) * zoom_;
    const QPointF centre(width() / 2.0, height() / 2.0);
    // Robot frame to view: turned about z, then tilted; x points at the viewer.
    auto view = [&](Vec3 p) {
        // Moving the middle of the robot to zero first makes it turn in place at the centre of the
        // view. At pitch 89 its z nearly becomes the view's x, which is a look from above.
        p = p - centre_;
        const Vec3 q{cy * p.x - sy * p.y, sy * p.x + cy * p.y, p.z};
        return Vec3{cp * q.x + sp * q.z, q.y, cp * q.z - sp * q.x};
    };
    // The projection is parallel, so depth does not change the size. Qt's y grows downwards, hence
    // the minus.
    auto screen = [&](Vec3 v) { return centre + QPointF(v.y * scale, -v.z * scale); };
    // The light is fixed in view space: it stays in front when the robot is turned.
    const Vec3 light = Normalized({0.8, 0.35, 0.7});

    std::vector<Projected> faces;
    // Frames and links share their index; the second bound covers a frame list shorter than the
    // link list.
    for (size_t i = 0; i < robot_->links.size() && i < frames.size(); ++i) {
        for (const Visual& visual : robot_->links[i].visuals) {
            const Frame place = frames[i] * visual.origin;
            const Vec3 middle = view(Apply(place, {}));
            for (const Face& face : ShapeFaces(visual)) {
                Projected p;
                Vec3 sum;
                for (const Vec3& corner : face) {
                    const Vec3 v = view(Apply(place, corner));
                    sum = sum + v;
                    p.polygon << screen(v);
                }
                const Vec3 mid = (1.0 / static_cast<double>(face.size())) * sum;
                // This points outwards whatever the corner order, and its x tells how far the face
                // looks at the viewer. The limit slightly below zero keeps faces seen edge-on, so
                // the outline stays closed.
                const Vec3 normal = Normalized(mid - middle);
                // Faces turned away are hidden by the shape's front.
                if (normal.x < -0.05) continue;
                p.depth = mid.x;
                // Faces turned from the light keep 0.35 of their colour, so a channel of 200 falls
                // to about 70.
                const double shade = 0.35 + 0.65 * std::max(0.0, Dot(normal, light));
                const uint32_t c = visual.rgba;
                // rgba has red in its top byte and alpha in the lowest. Only alpha takes the
                // ghost's factor: 255 becomes 71 at 0.28.
                p.colour = QColor(static_cast<int>(((c >> 24) & 0xFF) * shade),
                                  static_cast<int>(((c >> 16) & 0xFF) * shade),
                                  static_cast<int>(((c >> 8) & 0xFF) * shade),
                                  static_cast<int>((c & 0xFF) * alpha));
                faces.push_back(std::move(p));
            }
        }
    }
    // Far faces come first, so nearer ones paint over them. The faces of all links are sorted
    // together, since one link can pass in front of another.
    std::sort(faces.begin(), faces.end(),
              [](const Projected& a, const Projected& b) { return a.depth < b.depth; });
    painter.setPen(alpha < 1 ? Qt::NoPen : QPen(QColor(0, 0, 0, 60), 0.6));
    for (const Projected& p : faces) {
        painter.setBrush(p.colour);
        painter.drawPolygon(p.polygon);
    }
}

void RobotView::mousePressEvent(QMouseEvent* event) { dragFrom_ = event->position().toPoint(); }

void RobotView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint at = event->position().toPoint();
    // Half a degree per pixel, so 180 pixels to the right add 90 degrees. The start point moves
    // along with each event; otherwise every event would add the whole way again.
    yaw_ += (at.x() - dragFrom_.x()) * 0.5;
    pitch_ = std::clamp(pitch_ + (at.y() - dragFrom_.y()) * 0.5, -89.0, 89.0);
    dragFrom_ = at;
    update();
}

void RobotView::mouseDoubleClickEvent(QMouseEvent*) { SetSide(Side::Default); }

void RobotView::wheelEvent(QWheelEvent* event) {
    // A usual wheel notch counts 120; finer devices send less, and the power takes fractions as
    // well. Two notches give 1.15 squared, about 1.32.
    const double notches = event->angleDelta().y() / 120.0;
    zoom_ = std::clamp(zoom_ * std::pow(1.15, notches), 0.2, 8.0);
    update();
}

void RobotView::showEvent(QShowEvent*) {
    // The first tick comes only after a full interval, so the values are taken once now.
    Refresh();
    timer_.start();
}

void RobotView::hideEvent(QHideEvent*) { timer_.stop(); }

// state_ starts as a copy of read_, so read_ has to be declared before it; the destructor compares
// the two to see whether there is anything to write.
RobotViewDock::RobotViewDock(Program& program, QMainWindow* window)
    : QDockWidget(Ui(program, "robotview.title"), window),
      program_(program),
      read_(ReadRobotViewState(program.ProgramDataFolder())),
      state_(read_) {
    setObjectName(QStringLiteral("robotViewDock"));
    setAccessibleName(windowTitle());
    toggleViewAction()->setObjectName(QStringLiteral("robotViewAction"));
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    auto* buttons = new QHBoxLayout;
    view_ = new RobotView(program, body);
    struct ButtonSpec {
        const char* key;
        const char* name;
        RobotView::Side side;
    };
    const ButtonSpec specs[] = {
        {"robotview.front", "robotViewFrontButton", RobotView::Side::Front},
        {"robotview.side", "robotViewSideButton", RobotView::Side::Side},
        {"robotview.top", "robotViewTopButton", RobotView::Side::Top},
        {"robotview.reset", "robotViewResetButton", RobotView::Side::Default}};
    for (const ButtonSpec& spec : specs) {
        auto* button = new QToolButton(body);
        button->setText(Ui(program, spec.key));
        button->setObjectName(QString::fromLatin1(spec.name));
        button->setAccessibleName(button->text());
        const RobotView::Side side = spec.side;
        connect(button, &QToolButton::clicked, view_, [this, side] { view_->SetSide(side); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* choose = new QToolButton(body);
    choose->setText(Ui(program, "robotview.choose"));
    choose->setObjectName(QStringLiteral("robotViewChooseButton"));
    choose->setAccessibleName(choose->text());
    connect(choose, &QToolButton::clicked, this, [this] { ChooseDescription(); });
    buttons->addWidget(choose);
    column->addLayout(buttons);
    column->addWidget(view_, 1);
    setWidget(body);

    // It floats beside the main window at first, so the areas keep their room; its title bar
    // docks it.
    window->addDockWidget(Qt::RightDockWidgetArea, this);
    // This follows addDockWidget, so the dock already has an area to return to, and the stored
    // size then applies to the floating window.
    setFloating(true);
    resize(state_.width, state_.height);
    // The place is taken from the main window's frame at the first showing while floating. placed_
    // makes this happen once, so later showings leave the dock where the user has put it.
    connect(this, &QDockWidget::visibilityChanged, this, [this, window](bool shown) {
        if (!shown || placed_ || !isFloating()) return;
        placed_ = true;
        move(window->frameGeometry().topRight() + QPoint(6, 0));
    });
    setVisible(state_.open);
    // Only the user's own toggles count, not the hiding when the main window goes.
    connect(toggleViewAction(), &QAction::toggled, this, [this](bool on) { state_.open = on; });
}

void RobotViewDock::ChooseDescription() {
    FileDialogRequest request;
    request.title = program_.resources().UiText("robotview.choose.title");
    request.filterName = u"robot_view";
    request.pattern = u"*.ini";
    request.defaultExtension = u"ini";
    request.folder = program_.ProjectFolder();
    const std::optional<std::filesystem::path> file = program_.host().ChooseOpenFile(request);
    if (!file) return;
    const std::u16string before = program_.project.robotViewFile;
    program_.project.robotViewFile = MakeProjectRelativePath(program_.ProjectFolder(), *file);
    // The choice belongs to the project: it is kept in its project file.
    if (!WriteProjectFile(program_.startup.projectPath, program_.project)) {
        // The old choice comes back so that the project in memory does not hold a path that could
        // not be saved, and the view keeps its present robot.
        program_.project.robotViewFile = before;
        ShowMessage(program_, kMsgSaveFailed, MsgIcon::Error, MsgButtons::Ok,
                    {PathToText(program_.startup.projectPath)}, MsgOwner::Current);
        return;
    }
    view_->Reload();
}

RobotViewDock::~RobotViewDock() {
    if (state_ != read_) WriteRobotViewState(program_.ProgramDataFolder(), state_);
}

void RobotViewDock::resizeEvent(QResizeEvent* event) {
    QDockWidget::resizeEvent(event);
    // Resizes while hidden, such as those during setup, must not replace the stored size.
    if (isVisible()) state_.width = width(), state_.height = height();
}

}  // namespace pelvano
