// The fifteen character models: figures built from body parts on a material grid, shaded from
// the top-left, outlined, and posed frame by frame (a bob, a stride, a swing) for every clip.
#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/art/ArtSet.h"
#include "tools/art/Characters.h"

namespace art {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDeg = kPi / 180;

// The values index Palette::c, so a new material goes before kMatCount, which sizes that array.
// kNone is zero and marks an empty pixel; Render skips it when colouring and looks for it when
// outlining.
enum Mat : uint8_t {
    kNone,
    kSkin,
    kHair,
    kCloth,
    kCloth2,
    kMetal,
    kLeather,
    kWood,
    kAccent,
    kEye,
    kCape,
    kBlade,
    kGlow,
    kString,
    kHorn,
    kLegs,
    kMatCount
};

// Materials drawn flat: no bevel, and they never tint the outline.
bool Flat(Mat m) {
    return m == kEye || m == kGlow || m == kString;
}

// One colour per Mat. An entry left unset stays fully transparent, yet its pixels still count as
// solid for the outline, so a palette must fill in each material its figure can draw.
struct Palette {
    std::array<Rgba, kMatCount> c{};
};

enum class Weapon { Bow, Halberd, Mace, Sword, GreatSword };
// The headgear decides more than the head. OpenHelm and GreatHelm also turn the torso and sleeves
// to metal, and Hood brings the tunic panel and scarf in Torso.
enum class Headgear { Hood, Bare, Cap, OpenHelm, GreatHelm, HornHelm };

// The build of one model in pixels, shared by all its frames. Painter keeps a reference to it and
// derives narrower widths for the turned views.
struct Figure {
    // Side of the square frame. It sizes the material grid, the canvas and the step between frames
    // on the sheet.
    int cell = 32;
    int height = 22;  // feet to crown, without weapon
    int torsoW = 8;
    int torsoH = 8;
    int legH = 6;
    int headW = 9;
    int headH = 8;
    int armW = 2;
    Weapon weapon = Weapon::Bow;
    Headgear head = Headgear::Hood;
    bool cape = false;
    bool shield = false;
    bool lantern = false;
    bool plume = false;
    bool pauldrons = false;
    bool bareArms = false;
    bool gauntlets = false;
    // Measured differently per weapon: tip to tip for a bow, the whole shaft for a halberd, and
    // from the hand to the tip for a mace or a sword.
    int weaponLength = 10;
    Palette pal;
};

// The five drawn views; the left-facing rows mirror the right ones.
enum class View { Down, DownRight, Right, UpRight, Up };

// What changes from frame to frame for one figure. PoseFor fills it and Painter copies it; the
// defaults describe a figure standing still.
struct Pose {
    // Negative values raise the body. The feet don't move with it, so the legs shorten or stretch.
    int bob = 0;         // body down by this many pixels
    float phase = 0;     // stride phase in radians
    // The diagonal views use a reduced share of it, and the front and back views show no swing. A
    // value above zero also serves as the "moving" test for cape and plume.
    float stride = 0;    // foot swing in pixels (side view)
    int lift = 0;        // foot lift in pixels
    float armSwing = 0;  // hand swing in pixels
    // Has an effect in the side and diagonal views, where it shifts the body to the right.
    // Left-facing rows get their lean from mirroring.
    int lean = 0;        // body forward by this many pixels
    // Used directly as an index into five-entry tables in WeaponArm and Bow, so it must be -1 or 0
    // to 4.
    int attack = -1;     // attack frame, -1 when not attacking
    float sway = 0;      // idle weapon sway in degrees
};

// A grid of materials the size of one cell.
class MatGrid {
public:
    explicit MatGrid(int size) : n_(size), m_(static_cast<size_t>(size * size), kNone) {}
    int size() const { return n_; }
    Mat At(int x, int y) const {
        // Outside the grid reads as empty, so Render can ask for the neighbours of border pixels
        // without checks, and a figure cut by the border is still bevelled there.
        return x >= 0 && y >= 0 && x < n_ && y < n_ ? m_[Idx(x, y)] : kNone;
    }
    void Set(int x, int y, Mat m) {
        // Pixels outside are dropped, so a long weapon that leaves the cell is clipped and can't
        // wrap onto the next row.
        if (x >= 0 && y >= 0 && x < n_ && y < n_) m_[Idx(x, y)] = m;
    }
    void Rect(int x, int y, int w, int h, Mat m) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) Set(i, j, m);
    }
    void Ellipse(int x, int y, int w, int h, Mat m) {
        const float rx = w / 2.0f, ry = h / 2.0f;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                // Tests the pixel's centre, scaled so that the ellipse becomes a unit circle.
                const float dx = (i + 0.5f - rx) / rx, dy = (j + 0.5f - ry) / ry;
                // The limit is a little above 1 to keep small shapes full. A 3x3 box has corners
                // at 0.44 + 0.44 = 0.89 and stays a solid square; a 4x4 box has corners at 0.56 +
                // 0.56 = 1.13 and loses them.
                if (dx * dx + dy * dy <= 1.05f) Set(x + i, y + j, m);
            }
    }
    // A line of width `w` pixels between two points.
    void Stroke(float x0, float y0, float x1, float y1, int w, Mat m) {
        const float len = std::hypot(x1 - x0, y1 - y0);
        // Two samples per pixel of length leave no gaps on a slanted line. The minimum of one step
        // keeps the division below valid when both ends coincide, and the stroke is then a single
        // stamp.
        const int steps = std::max(1, static_cast<int>(std::ceil(len * 2)));
        for (int s = 0; s <= steps; ++s) {
            const float t = static_cast<float>(s) / steps;
            // Floor, not a plain cast, because a cast rounds -0.5 to 0 and would pull points just
            // outside the cell onto its first row or column.
            const int x = static_cast<int>(std::floor(x0 + (x1 - x0) * t)),
                      y = static_cast<int>(std::floor(y0 + (y1 - y0) * t));
            // Integer division truncates toward zero, so even widths lean right and down: w = 1
            // covers 0..0, w = 2 covers 0..1, w = 3 covers -1..1 and w = 4 covers -1..2.
            const int lo = -(w - 1) / 2, hi = w / 2;
            for (int j = lo; j <= hi; ++j)
                for (int i = lo; i <= hi; ++i) Set(x + i, y + j, m);
        }
    }

private:
    // Row by row, without a range check; At and Set test the coordinates before they call it.
    size_t Idx(int x, int y) const { return static_cast<size_t>(y * n_ + x); }
    int n_;
    std::vector<Mat> m_;
};

struct Vec {
    float x = 0, y = 0;
};
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
Vec operator*(Vec a, float s) {
    return {a.x * s, a.y * s};
}
// Direction of an angle in degrees (0 = right, 90 = up) in picture space (y down).
Vec Dir(float degrees) {
    // The sine is negated because y grows downward: Dir(90) is (0, -1), one pixel up.
    return {std::cos(degrees * kDeg), -std::sin(degrees * kDeg)};
}

// The angle, in the degrees Dir expects, that the figure faces on the picture. Down gives -90,
// which Dir turns into (0, 1), toward the bottom edge.
float ForwardAngle(View v) {
    switch (v) {
        case View::Down:
            return -90;
        case View::DownRight:
            return -45;
        case View::Right:
            return 0;
        case View::UpRight:
            return 45;
        case View::Up:
            return 90;
    }
    // Reached only by a value outside the enum, since each named view returns above.
    return 0;
}

