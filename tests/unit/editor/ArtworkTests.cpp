// Checks on the rendered artwork in resources/: the editor places knob cut-outs, the LED-off
// disc and the lever sprite where the product's definition says, so the pictures must have the
// right size and have each part there.

#include "products/vornhale/VornhaleDefinition.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>
#include <vector>

using namespace vornhale;

namespace
{
constexpr int skinSize = 1254;
constexpr int leverPivotX = 50;   // in frame pixels; the skin's (950, 389)
constexpr int leverPivotY = 67;

using Point = std::pair<int, int>;

// Where the editor places its controls over the pictures, from the product's definition.
struct Placement
{
    int leverFrameWidth, leverFrameHeight, leverFrames;
    int leverRectX, leverRectY; // where the editor draws a frame over the skin
    int ledX, ledY, ledOffRadius;
    int knobRadius;
    std::vector<Point> knobCentres;
};

const Placement& placement()
{
    static const Placement placed = []
    {
        const auto definition = makeVornhaleDefinition();
        const auto& lever = definition.skin.modeSwitches.at (0);
        const auto& footSwitch = definition.skin.footSwitches.at (0);
        Placement p { lever.spriteArea.width, lever.spriteArea.height, lever.positionCount,
                      lever.spriteArea.x, lever.spriteArea.y,
                      footSwitch.ledCentreX, footSwitch.ledCentreY, footSwitch.ledGlowRadius,
                      definition.skin.knobRadius, {} };
        for (const auto& knob : definition.skin.knobs)
            p.knobCentres.emplace_back (knob.centreX, knob.centreY);
        return p;
    }();
    return placed;
}

using std::numbers::pi;

juce::Image loadResource (const char* name)
{
    const auto file = juce::File (VORNHALE_RESOURCES_DIR).getChildFile (name);
    EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
    return juce::ImageFileFormat::loadFrom (file);
}

const juce::Image& skin()
{
    static const juce::Image image = loadResource ("skin.png");
    return image;
}

const juce::Image& lever()
{
    static const juce::Image image = loadResource ("lever.png");
    return image;
}

float luminance (juce::Colour c)
{
    return 0.2126f * c.getFloatRed() + 0.7152f * c.getFloatGreen() + 0.0722f * c.getFloatBlue();
}

float luminanceAt (const juce::Image& image, double x, double y)
{
    return luminance (image.getPixelAt (juce::roundToInt (x), juce::roundToInt (y)));
}

// Mean luminance of the pixels whose centres lie between two radii around a pixel.
float meanLuminanceInRing (const juce::Image& image, int cx, int cy, double innerRadius, double outerRadius)
{
    double sum = 0.0;
    int count = 0;
    const auto reach = (int) std::ceil (outerRadius);
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
        {
            const auto r = std::hypot ((double) dx, (double) dy);
            if (r >= innerRadius && r <= outerRadius)
            {
                sum += luminanceAt (image, cx + dx, cy + dy);
                ++count;
            }
        }
    return count > 0 ? (float) (sum / count) : 0.0f;
}

// Mean luminance along a ray from a knob's centre; angle 0 points up the picture,
// positive angles turn clockwise as the editor turns the knob.
float meanLuminanceAlongRay (const juce::Image& image, int cx, int cy, double angleDegrees, double fromRadius, double toRadius)
{
    const auto angle = angleDegrees * pi / 180.0;
    double sum = 0.0;
    int count = 0;
    for (auto r = fromRadius; r <= toRadius; r += 1.0)
    {
        sum += luminanceAt (image, cx + r * std::sin (angle), cy - r * std::cos (angle));
        ++count;
    }
    return (float) (sum / count);
}

// Luminances of the pixels whose centres lie between two radii, sorted.
std::vector<float> sortedLuminancesInRing (const juce::Image& image, int cx, int cy, double innerRadius, double outerRadius)
{
    std::vector<float> values;
    const auto reach = (int) std::ceil (outerRadius);
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (const auto r = std::hypot ((double) dx, (double) dy); r >= innerRadius && r <= outerRadius)
                values.push_back (luminanceAt (image, cx + dx, cy + dy));
    std::sort (values.begin(), values.end());
    return values;
}

float medianLuminanceInRing (const juce::Image& image, int cx, int cy, double innerRadius, double outerRadius)
{
    const auto values = sortedLuminancesInRing (image, cx, cy, innerRadius, outerRadius);
    return values[values.size() / 2];
}

juce::Colour leverPixel (int frame, int x, int y)
{
    return lever().getPixelAt (x, frame * placement().leverFrameHeight + y);
}

float colourDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getFloatRed() - b.getFloatRed())
         + std::abs (a.getFloatGreen() - b.getFloatGreen())
         + std::abs (a.getFloatBlue() - b.getFloatBlue());
}
} // namespace

