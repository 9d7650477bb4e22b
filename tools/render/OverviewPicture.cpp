/*
 * Draws a picture that compares several pieces of audio, one row each, and writes images out as
 * PNG files. drawOverview computes the spectrograms of all tracks before it draws a row, because
 * the loudest level among them sets the colour scale for every row. The frequency mapping is
 * logarithmic and is used in both directions: from pixel row to frequency for the image, and from
 * frequency to height for the scale beside it. Layout sizes are pixels, derived from the constants
 * at the top.
 */
#include "OverviewPicture.h"

#include "AudioFiles.h"
#include "RenderError.h"
#include "Spectrogram.h"

#include <algorithm>
#include <cmath>

namespace pedal
{
namespace
{
constexpr int pictureWidth = 1800;
constexpr int headerHeight = 64;
constexpr int rowHeight = 250;
constexpr int footerHeight = 40;
constexpr int margin = 24;
constexpr int waveformWidth = 560;
// Has to leave room for the frequency labels, which start 50 pixels left of the spectrogram.
constexpr int columnGap = 90;

constexpr int fftOrder = 12;
constexpr int hop = 256;
// The line under the picture's title spells out this range as fixed text, so a change to either
// limit must be made there too. The decibel range is inserted from its constant.
constexpr double lowestHz = 40.0;
constexpr double highestHz = 16000.0;
constexpr float decibelRange = 90.0f;

const juce::Colour background (0xff15171c);
const juce::Colour panel (0xff0b0c0f);
const juce::Colour textColour (0xffd8dade);
const juce::Colour dimText (0xff8a8f99);
const juce::Colour channelColours[] { juce::Colour (0xff56c8cf), juce::Colour (0xffeba04c) };

// Maps 0 to nearly black and 1 to pale yellow; values outside that range take the colour of the
// nearer end.
juce::Colour heatColour (float proportion)
{
    // Built on the first call and kept, since this runs for every pixel of a spectrogram.
    static const auto gradient = []
    {
        juce::ColourGradient map (juce::Colour (0xff000004), 0.0f, 0.0f, juce::Colour (0xfffcfdbf), 1.0f, 0.0f, false);
        map.addColour (0.3, juce::Colour (0xff51127c));
        map.addColour (0.6, juce::Colour (0xffd3436e));
        map.addColour (0.85, juce::Colour (0xfffd9f6c));
        return map;
    }();

    return gradient.getColourAtPosition (juce::jlimit (0.0, 1.0, (double) proportion));
}

// Equal distances are equal frequency ratios: 0 gives 16000 Hz, 1 gives 40 Hz, and halfway gives
// their geometric mean, 800 Hz. drawFrequencyScale holds the inverse, so the two must change
// together.
double frequencyAtHeight (double proportionFromTop)
{
    return lowestHz * std::pow (highestHz / lowestHz, 1.0 - proportionFromTop);
}

// A stereo file gets two lanes, left above right, so that the rotors' movement between the sides shows.
void drawWaveform (juce::Graphics& g, const juce::AudioBuffer<float>& audio, juce::Rectangle<int> area)
{
    g.setColour (panel);
    g.fillRect (area);

    // Kept fractional so that rounding doesn't add up across the width: 48000 samples over 560
    // pixels are about 85.7 each. Never below 1, so audio with fewer samples than pixels gets one
    // sample per column and ends early.
    const auto samplesPerPixel = std::max (1.0, audio.getNumSamples() / (double) area.getWidth());
    const auto laneHeight = area.getHeight() / std::max (1, audio.getNumChannels());

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const auto lane = area.withHeight (laneHeight).withY (area.getY() + channel * laneHeight);
        const auto halfHeight = lane.getHeight() * 0.5f;
        const auto* samples = audio.getReadPointer (channel);

        g.setColour (dimText.withAlpha (0.4f));
        g.drawHorizontalLine (lane.getCentreY(), (float) lane.getX(), (float) lane.getRight());
        g.setColour (channelColours[channel]);

        for (int x = 0; x < lane.getWidth(); ++x)
        {
            // Each column starts where the one before it ended, so no sample is skipped: at 85.7
            // samples per pixel, column 0 covers 0 to 84 and column 1 covers 85 to 170.
            const auto first = (int) (x * samplesPerPixel);
            const auto last = std::min (audio.getNumSamples(), (int) ((x + 1) * samplesPerPixel));

            // The audio has run out. The search below also needs at least one sample, as it
            // dereferences what it finds.
            if (first >= last)
                break;

            const auto [lowest, highest] = std::minmax_element (samples + first, samples + last);
            // Screen y grows downwards, so the highest sample gives the top. Clamping keeps
            // samples beyond full scale inside their own lane.
            const auto top = lane.getCentreY() - juce::jlimit (-1.0f, 1.0f, *highest) * halfHeight;
            const auto bottom = lane.getCentreY() - juce::jlimit (-1.0f, 1.0f, *lowest) * halfHeight;
            // At least one pixel tall, so silence still shows as a line.
            g.drawVerticalLine (lane.getX() + x, top, std::max (bottom, top + 1.0f));
        }
    }
}

// Makes one pixel column per frame, whatever the width on the page; drawOverview stretches the
// result sideways to fit. The height is already the final one, so rows aren't rescaled.
juce::Image spectrogramImage (const Spectrogram& spectrogram, float ceilingDecibels, int height)
{
    // Left uncleared because the loops below set every pixel.
    juce::Image image (juce::Image::RGB, spectrogram.numFrames, height, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        // Linear interpolation between bins keeps the widely spaced low bins from showing as bands.
        const auto position = frequencyAtHeight (y / (double) (height - 1)) / spectrogram.binHz;
        // Stops at the last bin but one, because the interpolation also reads bin + 1.
        const auto bin = std::min ((int) position, spectrogram.numBins - 2);
        const auto fraction = (float) (position - bin);

        for (int frame = 0; frame < spectrogram.numFrames; ++frame)
        {
            const auto level = spectrogram.at (frame, bin) * (1.0f - fraction) + spectrogram.at (frame, bin + 1) * fraction;
            // The ceiling maps to 1 and anything 90 dB or more below it to the darkest colour.
            // With a ceiling of -10 dB, a level of -55 dB gives 0.5.
            pixels.setPixelColour (frame, y, heatColour (1.0f - (ceilingDecibels - level) / decibelRange));
        }
    }

    return image;
}

void drawFrequencyScale (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setFont (juce::FontOptions (12.0f));

    for (const auto hz : { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0 })
    {
        // Solves frequencyAtHeight for the height: 1000 Hz lies about 0.46 of the way down, some
        // 93 pixels into a plot 202 high.
        const auto y = area.getY() + (float) ((1.0 - std::log (hz / lowestHz) / std::log (highestHz / lowestHz)) * area.getHeight());
        g.setColour (dimText);
        g.drawHorizontalLine ((int) y, (float) area.getX() - 5.0f, (float) area.getX());
        g.drawText (hz >= 1000.0 ? juce::String (hz / 1000.0, 0) + "k" : juce::String (hz, 0),
                    area.getX() - 50, (int) y - 7, 42, 14, juce::Justification::centredRight);
    }
}

void drawTimeScale (juce::Graphics& g, juce::Rectangle<int> area, double seconds)
{
    g.setFont (juce::FontOptions (12.0f));
    g.setColour (dimText);

    // Marks whole seconds only: for 3.7 seconds the last mark is 3 s, at about 81 % of the width.
    for (int second = 0; second <= (int) seconds; ++second)
    {
        const auto x = area.getX() + (int) (second / seconds * area.getWidth());
        g.drawVerticalLine (x, (float) area.getY(), (float) area.getY() + 5.0f);
        g.drawText (juce::String (second) + " s", x - 20, area.getY() + 6, 40, 14, juce::Justification::centred);
    }
}

// The results keep the order of the tracks, as drawOverview looks them up by the same index.
std::vector<Spectrogram> spectrogramsOf (const std::vector<OverviewTrack>& tracks)
{
    std::vector<Spectrogram> result;

    for (const auto& track : tracks)
    {
        std::vector<const float*> channels;
        for (int channel = 0; channel < track.audio.getNumChannels(); ++channel)
            channels.push_back (track.audio.getReadPointer (channel));

        result.push_back (computeSpectrogram (channels, track.audio.getNumSamples(), track.sampleRate, fftOrder, hop));
    }

    return result;
}
} // namespace