// Draws one figure in one view and pose. The constructor fixes the body's measures, the part
// methods stamp materials into the shared grid, where later parts overwrite earlier ones, and
// Render turns the grid into colours. The grid is never cleared, so use one Painter per frame. The
// Figure is held by reference and must outlive it.
class Painter {
public:
    Painter(const Figure& f, View v, const Pose& p) : f_(f), v_(v), p_(p), g_(f.cell) {
        fwd_ = Dir(ForwardAngle(v));
        // How far the body is turned sideways: 1 in profile, 0.6 on the diagonals, 0 from the
        // front or back. The part methods test it as >= 1, > 0 and < 1 to choose among these three
        // cases.
        side_ = v == View::Right ? 1.0f : v == View::DownRight || v == View::UpRight ? 0.6f : 0.0f;
        // True when the figure faces away, which drops the face and reverses the depth order of
        // weapon, shield and cape.
        back_ = v == View::Up || v == View::UpRight;
        cx_ = f.cell / 2 + (p.lean != 0 && side_ > 0 ? p.lean : 0);
        // The row just below the boots. For a 32-pixel cell it is 29: grounded boots end on row 28
        // and the shadow covers rows 28 to 30, leaving the last row free.
        foot_ = f.cell - 3;
        // The bob moves the hip but not the foot line, so the feet stay planted. Torso, head and
        // shoulders are measured from the hip and follow it.
        hip_ = foot_ - f.legH + p.bob;
        // A turned body looks narrower, but not below four pixels. A torso of 8 becomes 5 in
        // profile (56 / 10) and 6 on a diagonal (136 / 20); one of 6 becomes 4 and 5.
        torsoW_ = side_ >= 1  ? std::max(4, f.torsoW * 7 / 10)
                  : side_ > 0 ? std::max(4, f.torsoW * 17 / 20)
                              : f.torsoW;
        torsoTop_ = hip_ - f.torsoH;
        if (p.lean != 0 && side_ == 0) torsoTop_ += v == View::Down ? 0 : 0;
    }

    // The call order is the depth order, back to front, because parts overwrite each other in the
    // grid. It also carries data: an OffArm call must come before Lantern and WeaponArm before
    // Render, since those read the hand positions the arms store.
    Canvas Paint() {
        const bool weaponBehind = back_;
        // Seen from the front the cape hangs behind everything, so it goes in first; seen from
        // behind it must cover the torso, so it is drawn after it below.
        if (f_.cape && !back_) Cape();
        // A figure facing away holds its weapon on the far side of its body, so legs, torso and
        // head must be able to cover it.
        if (weaponBehind) {
            WeaponArm(true);
        }
        if (f_.shield && back_) Shield();
        // OffArm is called twice with opposite flags, and exactly one of the calls draws. The arm
        // thus lands behind or in front of the body without Paint knowing which views need what.
        OffArm(true);
        Legs();
        Torso();
        if (f_.cape && back_) Cape();
        Head();
        OffArm(false);
        if (f_.shield && !back_) Shield();
        if (f_.lantern && !back_) Lantern();
        if (!weaponBehind) WeaponArm(false);
        return Render();
    }

private:
    float Ease(float a, float b, float t) const { return a + (b - a) * t; }

    void Legs() {
        // Taken from the full torso width, not the narrowed one, so the legs keep their thickness
        // in all views. Torso 8 gives 3, and torso 6 gives 2.
        const int legW = std::max(2, f_.torsoW / 2 - 1);
        const Mat boot = kLeather;
        if (side_ >= 1) {
            // The far leg (i = 1) is drawn first so that the near one covers it. Half a turn of
            // phase between them puts one foot forward while the other is back.
            for (int i = 1; i >= 0; --i) {
                const float s = std::sin(p_.phase + i * kPi);
                const float off = s * p_.stride;
                // A foot leaves the ground while it is swung forward; the other leg then has a
                // negative sine and stays down.
                const int lift = s > 0.2f ? p_.lift : 0;
                const Mat m = kLegs;
                // Both legs start at the same hip point and slant out to their feet, which gives
                // the scissor shape of a side view.
                const float hx = static_cast<float>(cx_), fx = cx_ + off;
                g_.Stroke(hx, static_cast<float>(hip_), fx, static_cast<float>(foot_ - lift - 1),
                          legW, m);
                g_.Rect(static_cast<int>(std::floor(fx)) - legW / 2, foot_ - lift - 1, legW + 1, 2,
                        boot);
            }
            return;
        }
        // Clamped at zero for narrow bodies. A hero has 8 - 2 * 3 - 2 = 0, so the left leg ends at
        // cx_ - 1 and the right one starts at cx_; on a diagonal the sum would be -2 and the legs
        // would overlap.
        const int gap = std::max(0, torsoW_ - 2 * legW - 2);
        const int left = cx_ - gap / 2 - legW - (gap % 2), right = cx_ + (gap + 1) / 2;
        const int shift = side_ > 0 ? 1 : 0;
        const float s = std::sin(p_.phase);
        // The opposite signs make the feet take turns. While the sine lies between -0.3 and 0.3
        // both are on the ground.
        const int liftL = s > 0.3f ? p_.lift : 0, liftR = s < -0.3f ? p_.lift : 0;
        // Zero from the front and back because side_ is zero. On a diagonal, walk frame 1 gives
        // 0.6 * 0.87 * 2 * 0.6 = 0.62, which rounds to one pixel; the two legs take it in opposite
        // directions.
        const int swingL = static_cast<int>(std::lround(side_ * s * p_.stride * 0.6f));
        const int x0 = left + shift + swingL, x1 = right + shift - swingL;
        // A lifted leg is shortened from below, so its top stays joined to the hip.
        g_.Rect(x0, hip_, legW, foot_ - liftL - hip_, kLegs);
        g_.Rect(x0, foot_ - liftL - 2, legW, 2, boot);
        g_.Rect(x1, hip_, legW, foot_ - liftR - hip_, kLegs);
        g_.Rect(x1, foot_ - liftR - 2, legW, 2, boot);
    }

    int TorsoLeft() const { return cx_ - torsoW_ / 2 + (side_ > 0 && side_ < 1 ? 0 : 0); }

    void Torso() {
        // The height includes the hip row itself, so no empty line can open between torso and
        // legs.
        const int x = TorsoLeft(), w = torsoW_, y = torsoTop_, h = hip_ - torsoTop_ + 1;
        const bool armoured = f_.head == Headgear::OpenHelm || f_.head == Headgear::GreatHelm;
        g_.Rect(x, y, w, h, armoured ? kMetal : kCloth);
        // Rounded shoulders.
        g_.Set(x, y, kNone);
        // Writing kNone erases the corner, and Render can then run the outline around the
        // shoulder.
        g_.Set(x + w - 1, y, kNone);
        if (!back_ || f_.head != Headgear::Hood) {
            // Tabard or tunic front.
            if (armoured) {
                // A wide tabard: the knight's colour must read over the grey of the armour.
                const int tw = side_ >= 1 ? std::max(2, w / 2) : std::max(3, w - 4);
                // In profile the panel sits toward the front, with one column of armour ahead of
                // it. From the front it is centred: a torso of 10 gives a panel of 6 with two
                // columns of metal on either side.
                const int tx = side_ >= 1 ? x + w - tw - 1 : cx_ - tw / 2 + (side_ > 0 ? 1 : 0);
                // The panel hangs three rows below the hip row and covers the top of the legs,
                // which works because Legs has already run. From behind, only the great helm
                // figures keep it.
                if (!back_ || f_.head == Headgear::GreatHelm) g_.Rect(tx, y + 2, tw, h + 1, kCloth);
            } else if (f_.head == Headgear::Hood && !back_) {
                const int tw = std::max(2, w - 4);
                const int tx = side_ >= 1 ? x + 1 : cx_ - tw / 2 + (side_ > 0 ? 1 : 0);
                g_.Rect(tx, y + 2, tw, h - 2, kCloth2);
            }
        }
        // Belt.
        g_.Rect(x, hip_ - 1, w, 1, kLeather);
        if (!back_ && f_.head != Headgear::GreatHelm)
            g_.Set(side_ >= 1 ? x + w - 2 : cx_ + (side_ > 0 ? 1 : 0), hip_ - 1, kAccent);
        if (f_.pauldrons) {
            const int pw = std::max(3, f_.torsoW / 3), ph = std::max(3, f_.torsoH / 3);
            // From the front or back both shoulders show a plate. In profile one hides the other,
            // so a single, wider plate is centred on the body.
            if (side_ < 1) {
                g_.Ellipse(x - pw / 2, y - 1, pw + 1, ph, kMetal);
                g_.Ellipse(x + w - pw / 2 - 1, y - 1, pw + 1, ph, kMetal);
            } else {
                g_.Ellipse(cx_ - pw / 2 - 1, y - 1, pw + 2, ph, kMetal);
            }
        }
        if (f_.head == Headgear::Hood && !back_) {
            // Gold scarf at the neck: the heroes' mark.
            g_.Rect(x + 1, y, w - 2, 2, kAccent);
            // In profile the loose end of the scarf hangs behind the neck, which is the left side
            // because the drawn profile faces right.
            if (side_ >= 1) g_.Rect(x - 1, y + 1, 2, 3, kAccent);
        }
    }

