/*
 * Turns a sound list, given as an XML element, into named MP3 sounds. Each child is either
 * <music>, made of voices of note tokens that must all last the same number of beats, or <effect>,
 * made of independent tones. Both kinds fill a Synthesizer with tones, mix them down to 16-bit
 * samples at 44100 Hz, and encode those mono at 128 kbps. A missing required attribute, a note
 * without beats, voices of unequal length, empty music or effects, and an unknown element each
 * throw std::invalid_argument.
 */
#include "assetgen/SoundBook.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "assetgen/Synthesizer.h"
#include "platform/util/XmlDocument.h"
#include "support/ToneMp3.h"

namespace assetgen {

namespace {

constexpr int SAMPLE_RATE = 44100;
constexpr int KBPS = 128;

// An absent attribute takes the fallback. A present one that std::stod cannot parse throws, and
// any text after a leading number is ignored.
double numberOr(const platform::XmlElement& element, std::string_view attribute, double fallback) {
    const auto value = element.attribute(attribute);
    return value ? std::stod(std::string(*value)) : fallback;
}

std::string textOf(const platform::XmlElement& element, std::string_view attribute) {
    const auto value = element.attribute(attribute);
    if (!value) throw std::invalid_argument("sound list: <" + std::string(element.name()) + "> needs " +
                                            std::string(attribute));
    return std::string(*value);
}

struct Note {
    std::vector<double> frequencies;  // empty for a rest
    double beats = 0.0;
};

// Tokens are split on whitespace. Each token is pitches joined by '+', then a slash, then beats.
// For example, "p+q/2" gives the frequencies of pitches p and q for 2 beats, and "-/1" is a
// one-beat rest with no frequencies.
std::vector<Note> notesOf(const platform::XmlElement& voice) {
    std::vector<Note> notes;
    std::istringstream tokens{std::string(voice.text())};
    std::string token;
    while (tokens >> token) {
        const std::size_t slash = token.find('/');
        if (slash == std::string::npos) throw std::invalid_argument("sound list: note without beats: " + token);
        Note note{{}, std::stod(token.substr(slash + 1))};
        std::istringstream pitches(token.substr(0, slash));
        std::string pitch;
        while (std::getline(pitches, pitch, '+')) {
            if (pitch != "-") note.frequencies.push_back(Synthesizer::frequencyOf(pitch));
        }
        notes.push_back(std::move(note));
    }
    return notes;
}

double beatsOf(const std::vector<Note>& notes) {
    double beats = 0.0;
    for (const Note& note : notes) beats += note.beats;
    return beats;
}

Synthesizer::Tone voiceTone(const platform::XmlElement& voice) {
    Synthesizer::Tone tone;
    tone.wave = Synthesizer::waveNamed(textOf(voice, "wave"));
    tone.gain = numberOr(voice, "gain", 0.3);
    tone.attack = numberOr(voice, "attack", 0.01);
    tone.decay = numberOr(voice, "decay", 1.0);
    tone.release = numberOr(voice, "release", 0.08);
    return tone;
}

std::vector<std::int16_t> renderMusic(const platform::XmlElement& music) {
    // Tempo is in beats per minute and defaults to 100, so one beat lasts 0.6 seconds.
    const double secondsPerBeat = 60.0 / numberOr(music, "tempo", 100.0);
    // The value -1 means no voice has been seen yet. With no voices it stays negative and fails
    // the empty-music check below.
    double loopBeats = -1.0;
    for (const platform::XmlElement voice : music.children("voice")) {
        const double beats = beatsOf(notesOf(voice));
        if (loopBeats >= 0.0 && beats != loopBeats) {
            throw std::invalid_argument("sound list: the voices of " + textOf(music, "name") + " differ in length");
        }
        loopBeats = beats;
    }
    if (loopBeats <= 0.0) throw std::invalid_argument("sound list: music without notes: " + textOf(music, "name"));
    // The buffer holds exactly one pass of the voices. For example, 16 beats at tempo 100 give 16
    // x 0.6 x 44100 = 423360 samples.
    Synthesizer synthesizer(SAMPLE_RATE, static_cast<std::size_t>(std::llround(loopBeats * secondsPerBeat * SAMPLE_RATE)),
                            true);
    for (const platform::XmlElement voice : music.children("voice")) {
        Synthesizer::Tone tone = voiceTone(voice);
        double beat = 0.0;
        // The voice is parsed a second time here. The wave and envelope stay fixed, and each note
        // sets only the start, length and pitch. A chord therefore adds one tone per pitch at the
        // same start, while a rest only moves the beat forward.
        for (const Note& note : notesOf(voice)) {
            tone.start = beat * secondsPerBeat;
            tone.length = note.beats * secondsPerBeat;
            for (const double frequency : note.frequencies) {
                tone.fromHz = tone.toHz = frequency;
                synthesizer.add(tone);
            }
            beat += note.beats;
        }
    }
    return synthesizer.mixdown(numberOr(music, "peak", 0.8));
}

Synthesizer::Tone effectTone(const platform::XmlElement& element) {
    Synthesizer::Tone tone;
    tone.wave = Synthesizer::waveNamed(textOf(element, "wave"));
    tone.start = numberOr(element, "at", 0.0);
    tone.length = numberOr(element, "length", 0.1);
    tone.fromHz = numberOr(element, "from", 440.0);
    // The defaults depend on fields set earlier. Without "to" the pitch stays at "from", and
    // without "decay" the decay is a third of the length, so the order of these lines matters.
    tone.toHz = numberOr(element, "to", tone.fromHz);
    tone.gain = numberOr(element, "gain", 0.5);
    tone.attack = numberOr(element, "attack", 0.005);
    tone.decay = numberOr(element, "decay", tone.length / 3.0);
    tone.release = numberOr(element, "release", 0.02);
    return tone;
}

std::vector<std::int16_t> renderEffect(const platform::XmlElement& effect) {
    std::vector<Synthesizer::Tone> tones;
    double end = 0.0;
    for (const platform::XmlElement element : effect.children("tone")) {
        tones.push_back(effectTone(element));
        // The buffer must reach the end of the last release. For example, a tone starting at 0.1
        // s, lasting 0.2 s, with a 0.02 s release ends at 0.32 s, which ceil turns into 14112
        // samples.
        end = std::max(end, tones.back().start + tones.back().length + tones.back().release);
    }
    if (tones.empty()) throw std::invalid_argument("sound list: effect without tones: " + textOf(effect, "name"));
    Synthesizer synthesizer(SAMPLE_RATE, static_cast<std::size_t>(std::ceil(end * SAMPLE_RATE)), false);
    for (const Synthesizer::Tone& tone : tones) synthesizer.add(tone);
    return synthesizer.mixdown(numberOr(effect, "peak", 0.8));
}

}  // namespace

std::vector<SoundBook::Sound> SoundBook::render(const platform::XmlElement& sounds) {
    std::vector<Sound> rendered;
    for (const platform::XmlElement element : sounds.children()) {
        std::vector<std::int16_t> samples;
        if (element.name() == "music") {
            samples = renderMusic(element);
        } else if (element.name() == "effect") {
            samples = renderEffect(element);
        } else {
            throw std::invalid_argument("sound list: unknown element <" + std::string(element.name()) + ">");
        }
        // The name is read only after rendering, so a nameless element fails once its sound has
        // been built. Sounds keep the order of the list.
        rendered.push_back(Sound{textOf(element, "name"), testsupport::encodeMp3(samples, SAMPLE_RATE, 1, KBPS)});
    }
    return rendered;
}

}  // namespace assetgen
