"""Scores for scripts/make-sounds: notes, chords and General MIDI parts written as standard MIDI files.

A Score holds timed events per channel in beats; `write` makes a format-1 MIDI file of it. The helpers
below (parsed melodies, chord symbols, bass, comping, arpeggio and drum patterns) are what the game's
tracks and cues are written with. Standard library only.
"""
import random
import struct

TICKS = 480  # per beat
DRUMS = 9  # the General MIDI percussion channel (channel 10)

_STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """MIDI note number of a name such as "C5", "F#4" or "Bb3" (C4 = 60)."""
    step = _STEPS[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        step += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + step


def melody(text):
    """[(note or None, beats)] from "E5:1 G5:.5 r:.5 ...": a name (or r for a rest) and its beats."""
    out = []
    for word in text.split():
        if word == "|":
            continue
        name, beats = word.split(":")
        out.append((None if name == "r" else note(name), float(beats)))
    return out


_QUALITIES = {"": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10), "maj7": (0, 4, 7, 11),
              "sus4": (0, 5, 7), "sus2": (0, 2, 7), "dim": (0, 3, 6), "add9": (0, 4, 7, 14), "6": (0, 4, 7, 9),
              "m9": (0, 3, 7, 10, 14)}


def chord(symbol):
    """(root pitch class, intervals) of a chord symbol: "C", "Am", "G7", "Fmaj7", "Dm7", "Bb", "F#m"."""
    root = _STEPS[symbol[0]]
    rest = symbol[1:]
    if rest[:1] in ("#", "b"):
        root += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return root % 12, _QUALITIES[rest]


def voicing(symbol, centre):
    """The chord's notes in close position, the lowest at or just above `centre` - 6."""
    root, intervals = chord(symbol)
    base = centre - 6 + (root - (centre - 6)) % 12
    return [base + i for i in intervals]


class Score:
    """Timed MIDI events per channel; times and lengths in beats."""

    def __init__(self, tempo, seed=1):
        self.tempo = tempo  # beats per minute
        self.events = {}  # channel -> [(tick, order, bytes)]
        self.end = 0.0  # beats
        self.random = random.Random(seed)

    def _add(self, channel, beat, data, order=1):
        self.events.setdefault(channel, []).append((int(round(beat * TICKS)), order, bytes(data)))
        self.end = max(self.end, beat)

    def program(self, channel, number, volume=100, pan=64, reverb=40):
        """Instrument (General MIDI program, 0-based), channel volume, pan and reverb send at beat 0."""
        if channel != DRUMS:
            self._add(channel, 0, (0xC0 | channel, number), 0)
        self._add(channel, 0, (0xB0 | channel, 7, volume), 0)
        self._add(channel, 0, (0xB0 | channel, 10, pan), 0)
        self._add(channel, 0, (0xB0 | channel, 91, reverb), 0)
        self._add(channel, 0, (0xB0 | channel, 93, 0), 0)  # no chorus: its moving delay would not loop

    def note(self, channel, beat, beats, pitch, velocity=90, human=0):
        """A note; `human` adds up to that much deterministic variation to the velocity."""
        if human:
            velocity += self.random.randint(-human, human)
        velocity = max(1, min(127, int(velocity)))
        self._add(channel, beat, (0x90 | channel, pitch, velocity), 2)
        self._add(channel, beat + beats, (0x80 | channel, pitch, 0), 0)

    def bend_range(self, channel, semitones):
        """How far a full pitch bend goes (2 semitones unless set), at beat 0."""
        for number, value in ((101, 0), (100, 0), (6, semitones), (38, 0)):
            self._add(channel, 0, (0xB0 | channel, number, value), 0)

    def bend(self, channel, beat, amount):
        """Pitch bend from -1 to 1 of the channel's bend range."""
        value = max(0, min(16383, int(8192 + amount * 8191)))
        self._add(channel, beat, (0xE0 | channel, value & 0x7F, value >> 7), 1)

    def glide(self, channel, beat, beats, start, stop, steps=24):
        """Pitch bend moving from `start` to `stop` over `beats`."""
        for k in range(steps + 1):
            self.bend(channel, beat + beats * k / steps, start + (stop - start) * k / steps)

    def control(self, channel, beat, number, value):
        self._add(channel, beat, (0xB0 | channel, number, value), 1)

    def line(self, channel, beat, notes, velocity=90, legato=0.95, human=6, transpose=0):
        """Plays a parsed melody from `beat`; returns the beat after it."""
        for pitch, beats in notes:
            if pitch is not None:
                self.note(channel, beat, beats * legato, pitch + transpose, velocity, human)
            beat += beats
        return beat

    def repeat(self, beats):
        """Plays everything again `beats` after the start (the set-up at beat 0 stays once)."""
        shift = int(round(beats * TICKS))
        for events in self.events.values():
            events += [(tick + shift, order, data) for tick, order, data in events if tick or order]
        self.end += beats

    def write(self, path, end_beat=None):
        """A format-1 MIDI file; every track ends at `end_beat` (default: the last event)."""
        end = int(round((end_beat if end_beat is not None else self.end) * TICKS))
        tempo = int(round(60_000_000 / self.tempo))
        tracks = [_track([(0, 0, bytes((0xFF, 0x51, 3)) + tempo.to_bytes(3, "big")),
                          (0, 0, bytes((0xFF, 0x58, 4, 4, 2, 24, 8)))], end)]
        for channel in sorted(self.events):
            tracks.append(_track(self.events[channel], end))
        with open(path, "wb") as out:
            out.write(b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), TICKS))
            for data in tracks:
                out.write(b"MTrk" + struct.pack(">I", len(data)) + data)