    void Cape() {
        const int x = TorsoLeft(), w = torsoW_;
        // Twice the stride phase gives one beat per step. A figure that stands still gets no
        // flutter.
        const float flutter = std::sin(p_.phase * 2) * (p_.stride > 0 ? 1.0f : 0.0f);
        if (back_) {
            // From behind the cape hides the whole torso and ends below the hip; the narrower row
            // under it rounds the hem.
            g_.Rect(x, torsoTop_ + 1, w, hip_ - torsoTop_ + 3, kCape);
            g_.Rect(x + 1, hip_ + 3, w - 2, 1, kCape);
            return;
        }
        if (side_ >= 1) {
            // How far the cape may stream out behind. Over the six walk frames the stride share of
            // 0.8 plus the flutter gives drifts of 3, 4, 2, 3, 4 and 2; at rest it stays 2.
            const int drift = 2 + static_cast<int>(std::lround(p_.stride * 0.4f + flutter));
            for (int y = torsoTop_ + 1; y <= hip_ + 2; ++y) {
                const int t = y - torsoTop_;
                // The cape leaves the back by one pixel for every two rows until it reaches the
                // drift, so it hangs from the shoulders rather than standing off them. Its inner
                // part runs to the body's middle and Torso covers it later.
                const int back = x - 1 - std::min(drift, t / 2);
                g_.Rect(back, y, cx_ - back, 1, kCape);
            }
            return;
        }
        // One column wider than the torso on both sides, so a rim stays visible after Torso is
        // painted over it.
        g_.Rect(x - 1, torsoTop_ + 1, w + 2, hip_ - torsoTop_ + 2, kCape);
    }

    void Head() {
        const int w = f_.headW, h = f_.headH;
        const int hx = cx_ - w / 2 + (side_ >= 1 ? 1 : 0);
        // The head's last row lies on the torso's first row, which closes the neck.
        const int hy = torsoTop_ - h + 1;
        headX_ = hx;
        headY_ = hy;
        // A little below the middle of the head. A hood has the eyes one row lower, inside the
        // face opening: a head of 9 gives 99 / 20 = 4, plus 1. GreatHelm also uses this row to
        // place its slit.
        const int eyeY = hy + h * 11 / 20 + (f_.head == Headgear::Hood ? 1 : 0);
        // Shared by the headgear cases and called last in them, so that no helmet or face covers
        // the eyes. Views from behind draw none.
        auto eyes = [&](Mat eye) {
            if (back_ && v_ == View::Up) return;
            if (back_) return;
            if (side_ >= 1) {
                g_.Set(hx + w - 3, eyeY, eye);
            } else if (side_ > 0) {
                g_.Set(cx_ + 0, eyeY, eye);
                g_.Set(cx_ + 3, eyeY, eye);
            } else {
                const int d = std::max(1, w / 4);
                g_.Set(cx_ - d, eyeY, eye);
                // An even head has no middle column, so the right eye moves in by one. With w = 8
                // the head spans cx_ - 4 to cx_ + 3 and the eyes sit at cx_ - 2 and cx_ + 1, two
                // columns from either edge.
                g_.Set(cx_ + d - (w % 2 == 0 ? 1 : 0), eyeY, eye);
            }
        };
        switch (f_.head) {
            case Headgear::Hood: {
                // One pixel larger than the head all round and in the cape's material, so hood and
                // cape read as one garment. The face is then cut into it.
                g_.Ellipse(hx - 1, hy - 1, w + 2, h + 1, kCape);
                if (!back_) {
                    // Face opening.
                    const int fw = side_ >= 1 ? w / 2 : w - 4,
                              fx = side_ >= 1 ? hx + w - fw : cx_ - fw / 2 + (side_ > 0 ? 1 : 0);
                    g_.Ellipse(fx, hy + h * 2 / 5, fw, h - h * 2 / 5 - 1, kSkin);
                    // A row of hair along the top of the opening separates the face from the hood.
                    g_.Rect(fx, hy + h * 2 / 5, fw, 1, kHair);
                }
                // Hood tip.
                g_.Set(side_ >= 1 ? hx - 1 : cx_, hy - 2, kCape);
                eyes(kEye);
                break;
            }
            case Headgear::Bare:
            case Headgear::Cap: {
                g_.Ellipse(hx, hy, w, h, kSkin);
                const Mat top = f_.head == Headgear::Cap ? kLeather : kHair;
                // From behind the covering reaches further down, because there is no face to keep
                // free: a head of 6 has 4 rows from behind and 2 from the front.
                const int capRows = back_ ? h * 3 / 4 : h * 2 / 5;
                // Recolours pixels that are skin, so the cap keeps the round outline of the head
                // and leaves its empty corners empty.
                for (int y = hy; y < hy + capRows; ++y)
                    for (int x = hx; x < hx + w; ++x)
                        if (g_.At(x, y) == kSkin) g_.Set(x, y, top);
                // In profile the back of the head is covered down to two rows above the chin. This
                // doesn't test for skin, so it squares off the rear edge.
                if (side_ >= 1)
                    for (int y = hy; y < hy + h - 2; ++y)
                        g_.Set(hx, y, top), g_.Set(hx + 1, y, top);
                eyes(kEye);
                break;
            }
            case Headgear::OpenHelm: {
                g_.Ellipse(hx, hy, w, h, kSkin);
                const int helmRows = back_ ? h - 1 : h / 2 + 1;
                // Besides recolouring skin, the last helmet row is filled across the whole head
                // width and forms a straight brim.
                for (int y = hy - 1; y < hy + helmRows; ++y)
                    for (int x = hx - 1; x <= hx + w; ++x)
                        if (g_.At(x, y) == kSkin ||
                            (y == hy + helmRows - 1 && x >= hx && x < hx + w))
                            g_.Set(x, y, kMetal);
                // A dome one pixel larger than the head makes the helmet look as if it sits over
                // it.
                g_.Ellipse(hx - 1, hy - 1, w + 2, h / 2 + 2, kMetal);
                if (!back_)
                    g_.Rect(side_ >= 1 ? hx + w - 2 : cx_, hy + h / 2, 1, 2, kMetal);  // nose guard
                eyes(kEye);
                break;
            }
            case Headgear::GreatHelm: {
                g_.Rect(hx, hy, w, h, kMetal);
                g_.Set(hx, hy, kNone);
                g_.Set(hx + w - 1, hy, kNone);
                if (!back_) {
                    // The slit spans the front half of the helmet in profile and nearly its full
                    // width otherwise. It takes the place of separate eyes, so this case doesn't
                    // call the eyes helper.
                    const int sw = side_ >= 1 ? w / 2 : w - 2;
                    const int sx = side_ >= 1 ? hx + w - sw : hx + 1;
                    g_.Rect(sx, eyeY - 1, sw, 1, kEye);
                    g_.Rect(side_ >= 1 ? hx + w - 2 : cx_, eyeY, 1, h - (eyeY - hy) - 1, kLeather);
                }
                if (f_.plume) {
                    // The phase stays zero in the idle and attack poses, so there the sine is zero
                    // and the plume is still; it swings while walking or running.
                    const float sway = std::sin(p_.phase) * (p_.stride > 0 ? 1.0f : 0.3f);
                    // In profile the plume trails backward. The two strokes rise from the crown
                    // and then fall again, and the second doubles this offset to finish the curve.
                    const int back = side_ >= 1 ? -3 : 0;
                    g_.Stroke(static_cast<float>(cx_), static_cast<float>(hy - 1),
                              cx_ + back + sway, static_cast<float>(hy - 4), 2, kAccent);
                    g_.Stroke(cx_ + back + sway, static_cast<float>(hy - 4),
                              cx_ + back * 2.0f + sway * 1.5f, static_cast<float>(hy - 2), 2,
                              kAccent);
                }
                break;
            }
            case Headgear::HornHelm: {
                g_.Ellipse(hx, hy, w, h, kSkin);
                const int helmRows = back_ ? h - 2 : h / 2;
                for (int y = hy; y < hy + helmRows; ++y)
                    for (int x = hx; x < hx + w; ++x)
                        if (g_.At(x, y) == kSkin) g_.Set(x, y, kMetal);
                // Draws the lowest helmet row across the full head width as a brim, including
                // pixels that weren't skin.
                g_.Rect(hx, hy + helmRows - 1, w, 1, kMetal);
                // Horns curving up from the sides.
                const int hornY = hy + h / 4;
                // In profile one horn stands for both. The other views draw a pair, each ending in
                // a single pixel that sharpens its tip.
                if (side_ >= 1) {
                    g_.Stroke(static_cast<float>(hx + w / 2), static_cast<float>(hornY),
                              hx + w / 2 - 2.0f, hy - 3.0f, 2, kHorn);
                    g_.Set(hx + w / 2 - 3, hy - 4, kHorn);
                } else {
                    g_.Stroke(static_cast<float>(hx), static_cast<float>(hornY), hx - 3.0f,
                              hy - 2.0f, 2, kHorn);
                    g_.Set(hx - 3, hy - 4, kHorn);
                    g_.Stroke(static_cast<float>(hx + w - 1), static_cast<float>(hornY),
                              hx + w + 2.0f, hy - 2.0f, 2, kHorn);
                    g_.Set(hx + w + 2, hy - 4, kHorn);
                }
                eyes(kEye);
                break;
            }
        }
    }