juce::Image drawOverview (const juce::String& title, const std::vector<OverviewTrack>& tracks)
{
    const auto height = headerHeight + rowHeight * (int) tracks.size() + footerHeight;
    juce::Image picture (juce::Image::RGB, pictureWidth, height, true);
    juce::Graphics g (picture);
    g.fillAll (background);

    g.setColour (textColour);
    g.setFont (juce::FontOptions (24.0f, juce::Font::bold));
    g.drawText (title, margin, 12, pictureWidth - 2 * margin, 30,
                juce::Justification::centredLeft);
    g.setColour (dimText);
    g.setFont (juce::FontOptions (13.0f));
    g.drawText ("waveform (stereo: left above, right below)  |  spectrogram, 40 Hz to 16 kHz, " + juce::String ((int) decibelRange)
                    + " dB range shared by all rows",
                margin, 40, pictureWidth - 2 * margin, 18, juce::Justification::centredLeft);

    const auto spectrograms = spectrogramsOf (tracks);
    // Starts far below ordinary levels so that the first spectrogram replaces it. One ceiling for
    // all rows makes a quieter track look darker instead of being scaled up to match.
    float ceiling = -1000.0f;
    for (const auto& spectrogram : spectrograms)
        ceiling = std::max (ceiling, spectrogram.loudest());

    // The 48 pixels left over hold the 36 above the plots, where title and caption go, and a gap
    // of 12 below.
    const auto plotHeight = rowHeight - 48;
    const auto spectrogramX = margin + waveformWidth + columnGap;
    const auto spectrogramWidth = pictureWidth - spectrogramX - margin;
    double longestSeconds = 0.0;

    for (std::size_t index = 0; index < tracks.size(); ++index)
    {
        const auto& track = tracks[index];
        const auto rowTop = headerHeight + rowHeight * (int) index;
        longestSeconds = std::max (longestSeconds, track.audio.getNumSamples() / track.sampleRate);

        g.setColour (textColour);
        g.setFont (juce::FontOptions (17.0f, juce::Font::bold));
        g.drawText (track.title, margin, rowTop + 8, 220, 22, juce::Justification::centredLeft);
        g.setColour (dimText);
        g.setFont (juce::FontOptions (13.0f));
        g.drawText (track.caption, margin + 180, rowTop + 10, pictureWidth - margin - 180, 20, juce::Justification::centredLeft);

        const juce::Rectangle<int> waveformArea (margin, rowTop + 36, waveformWidth, plotHeight);
        const juce::Rectangle<int> spectrogramArea (spectrogramX, rowTop + 36, spectrogramWidth, plotHeight);
        drawWaveform (g, track.audio, waveformArea);
        g.drawImage (spectrogramImage (spectrograms[index], ceiling, plotHeight), spectrogramArea.toFloat());
        drawFrequencyScale (g, spectrogramArea);
    }

    // The last plots end 12 pixels above the end of their row, so starting 10 above it puts the
    // time marks just under them.
    const auto footerTop = headerHeight + rowHeight * (int) tracks.size() - 10;
    drawTimeScale (g, { margin, footerTop, waveformWidth, 20 }, longestSeconds);
    drawTimeScale (g, { spectrogramX, footerTop, spectrogramWidth, 20 }, longestSeconds);
    return picture;
}

void writePng (const juce::File& target, const juce::Image& image)
{
    // The image goes to a temporary file first; a failed write throws before the commit is
    // reached.
    PendingFile pending (target);
    {
        juce::FileOutputStream stream (pending.getTemporaryFile());
        juce::PNGImageFormat png;

        if (stream.failedToOpen() || ! png.writeImageToStream (image, stream) || ! stream.getStatus().wasOk())
            throw RenderError (ExitCode::output, "cannot write " + quoted (target));
    }
    // Must come after the inner block, whose end destroys the stream and so flushes and closes the
    // file.
    pending.commit();
}
} // namespace pedal