def _vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def _track(events, end):
    data = bytearray()
    now = 0
    for tick, _, event in sorted(events, key=lambda e: (e[0], e[1])):
        data += _vlq(tick - now) + event
        now = tick
    data += _vlq(max(0, end - now)) + bytes((0xFF, 0x2F, 0))
    return bytes(data)


# ---- parts over a chord chart ---------------------------------------------------------------------------
# A chart is a list of (chord symbol, beats); a pattern lists (beat in the bar, beats, what) per bar.

def chart(text, beats_per_chord=4):
    """[(symbol, beats)] from "C G Am F" (each `beats_per_chord`), "C:2" giving a chord its own length."""
    out = []
    for word in text.split():
        if word == "|":
            continue
        symbol, _, beats = word.partition(":")
        out.append((symbol, float(beats) if beats else beats_per_chord))
    return out


def _per_chord(chords, start, pattern, bar=4):
    """(beat, beats, symbol, chord start) for each hit of a one-bar pattern, over every chord."""
    at = start
    for symbol, beats in chords:
        for offset in range(0, int(beats), bar):
            for hit in pattern:
                if offset + hit[0] < beats:
                    yield (at + offset + hit[0],) + tuple(hit[1:]) + (symbol,)
        at += beats


def bass(score, channel, chords, start, pattern, octave=2, velocity=92):
    """Bass notes: each hit of `pattern` is (beat, beats, degree) with degree 0 root, 1 third, 2 fifth,
    3 the octave above, -1 the fifth below."""
    for beat, beats, degree, symbol in _per_chord(chords, start, pattern):
        root, intervals = chord(symbol)
        low = 12 * (octave + 1) + root
        pitch = {0: low, 1: low + intervals[1], 2: low + 7, 3: low + 12, -1: low - 5}[degree]
        score.note(channel, beat, beats, pitch, velocity, 6)


def comp(score, channel, chords, start, pattern, centre=64, velocity=70):
    """Chords: each hit of `pattern` is (beat, beats)."""
    for beat, beats, symbol in _per_chord(chords, start, pattern):
        for pitch in voicing(symbol, centre):
            score.note(channel, beat, beats, pitch, velocity, 5)


def arpeggio(score, channel, chords, start, step, shape, centre=67, velocity=72, length=None):
    """Broken chords: every `step` beats the next of `shape` (indices into the chord's notes, an octave
    up from its size on), each note `length` beats long (default one step)."""
    at = start
    for symbol, beats in chords:
        notes = voicing(symbol, centre)
        k = 0
        t = 0.0
        while t < beats - 1e-9:
            index = shape[k % len(shape)]
            pitch = notes[index % len(notes)] + 12 * (index // len(notes))
            score.note(channel, at + t, length or step, pitch, velocity, 6)
            t += step
            k += 1
        at += beats


def drums(score, start, bars, pattern, velocity=90, step=0.25):
    """Drum hits for `bars` bars: pattern maps a GM drum note to a string of steps (x loud, o soft,
    . silent), one bar long."""
    for b in range(bars):
        for drum, steps in pattern.items():
            for k, mark in enumerate(steps):
                if mark == ".":
                    continue
                level = velocity if mark == "x" else velocity * 0.6
                score.note(DRUMS, start + b * 4 + k * step, step, drum, level, 5)


KICK, SIDE_STICK, SNARE, CLAP, CLOSED_HAT, PEDAL_HAT, OPEN_HAT, CRASH, RIDE = 36, 37, 38, 39, 42, 44, 46, 49, 51
TAMBOURINE, SPLASH, SHAKER, CLAVES, HIGH_WOOD, LOW_WOOD, TRIANGLE, CABASA = 54, 55, 70, 75, 76, 77, 81, 69
LOW_TOM, MID_TOM, HIGH_TOM, CONGA_HIGH, CONGA_LOW, BONGO_HIGH = 45, 47, 50, 62, 64, 60