    Vec Shoulder(bool weaponSide) const {
        if (side_ >= 1)
            return {static_cast<float>(cx_) - (weaponSide ? 0 : 1),
                    static_cast<float>(torsoTop_ + 1)};
        // The weapon arm is on the right of the picture in all drawn views, seen from behind as
        // well; mirrored rows put it on the left.
        const float s = weaponSide ? 1.0f : -1.0f;
        const float base = static_cast<float>(cx_) + (side_ > 0 ? 1.0f : 0.0f);
        // Places the arm against the outside of the torso. For a hero with cx_ = 16 the torso ends
        // at column 19, and 16 + 4 + 1 - 0.5 = 20.5 puts the two-pixel arm on columns 20 and 21.
        return {base + s * (torsoW_ / 2.0f + f_.armW / 2.0f - 0.5f),
                static_cast<float>(torsoTop_ + 1)};
    }

    // The arm without the weapon; `behind` draws only what shows behind the body.
    void OffArm(bool behind) {
        // The far arm in profile, and on the diagonal facing away, belongs behind the body; in the
        // other views it lies in front. The call whose flag doesn't match returns before it draws
        // or stores anything.
        const bool armBehind = side_ >= 1 || (back_ && side_ > 0);
        if (armBehind != behind) return;
        const Vec s = Shoulder(false);
        const float len = f_.torsoH - 1.0f;
        Vec hand = s + Vec{0, len};
        if (side_ >= 1)
            hand.x -= p_.armSwing;
        else
            hand.y -= std::fabs(p_.armSwing) * 0.3f;
        const Mat sleeve = f_.bareArms ? kSkin
                           : f_.head == Headgear::OpenHelm || f_.head == Headgear::GreatHelm
                               ? kMetal
                               : kCloth;
        g_.Stroke(s.x, s.y, hand.x, hand.y - 1, f_.armW, sleeve);
        g_.Rect(static_cast<int>(hand.x) - f_.armW / 2, static_cast<int>(hand.y) - 1, f_.armW, 2,
                f_.gauntlets ? kMetal : kSkin);
        // Kept for Lantern, which hangs from this hand.
        offHand_ = hand;
    }

    void Lantern() {
        // Depends on OffArm having run for this frame; before that the position is still (0, 0).
        const Vec h = offHand_;
        // Hung a little out from the hand, so the glow stands clear of the body.
        const int x = static_cast<int>(h.x) - (side_ >= 1 ? 0 : 2), y = static_cast<int>(h.y) + 1;
        g_.Set(x + 1, y - 1, kMetal);
        g_.Rect(x, y, 3, 1, kMetal);
        g_.Rect(x, y + 1, 3, 3, kGlow);
        // A pale point in the middle of the glow, painted after the glow so that it shows as the
        // flame.
        g_.Set(x + 1, y + 2, kString);
        g_.Rect(x, y + 4, 3, 1, kMetal);
    }

    void Shield() {
        // The minimum sizes leave room for rim, face and centre on small figures. A torso of 10 by
        // 9 gives a shield of 6 by 7.
        const int sw = std::max(5, f_.torsoW * 3 / 5), sh = std::max(6, f_.torsoH * 4 / 5);
        int x, y = torsoTop_ + 1;
        if (side_ >= 1)
            x = cx_ - sw / 2 + 1;
        else
            x = static_cast<int>(Shoulder(false).x) - sw / 2 - (side_ > 0 ? 0 : 1);
        // In profile the shield is seen edge on, so a thin metal strip is enough.
        if (side_ >= 1) {
            g_.Ellipse(x + sw / 2 - 1, y, 3, sh, kMetal);
            return;
        }
        g_.Ellipse(x, y, sw, sh, kMetal);
        // The smaller ellipse leaves a metal rim. The side turned to the viewer is bare wood from
        // behind and the accent colour from the front.
        g_.Ellipse(x + 1, y + 1, sw - 2, sh - 2, back_ ? kWood : kAccent);
        if (!back_) g_.Set(x + sw / 2, y + sh / 2, kMetal);
    }