TEST (Artwork, SkinIsAnOpaqueSquareOfTheEditorsSize)
{
    const auto& image = skin();
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), skinSize);
    EXPECT_EQ (image.getHeight(), skinSize);

    const Point probes[] = { { 0, 0 }, { skinSize - 1, 0 }, { 0, skinSize - 1 }, { skinSize - 1, skinSize - 1 }, { 625, 610 } };
    for (auto [x, y] : probes)
        EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 255) << "at " << x << ", " << y;
}

TEST (Artwork, LeverStripHoldsThreeFramesWithAlpha)
{
    const auto& image = lever();
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), placement().leverFrameWidth);
    EXPECT_EQ (image.getHeight(), placement().leverFrameHeight * placement().leverFrames);
    EXPECT_TRUE (image.hasAlphaChannel());
}

TEST (Artwork, LeverFramesAreClearAtTheCornersAndSolidAtThePivot)
{
    ASSERT_TRUE (lever().isValid());
    for (int frame = 0; frame < placement().leverFrames; ++frame)
    {
        const int right = placement().leverFrameWidth - 1, bottom = placement().leverFrameHeight - 1;
        const Point corners[] = { { 0, 0 }, { right, 0 }, { 0, bottom }, { right, bottom } };
        for (auto [x, y] : corners)
            EXPECT_EQ (leverPixel (frame, x, y).getAlpha(), 0) << "frame " << frame << " corner " << x << ", " << y;

        EXPECT_GT (leverPixel (frame, leverPivotX, leverPivotY).getAlpha(), 240) << "frame " << frame;
    }
}

TEST (Artwork, LeverFramesShowThreeDifferentPositions)
{
    ASSERT_TRUE (lever().isValid());

    // Pixels that are lever in one frame and background in the other.
    auto coverageDifference = [] (int a, int b)
    {
        int differing = 0;
        for (int y = 0; y < placement().leverFrameHeight; ++y)
            for (int x = 0; x < placement().leverFrameWidth; ++x)
                if (std::abs (leverPixel (a, x, y).getAlpha() - leverPixel (b, x, y).getAlpha()) > 128)
                    ++differing;
        return differing;
    };

    EXPECT_GT (coverageDifference (0, 1), 200);
    EXPECT_GT (coverageDifference (1, 2), 200);
    EXPECT_GT (coverageDifference (0, 2), 200);

    // Up means toward the top of the picture: frame 0 has lever above the pivot, frame 2 below.
    auto coverageInRows = [] (int frame, int fromY, int toY)
    {
        int covered = 0;
        for (int y = fromY; y < toY; ++y)
            for (int x = 0; x < placement().leverFrameWidth; ++x)
                if (leverPixel (frame, x, y).getAlpha() > 128)
                    ++covered;
        return covered;
    };
    EXPECT_GT (coverageInRows (0, 0, leverPivotY - 20), coverageInRows (0, leverPivotY + 20, placement().leverFrameHeight) + 100);
    EXPECT_GT (coverageInRows (2, leverPivotY + 20, placement().leverFrameHeight), coverageInRows (2, 0, leverPivotY - 20) + 100);
}

TEST (Artwork, PhotographShowsTheBushingButNoLever)
{
    ASSERT_TRUE (skin().isValid());
    ASSERT_TRUE (lever().isValid());

    // The bushing's open hole sits at the pivot: darker than the plated rim around it.
    const auto pivotX = placement().leverRectX + leverPivotX;
    const auto pivotY = placement().leverRectY + leverPivotY;
    EXPECT_LT (meanLuminanceInRing (skin(), pivotX, pivotY, 0.0, 5.0) + 0.2f,
               meanLuminanceInRing (skin(), pivotX, pivotY, 13.0, 16.0));

    // Where frame 0 (up) and frame 2 (down) draw the bat away from the bushing, the
    // photograph shows something else entirely; a lever baked into the photograph would
    // match the sprite there.
    for (int frame : { 0, 2 })
    {
        double distance = 0.0;
        int count = 0;
        for (int y = 0; y < placement().leverFrameHeight; ++y)
        {
            if (std::abs (y - leverPivotY) < 22)
                continue;   // the bushing itself
            for (int x = 0; x < placement().leverFrameWidth; ++x)
            {
                const auto sprite = leverPixel (frame, x, y);
                if (sprite.getAlpha() < 250)
                    continue;
                distance += colourDistance (sprite, skin().getPixelAt (placement().leverRectX + x, placement().leverRectY + y));
                ++count;
            }
        }
        ASSERT_GT (count, 100) << "frame " << frame << " has too little lever away from the bushing";
        EXPECT_GT (distance / count, 0.35) << "frame " << frame;
    }
}