    // The weapon arm and its weapon.
    void WeaponArm(bool /*behind*/) {
        // Sets the hand and the angle from the weapon and the attack frame, or from the swing when
        // not attacking, then draws sleeve, weapon and hand. Angles are in degrees as for Dir.
        const Vec s = Shoulder(true);
        const float len = f_.torsoH - 1.0f;
        const float phi = ForwardAngle(v_);
        Vec hand = s + Vec{0, len};
        float angle = 0;
        float extend = 0;
        const int a = p_.attack;
        if (f_.weapon == Weapon::Bow) {
            if (a >= 0) {
                // The fraction of the arm's length the hand is pushed toward the target, one entry
                // per attack frame.
                static constexpr float reach[] = {0.5f, 0.7f, 0.8f, 0.6f, 0.3f};
                hand = s + fwd_ * (len * reach[a]) + Vec{0, len * 0.35f};
            } else {
                hand.x += side_ >= 1 ? p_.armSwing : 0;
            }
        } else if (a >= 0) {
            if (f_.weapon == Weapon::Halberd) {
                // Pulls back for two frames, thrusts on the third and then recovers. The hand
                // moves by half of this value, while the shaft moves by all of it on top, so the
                // pole also slides through the grip.
                static constexpr float push[] = {-2, -3, 5, 4, 1};
                angle = phi + (a < 2 ? 12.0f : 0.0f);
                extend = push[a];
                hand = s + fwd_ * (len * 0.5f + push[a] * 0.5f) + Vec{0, len * 0.45f};
            } else {
                // Degrees relative to the facing. The weapon is raised past the vertical for two
                // frames, then comes down through the forward direction and ends below it. The
                // hand follows: near the shoulder in the wind-up, far out on the strike.
                static constexpr float swing[] = {100, 125, -15, -55, -25};
                static constexpr float reach[] = {0.2f, 0.1f, 0.8f, 0.7f, 0.45f};
                angle = phi + swing[a];
                hand = s + fwd_ * (len * reach[a]) + Vec{0, len * (a < 2 ? 0.15f : 0.5f)};
            }
        } else {
            // Carrying angles are fixed on the picture and don't depend on the view, unlike the
            // attack angles. 82 is almost upright, and -70 lets the sword point down.
            switch (f_.weapon) {
                case Weapon::Halberd:
                    angle = 82 + p_.sway;
                    break;
                case Weapon::Mace:
                    angle = 58 + p_.sway;
                    break;
                case Weapon::Sword:
                    angle = -70 + p_.sway;
                    break;
                case Weapon::GreatSword:
                    angle = 62 + p_.sway;
                    break;
                case Weapon::Bow:
                    break;
            }
            if (side_ >= 1)
                hand.x += p_.armSwing;
            else
                hand.y -= std::fabs(p_.armSwing) * 0.3f;
            // Replaces the angle chosen above. Beyond 90 degrees the blade leans backward, so in
            // profile the greatsword rests over the shoulder instead of sticking out in front.
            if (side_ >= 1 && f_.weapon == Weapon::GreatSword) angle = 118 + p_.sway;
        }
        const Mat sleeve = f_.bareArms ? kSkin
                           : f_.head == Headgear::OpenHelm || f_.head == Headgear::GreatHelm
                               ? kMetal
                               : kCloth;
        g_.Stroke(s.x, s.y, hand.x, hand.y - 1, f_.armW, sleeve);
        // The weapon goes over the sleeve and the hand over the weapon, so the fingers appear to
        // close around the grip.
        if (f_.weapon == Weapon::Bow)
            Bow(hand);
        else
            Blade(hand, angle, extend);
        g_.Rect(static_cast<int>(hand.x) - f_.armW / 2, static_cast<int>(hand.y) - 1, f_.armW, 2,
                f_.gauntlets ? kMetal : kSkin);
        // Render needs this for the halberd's thrust trail and the bow's spark, which are drawn
        // once the figure is finished.
        hand_ = hand;
        swingAngle_ = angle;
    }

    void Bow(Vec hand) {
        const int a = p_.attack;
        const float half = f_.weaponLength / 2.0f;
        // While attacking the bow points where the figure faces. At rest it is held mostly
        // sideways, dipping slightly in the views that aren't profile; the direction is then
        // brought to length 1 so the offsets below are in pixels.
        Vec along = a >= 0 ? fwd_ : Vec{side_ >= 1 ? 1.0f : 0.8f, side_ >= 1 ? 0.0f : 0.3f};
        const float l = std::hypot(along.x, along.y);
        along = along * (1 / l);
        const Vec across{-along.y, along.x};
        const Vec grip = hand + along * 2.5f;
        // The tips lie half the bow's length to either side and two pixels behind the grip, which
        // gives the limbs their bend.
        const Vec tipA = grip + across * half - along * 2.0f,
                  tipB = grip - across * half - along * 2.0f;
        // Limbs bow forward of the grip.
        g_.Stroke(tipA.x, tipA.y, grip.x, grip.y, 1, kWood);
        g_.Stroke(grip.x, grip.y, tipB.x, tipB.y, 1, kWood);
        static constexpr float draw[] = {1.5f, 4.0f, 0.0f, 0.0f, 0.0f};
        const float pull = a >= 0 ? draw[a] : 0.0f;
        // Without a pull the string's middle is two pixels behind the grip, level with the tips,
        // so the string is straight. At full draw it is 2 + 4 = 6 behind, and the two string
        // strokes form a V.
        const Vec nock = grip - along * (2.0f + pull);
        g_.Stroke(tipA.x, tipA.y, nock.x, nock.y, 1, kString);
        g_.Stroke(nock.x, nock.y, tipB.x, tipB.y, 1, kString);
        // The arrow is on the string for the two drawing frames only. It is eight pixels long and
        // starts at the string, so at full draw its head is two pixels ahead of the grip.
        if (a == 0 || a == 1) {
            const Vec head = nock + along * 8.0f;
            g_.Stroke(nock.x, nock.y, head.x, head.y, 1, kWood);
            g_.Set(static_cast<int>(std::floor(head.x)), static_cast<int>(std::floor(head.y)),
                   kBlade);
            g_.Set(static_cast<int>(std::floor(nock.x)), static_cast<int>(std::floor(nock.y)),
                   kAccent);
        }
    }

    void Blade(Vec hand, float angle, float extend) {
        const Vec d = Dir(angle);
        // The blade's direction turned by a quarter, used to place guards, axe heads and spikes at
        // right angles to the shaft at any angle.
        const Vec across{-d.y, d.x};
        const float len = static_cast<float>(f_.weaponLength);
        switch (f_.weapon) {
            case Weapon::Halberd: {
                // Three tenths of the shaft lie behind the hand and seven tenths ahead. The thrust
                // is added to both ends, so the length doesn't change: a 17-pixel pole pushed by 5
                // runs from about 0 to 16.9 ahead of the hand.
                const Vec butt = hand - d * (len * 0.3f) + d * extend,
                          tip = hand + d * (len * 0.7f + extend);
                g_.Stroke(butt.x, butt.y, tip.x, tip.y, 1, kWood);
                // The axe head starts three pixels below the tip. It has a thick edge on one side,
                // a line back toward the tip, and a short hook on the other side.
                const Vec a0 = tip - d * 3.0f;
                g_.Stroke(a0.x, a0.y, a0.x + across.x * 3, a0.y + across.y * 3, 2, kBlade);
                g_.Stroke(a0.x + across.x * 3, a0.y + across.y * 3, tip.x + across.x * 2,
                          tip.y + across.y * 2, 1, kBlade);
                const Vec spike = tip + d * 2.0f;
                g_.Stroke(tip.x, tip.y, spike.x, spike.y, 1, kBlade);
                g_.Stroke(a0.x, a0.y, a0.x - across.x * 1.5f, a0.y - across.y * 1.5f, 1, kBlade);
                break;
            }
            case Weapon::Mace: {
                const Vec tip = hand + d * len;
                g_.Stroke(hand.x - d.x, hand.y - d.y, tip.x, tip.y, 1, kWood);
                // At least two, so the head stays round: lengths 7 and 8 give 2, and 9 gives 3.
                const int r = std::max(2, f_.weaponLength / 3);
                g_.Ellipse(static_cast<int>(tip.x) - r, static_cast<int>(tip.y) - r, 2 * r + 1,
                           2 * r + 1, kBlade);
                // Four studs, a quarter turn apart and one pixel outside the head, turn with the
                // shaft because they are measured from its angle.
                for (int k = 0; k < 4; ++k) {
                    const Vec sp = tip + Dir(angle + 45 + 90.0f * k) * (r + 1.0f);
                    g_.Set(static_cast<int>(std::floor(sp.x)), static_cast<int>(std::floor(sp.y)),
                           kBlade);
                }
                break;
            }
            case Weapon::Sword:
            case Weapon::GreatSword: {
                const bool great = f_.weapon == Weapon::GreatSword;
                const Vec pommel = hand - d * (great ? 3.0f : 2.0f), tip = hand + d * len;
                g_.Stroke(pommel.x, pommel.y, hand.x, hand.y, great ? 2 : 1, kLeather);
                const float guard = great ? 3.5f : 2.5f;
                const Vec g0 = hand + d * 0.5f;
                g_.Stroke(g0.x - across.x * guard, g0.y - across.y * guard, g0.x + across.x * guard,
                          g0.y + across.y * guard, great ? 2 : 1, kAccent);
                // The blade starts beyond the guard's centre line, so the guard painted before it
                // stays visible.
                const Vec b0 = hand + d * (great ? 2.0f : 1.5f);
                g_.Stroke(b0.x, b0.y, tip.x, tip.y, great ? 3 : 2, kBlade);
                break;
            }
            case Weapon::Bow:
                break;
        }
    }

    Canvas Render() const {
        const int n = g_.size();
        Canvas out(n, n);
        // Bevel: lit on the top and left edges of each material, shadowed on the bottom and right.
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const Mat m = g_.At(x, y);
                if (m == kNone) continue;
                const Rgba base = f_.pal.c[m];
                if (Flat(m)) {
                    out.Set(x, y, base);
                    continue;
                }
                // The neighbours are compared by material, not by emptiness, so seams inside the
                // figure, such as belt against cloth, are bevelled too.
                const bool top = g_.At(x, y - 1) != m, left = g_.At(x - 1, y) != m;
                const bool bottom = g_.At(x, y + 1) != m, right = g_.At(x + 1, y) != m;
                Rgba c = base;
                // A top edge wins over all others, and a left edge wins unless the pixel is also
                // at the bottom. An upright shaft one pixel wide is therefore lit along its length
                // and dark at its lowest pixel.
                if (top || (left && !bottom))
                    c = Shade(base, 0.3f);
                else if (bottom || right)
                    c = Shade(base, -0.3f);
                out.Set(x, y, c);
            }
        // Outline: each empty pixel touching the figure takes a dark shade of what it touches.
        Canvas lined = out;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Only empty pixels become outline, so the figure loses nothing to it. The test
                // reads the material grid and not the canvas being drawn, which keeps the line one
                // pixel thick.
                if (g_.At(x, y) != kNone) continue;
                Mat touch = kNone;
                // Above, left, right and below. Diagonal neighbours don't count, so the outline
                // has open corners.
                const int nx[] = {x, x - 1, x + 1, x}, ny[] = {y - 1, y, y, y + 1};
                for (int k = 0; k < 4; ++k) {
                    const Mat m = g_.At(nx[k], ny[k]);
                    // The first neighbour in that order wins, except that a flat material gives
                    // way to one found later. An outline pixel beside both a bowstring and a
                    // sleeve takes the sleeve's tint.
                    if (m != kNone && (touch == kNone || Flat(touch))) touch = m;
                }
                if (touch == kNone) continue;
                const Rgba ink =
                    Flat(touch) ? Hex("#140E18") : Mix(Hex("#120C16"), f_.pal.c[touch], 0.22f);
                lined.Set(x, y, ink);
            }
        // A soft shadow under the feet.
        const int sw = f_.torsoW + 6, sh = 3;
        // Centred on the cell, not on the body, so the shadow stays put when the figure leans.
        const int sx = f_.cell / 2 - sw / 2, sy = foot_ - 1;
        Canvas shadow(n, n);
        shadow.FillEllipse(sx, sy, sw, sh, Rgba{0, 0, 0, 110});
        Canvas result = shadow;
        // Draw blends, so the shadow still shows wherever the outlined figure is transparent.
        result.Draw(lined, 0, 0);
        // Effects go on last because they blend with the finished picture, and they are neither
        // bevelled nor outlined.
        if (p_.attack >= 0 && f_.weapon != Weapon::Bow) Swoosh(result);
        if (p_.attack == kStrikeFrame && f_.weapon == Weapon::Bow) Spark(result);
        return result;
    }

    // The arc of the strike, light and translucent.
    void Swoosh(Canvas& c) const {
        // Shown on the strike frame and, fainter, on the one after it.
        if (p_.attack != kStrikeFrame && p_.attack != kStrikeFrame + 1) return;
        if (f_.weapon == Weapon::Halberd) {
            const Vec d = Dir(ForwardAngle(v_));
            const int alpha = p_.attack == kStrikeFrame ? 170 : 80;
            // Four points in a line ahead of the hand, fading outward: opacity 140 down to 95 on
            // the strike and 50 down to 5 on the next frame.
            for (int k = 2; k < 6; ++k) {
                const Vec q = hand_ + d * (f_.weaponLength * 0.7f + k);
                c.Blend(static_cast<int>(q.x), static_cast<int>(q.y),
                        WithAlpha(Hex("#FFF4D8"), alpha - k * 15));
            }
            return;
        }
        const float phi = ForwardAngle(v_);
        const float r = f_.weaponLength * 0.9f + 2;
        const Vec s = Shoulder(true);
        const int alpha = p_.attack == kStrikeFrame ? 150 : 70;
        // Sweeps from 80 degrees above the facing to 40 below it in 4-degree steps around the
        // shoulder, just as the blade travels.
        for (float a = phi + 80; a >= phi - 40; a -= 4) {
            const Vec q = s + Dir(a) * r;
            const Vec q2 = s + Dir(a) * (r - 1);
            // Full opacity at the start of the arc and about a fifth of it at the end, since 1 -
            // 120 / 150 = 0.2. The second ring, one pixel further in, has half of that.
            const int fade = static_cast<int>(alpha * (1 - (phi + 80 - a) / 150));
            c.Blend(static_cast<int>(std::floor(q.x)), static_cast<int>(std::floor(q.y)),
                    WithAlpha(Hex("#FFF4D8"), fade));
            c.Blend(static_cast<int>(std::floor(q2.x)), static_cast<int>(std::floor(q2.y)),
                    WithAlpha(Hex("#FFF4D8"), fade / 2));
        }
    }

    void Spark(Canvas& c) const {
        // Six pixels ahead of the bow hand, in the direction of the shot: a bright centre with
        // four weaker arms.
        const Vec p = hand_ + fwd_ * 6.0f;
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        const Rgba glow = WithAlpha(Hex("#FFF0A0"), 200);
        c.Blend(x, y, glow);
        c.Blend(x + 1, y, WithAlpha(glow, 120));
        c.Blend(x - 1, y, WithAlpha(glow, 120));
        c.Blend(x, y + 1, WithAlpha(glow, 120));
        c.Blend(x, y - 1, WithAlpha(glow, 120));
    }

    const Figure& f_;
    View v_;
    Pose p_;
    MatGrid g_;
    Vec fwd_;
    float side_ = 0;
    bool back_ = false;
    int cx_ = 0, foot_ = 0, hip_ = 0, torsoW_ = 0, torsoTop_ = 0;
    int headX_ = 0, headY_ = 0;
    Vec hand_, offHand_;
    float swingAngle_ = 0;
};