TEST (Artwork, LedGlowsBrighterThanItsSurroundings)
{
    ASSERT_TRUE (skin().isValid());
    const auto centre = meanLuminanceInRing (skin(), placement().ledX, placement().ledY, 0.0, 10.0);
    const auto surroundings = meanLuminanceInRing (skin(), placement().ledX, placement().ledY, 60.0, 80.0);
    EXPECT_GT (centre, 0.5f);
    EXPECT_GT (centre, surroundings * 1.8f + 0.1f);

    // The glow spreads: halfway out it is still above the surroundings, by less than the lens.
    const auto halo = meanLuminanceInRing (skin(), placement().ledX, placement().ledY, 24.0, 32.0);
    EXPECT_GT (halo, surroundings);
    EXPECT_LT (halo, centre);
}

TEST (Artwork, EveryKnobPointsStraightUp)
{
    ASSERT_TRUE (skin().isValid());
    for (auto [cx, cy] : placement().knobCentres)
    {
        const auto up = meanLuminanceAlongRay (skin(), cx, cy, 0.0, 12.0, 56.0);
        for (auto angle : { -90.0, 90.0, 180.0, -30.0, 30.0 })
        {
            const auto other = meanLuminanceAlongRay (skin(), cx, cy, angle, 12.0, 56.0);
            EXPECT_GT (up, other + 0.25f) << "knob at x " << cx << ", ray at " << angle << " degrees";
        }
    }
}

TEST (Artwork, KnobsAreLitEvenlySoTheyCanTurn)
{
    ASSERT_TRUE (skin().isValid());

    // Away from the pointer, a circle on the knob must look the same at every angle, or the
    // light would appear to turn with the knob when the editor rotates the cut-out.
    for (auto [cx, cy] : placement().knobCentres)
        for (auto radius : { 25.0, 48.0 })
        {
            float lowest = 1.0f, highest = 0.0f;
            for (int step = 4; step <= 32; ++step)   // 40 .. 320 degrees
            {
                const auto angle = step * 10.0 * pi / 180.0;
                const auto value = luminanceAt (skin(), cx + radius * std::sin (angle), cy - radius * std::cos (angle));
                lowest = std::min (lowest, value);
                highest = std::max (highest, value);
            }
            EXPECT_LT (highest - lowest, 0.12f) << "knob at x " << cx << ", radius " << radius;
        }
}

TEST (Artwork, NothingOfAKnobReachesTheEdgeOfItsCutOut)
{
    ASSERT_TRUE (skin().isValid());

    // The outermost pixels of the editor's knob cut-out turn with the knob: they must show
    // only the even margin around it, never the pointer, or a sliver of it is left behind.
    for (auto [cx, cy] : placement().knobCentres)
    {
        const double cutOut = placement().knobRadius;
        const auto ring = sortedLuminancesInRing (skin(), cx, cy, cutOut - 2.0, cutOut);
        EXPECT_LT (ring.back() - ring[ring.size() / 2], 0.08f) << "knob at x " << cx;
    }
}

TEST (Artwork, LedGlowEndsInsideTheLedOffDisc)
{
    ASSERT_TRUE (skin().isValid());

    // The editor covers the LED with a disc of its glow radius while the effect is off; just
    // inside and outside its edge the enamel must be as dark as further out, or a ring of glow
    // shows. Medians, so the spark's printed ends crossing these rings do not count.
    const auto discEdge = placement().ledOffRadius;
    const auto edge = medianLuminanceInRing (skin(), placement().ledX, placement().ledY, discEdge - 2.0, discEdge + 2.0);
    const auto enclosure = medianLuminanceInRing (skin(), placement().ledX, placement().ledY, 60.0, 80.0);
    EXPECT_LT (edge, enclosure + 0.03f);
}