// The clip number is a position in kClips, so the cases must keep that table's order; any number
// but 0, 1 or 2 is treated as the attack. The frame indexes the tables directly: idle has four
// entries and the attack five.
Pose PoseFor(int clip, int frame) {
    Pose p;
    switch (clip) {
        case 0: {  // Idle: slow breathing and a small sway
            static constexpr int bob[] = {0, 0, 1, 1};
            p.bob = bob[frame];
            p.sway = frame < 2 ? 0.0f : 4.0f;
            break;
        }
        case 1: {  // Walk
            // Six frames of 60 degrees make one full turn, so the frame after the last would equal
            // frame 0 and the loop has no jump.
            p.phase = frame * 2 * kPi / 6;
            p.stride = 2;
            p.lift = 2;
            p.armSwing = 1.5f * std::sin(p.phase);
            p.bob = frame % 3 == 0 ? 1 : 0;
            p.sway = 3 * std::sin(p.phase);
            break;
        }
        case 2: {  // Run: longer stride, more lift and a lean
            p.phase = frame * 2 * kPi / 6;
            p.stride = 3;
            p.lift = 3;
            p.armSwing = 2.5f * std::sin(p.phase);
            // Gives 1, -1, 0 and then the same again: down, up and level, once for each of the two
            // steps in a cycle.
            p.bob = frame % 3 == 0 ? 1 : -1 + (frame % 3 == 2 ? 1 : 0);
            p.lean = 1;
            p.sway = 6 * std::sin(p.phase);
            break;
        }
        default: {  // Attack
            p.attack = frame;
            static constexpr int bob[] = {0, 1, 0, 0, 0};
            p.bob = bob[frame];
            // Leans into the blow on the third and fourth frames.
            p.lean = frame == 2 || frame == 3 ? 1 : 0;
            break;
        }
    }
    return p;
}

// The heroes differ in cape and tunic; the other colours are shared so that they read as one
// group. Each material but kNone gets a colour.
Palette Hero(const char* cape, const char* tunic) {
    Palette p;
    p.c[kSkin] = Hex("#F0C29A");
    p.c[kHair] = Hex("#8A5A34");
    p.c[kCloth] = Hex(tunic);
    p.c[kCloth2] = Hex("#EADFC4");
    p.c[kMetal] = Hex("#B8BCC8");
    p.c[kLeather] = Hex("#94603A");
    p.c[kWood] = Hex("#8C5428");
    p.c[kAccent] = Hex("#FFCC3A");
    p.c[kEye] = Hex("#2A1C1A");
    p.c[kCape] = Hex(cape);
    p.c[kBlade] = Hex("#E8ECF4");
    p.c[kGlow] = Hex("#FFB830");
    p.c[kString] = Hex("#F6EEDC");
    p.c[kHorn] = Hex("#E8DCC0");
    p.c[kLegs] = Hex("#5E5470");
    return p;
}

// Like Hero, it fills each material but kNone. Cape repeats the cloth and legs repeat the second
// cloth, so five colours are enough to tell the foes apart.
Palette Foe(const char* skin, const char* cloth, const char* cloth2, const char* metal,
            const char* accent) {
    Palette p;
    p.c[kSkin] = Hex(skin);
    p.c[kHair] = Hex("#4C3E36");
    p.c[kCloth] = Hex(cloth);
    p.c[kCloth2] = Hex(cloth2);
    p.c[kMetal] = Hex(metal);
    p.c[kLeather] = Hex("#6A4A34");
    p.c[kWood] = Hex("#8A6440");
    p.c[kAccent] = Hex(accent);
    p.c[kEye] = Hex("#FF4A3A");
    p.c[kCape] = Hex(cloth);
    p.c[kBlade] = Hex("#C8CED8");
    p.c[kGlow] = Hex("#FF8A5A");
    p.c[kString] = Hex("#D8D0C0");
    p.c[kHorn] = Hex("#E0D4B8");
    p.c[kLegs] = Hex(cloth2);
    return p;
}

// Builds the models in a fixed order, five groups of three. Models pairs them with its names by
// position, so inserting or moving a figure here means changing that list as well.
std::vector<Figure> Figures() {
    std::vector<Figure> out;
    // Heroes: hooded archers with a gold scarf and a lantern, bright capes.
    const char* capes[][2] = {
        {"#5CC46A", "#3E9A50"}, {"#5AA8F0", "#3C7CCC"}, {"#B48CF4", "#8462D0"}};
    // The three heroes share one build, so the colours alone tell them apart.
    for (auto& c : capes) {
        Figure f;
        f.cell = 32;
        f.height = 22;
        f.legH = 6, f.torsoH = 8, f.headH = 9, f.headW = 9, f.torsoW = 8, f.armW = 2;
        f.weapon = Weapon::Bow, f.head = Headgear::Hood, f.cape = true, f.lantern = true;
        f.weaponLength = 15;
        f.pal = Hero(c[0], c[1]);
        out.push_back(f);
    }
    // Halberdiers: small, hollow-eyed, long poles.
    const char* halberd[][3] = {{"#9CAE8E", "#9A5440", "#6A4A3A"},
                                {"#A4AA90", "#7C8446", "#5A5A3A"},
                                {"#A8A0B0", "#7A5890", "#54405E"}};
    // In this and the following loops i is the rank within the group: a higher one is slightly
    // larger, and its weapon is one pixel longer than the last.
    for (int i = 0; i < 3; ++i) {
        Figure f;
        f.cell = 24;
        f.height = 15 + i;
        f.legH = 4 + (i == 2 ? 1 : 0), f.torsoH = 5 + (i >= 1 ? 1 : 0), f.headW = 7, f.headH = 6,
        f.torsoW = 6, f.armW = 1;
        f.weapon = Weapon::Halberd;
        // The headgear changes with the rank. The third gets an open helm and with it, through
        // Torso and the arms, metal on body and sleeves.
        f.head = i == 0 ? Headgear::Bare : i == 1 ? Headgear::Cap : Headgear::OpenHelm;
        f.weaponLength = 17 + i;
        f.pal = Foe(halberd[i][0], halberd[i][1], halberd[i][2], "#9AA2B4", "#C8A048");
        out.push_back(f);
    }
    // Mace knights: stocky, round shield, open helm.
    const char* mace[][4] = {{"#A03446", "#5A4A48", "#A4AAB8", "#D8B050"},
                             {"#B88A34", "#5E5040", "#9CA2B0", "#E8E0C8"},
                             {"#5A86B0", "#4A4A58", "#C08858", "#E8C060"}};
    for (int i = 0; i < 3; ++i) {
        Figure f;
        f.cell = 32;
        f.height = 21 + i;
        f.legH = 5, f.torsoH = 9 + (i >= 1 ? 1 : 0), f.headW = 8, f.headH = 7 + (i == 2 ? 1 : 0),
        f.torsoW = 10 + (i == 2 ? 1 : 0);
        f.armW = 2;
        f.weapon = Weapon::Mace, f.head = Headgear::OpenHelm, f.shield = true, f.pauldrons = i >= 1,
        f.gauntlets = true;
        f.weaponLength = 7 + i;
        f.pal = Foe("#D0A48C", mace[i][0], mace[i][1], mace[i][2], mace[i][3]);
        out.push_back(f);
    }
    // Sword knights: tall, plumed great helms, long swords.
    const char* sword[][4] = {{"#3E8C88", "#4A4E5C", "#B4BCCC", "#F0F0F0"},
                              {"#B83C3C", "#4E4450", "#B8B4BC", "#FFCC3A"},
                              {"#6A6272", "#3A3844", "#C8B070", "#E04A4A"}};
    for (int i = 0; i < 3; ++i) {
        Figure f;
        f.cell = 40;
        f.height = 27 + i;
        f.legH = 9 + (i == 2 ? 1 : 0), f.torsoH = 11 + (i >= 1 ? 1 : 0), f.headW = 8, f.headH = 8,
        f.torsoW = 10 + (i == 2 ? 1 : 0);
        f.armW = 2;
        f.weapon = Weapon::Sword, f.head = Headgear::GreatHelm, f.plume = true, f.pauldrons = true,
        f.gauntlets = true;
        // Only the middle sword knight carries a shield.
        f.shield = i == 1;
        f.weaponLength = 13 + i;
        f.pal = Foe("#D0A48C", sword[i][0], sword[i][1], sword[i][2], sword[i][3]);
        out.push_back(f);
    }
    // Swordsmen: hulking, horned helms, bare arms, greatswords.
    const char* brute[][5] = {{"#C89478", "#A03030", "#5A4436", "#B8B0A0", "#E8D8B0"},
                              {"#B88A6A", "#6A5A3A", "#4A3E34", "#C89048", "#F0C060"},
                              {"#A88CA8", "#5A3E6A", "#3A3046", "#6E6478", "#F060C0"}};
    for (int i = 0; i < 3; ++i) {
        Figure f;
        f.cell = 48;
        f.height = 33 + i + (i == 2 ? 1 : 0);
        f.legH = 9 + (i == 2 ? 1 : 0), f.torsoH = 14 + i, f.headW = 10,
        f.headH = 10 + (i == 2 ? 1 : 0), f.torsoW = 16 + i;
        f.armW = 4;
        f.weapon = Weapon::GreatSword, f.head = Headgear::HornHelm, f.pauldrons = true,
        f.bareArms = true;
        f.weaponLength = 19 + i;
        f.pal = Foe(brute[i][0], brute[i][1], brute[i][2], brute[i][3], brute[i][4]);
        out.push_back(f);
    }
    return out;
}

// The view drawn for each sheet row. Rows 5 to 7 repeat UpRight, Right and DownRight and are
// flipped afterwards, so the row order must agree with kFacingDirections and with RowMirrored.
const View kRowViews[kFacings] = {View::Down, View::DownRight, View::Right, View::UpRight,
                                  View::Up,   View::UpRight,   View::Right, View::DownRight};
bool RowMirrored(int row) {
    // Flipping happens after shading, so these rows are lit from the top right and hold the weapon
    // in the other hand.
    return row >= 5;
}

// Describes the model's clips as text. The ordered JSON type keeps keys in the order they are
// added, so the same input gives the same file.
std::string ControllerJson(const ModelInfo& m) {
    nlohmann::ordered_json j;
    j["parameters"] = nlohmann::ordered_json::array();
    for (const char* name : {"Horizontal", "Vertical"})
        j["parameters"].push_back({{"name", name}, {"type", "Float"}});
    // One switch per clip, under the clip's own name.
    for (const ClipLayout& c : kClips)
        j["parameters"].push_back({{"name", c.name}, {"type", "Bool"}});
    j["clips"] = nlohmann::ordered_json::array();
    const std::string sheet = "sprites/characters/" + m.name + "#";
    for (const ClipLayout& c : kClips) {
        nlohmann::ordered_json clip;
        clip["name"] = c.name;
        clip["frameRate"] = c.frameRate;
        clip["loop"] = c.loop;
        clip["directions"] = nlohmann::ordered_json::array();
        for (int row = 0; row < kFacings; ++row) {
            nlohmann::ordered_json set;
            set["direction"] = {kFacingDirections[static_cast<size_t>(row)][0],
                                kFacingDirections[static_cast<size_t>(row)][1]};
            set["frames"] = nlohmann::ordered_json::array();
            // Frames are numbered across the sheet row by row. This must match where
            // GenerateCharacters pastes them: column firstColumn + k of the same row.
            for (int k = 0; k < c.frames; ++k)
                set["frames"].push_back(sheet +
                                        std::to_string(row * kSheetColumns + c.firstColumn + k));
            clip["directions"].push_back(set);
        }
        // Looping clips carry no events, because they have no end to report.
        if (!c.loop) {
            // Times in tenths of frames keep the text exact: strike at its frame, finish at the
            // end.
            const double strike = static_cast<double>(kStrikeFrame) / c.frameRate;
            const double end = static_cast<double>(c.frames) / c.frameRate;
            clip["events"] = {
                {{"time", strike},
                 {"handler", "AnimationEventHandler"},
                 {"text", m.archer ? "Shoot" : "Hit"}},
                {{"time", end}, {"handler", "AnimationEventHandler"}, {"text", "Finsh"}}};
        }
        j["clips"].push_back(clip);
    }
    j["defaultState"] = "Idle";
    return j.dump(1);
}

}  // namespace

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid.
const std::vector<ModelInfo>& Models() {
    static const std::vector<ModelInfo> models = [] {
        const char* names[] = {"HumanBow1",         "HumanBow2",         "HumanBow3",
                               "HumanHalberd1",     "HumanHalberd2",     "HumanHalberd3",
                               "HumanKnightMace1",  "HumanKnightMace2",  "HumanKnightMace3",
                               "HumanKnightSword1", "HumanKnightSword2", "HumanKnightSword3",
                               "HumanSwordsman1",   "HumanSwordsman2",   "HumanSwordsman3"};
        const std::vector<Figure> figures = Figures();
        std::vector<ModelInfo> out;
        // Names and figures are matched by index and the loop runs over the figures, so the list
        // above needs at least as many names as Figures returns.
        for (size_t i = 0; i < figures.size(); ++i)
            out.push_back({names[i], figures[i].cell, figures[i].weapon == Weapon::Bow});
        return out;
    }();
    return models;
}

// Draws a sheet for each model, with one row per facing and the clips side by side, and adds it to
// the file set with its controller text.
void GenerateCharacters(FileSet& files) {
    const std::vector<Figure> figures = Figures();
    for (size_t i = 0; i < figures.size(); ++i) {
        const Figure& f = figures[i];
        // Both lists come from Figures, so the same index means the same model.
        const ModelInfo& m = Models()[i];
        Canvas sheet(f.cell * kSheetColumns, f.cell * kFacings);
        for (int row = 0; row < kFacings; ++row)
            for (int clip = 0; clip < static_cast<int>(kClips.size()); ++clip) {
                const ClipLayout& c = kClips[static_cast<size_t>(clip)];
                for (int k = 0; k < c.frames; ++k) {
                    // A fresh Painter for each frame starts with an empty grid, so nothing is left
                    // over from the frame before.
                    Canvas cell = Painter(f, kRowViews[row], PoseFor(clip, k)).Paint();
                    if (RowMirrored(row)) cell = cell.MirroredX();
                    // Paste replaces pixels, transparent ones included, so the cell arrives on the
                    // sheet exactly as painted.
                    sheet.Paste(cell, (c.firstColumn + k) * f.cell, row * f.cell);
                }
            }
        AddSprite(files, "sprites/characters/" + m.name, sheet, {f.cell, f.cell});
        AddText(files, "animation/" + m.name + ".controller.json", ControllerJson(m));
    }
}

}  // namespace art
