"""The game's music and cues as scores (see scripts/make-sounds, which renders and encodes them).

A track is 64 s long and loops: its last bar leads back into its first. Each world's maps play one of
the tracks (content/scenes/loading.json lists which). Instruments are General MIDI programs, 0-based.
"""
from midi_score import (CLAP, CLAVES, CLOSED_HAT, CRASH, DRUMS, HIGH_WOOD, KICK, LOW_WOOD, OPEN_HAT, SHAKER,
                        SIDE_STICK, SNARE, SPLASH, TAMBOURINE, TRIANGLE, BONGO_HIGH, CONGA_HIGH, CONGA_LOW, Score,
                        arpeggio, bass, chart, comp, drums, melody, note)

# General MIDI programs
CELESTA, GLOCKENSPIEL, MUSIC_BOX, VIBRAPHONE, MARIMBA, XYLOPHONE = 8, 9, 10, 11, 12, 13
ELECTRIC_PIANO = 4
STEEL_GUITAR, NYLON_GUITAR = 25, 24
ACOUSTIC_BASS, FINGER_BASS, FRETLESS_BASS, SLAP_BASS, SYNTH_BASS = 32, 33, 35, 36, 38
STRINGS, SLOW_STRINGS, PIZZICATO, HARP, TIMPANI = 48, 49, 45, 46, 47
TRUMPET, TROMBONE, TUBA, BRASS = 56, 57, 58, 61
FLUTE, PICCOLO, WHISTLE, OCARINA, OBOE, SITAR = 73, 72, 78, 79, 68, 104
SQUARE_LEAD, WARM_PAD, POLY_PAD, TAIKO = 80, 89, 90, 116


def sections(score, channel, start, parts, velocity=92, transpose=0):
    """Plays melodies one after another from `start`; returns the beat after the last."""
    for text in parts:
        start = score.line(channel, start, melody(text), velocity, transpose=transpose)
    return start


# ---- meadow (meadow, autumn): flute and steel guitar, 120 bpm, 32 bars --------------------------------

MEADOW_A = ("E5:1 G5:1 C6:1.5 B5:.5 | D6:1 B5:1 G5:2 | A5:1 C6:1 E6:1 D6:.5 C6:.5 | C6:1 A5:1 F5:2 | "
            "E5:.5 F5:.5 G5:1 E5:.5 G5:.5 C6:1 | B5:.5 A5:.5 G5:1 D5:1 G5:1 | ")
MEADOW_A1 = MEADOW_A + "A5:1 F5:.5 A5:.5 C6:1 A5:1 | G5:3 r:1"
MEADOW_A2 = MEADOW_A + "A5:1 C6:1 B5:1 D6:1 | C6:3 r:1"
MEADOW_B = ("E5:1.5 D5:.5 C5:1 E5:1 | F5:1.5 E5:.5 C5:2 | G5:1.5 F5:.5 E5:1 G5:1 | D5:3 r:1 | "
            "A5:1.5 G5:.5 E5:1 A5:1 | C6:1.5 A5:.5 F5:2 | F5:1 A5:1 D6:1 C6:1 | B5:2 D6:1 G5:1")


def meadow():
    s = Score(120, seed=11)
    s.program(0, FLUTE, 104, 64, 50)
    s.program(1, GLOCKENSPIEL, 62, 84, 50)
    s.program(2, STEEL_GUITAR, 92, 40, 40)
    s.program(3, STRINGS, 62, 88, 60)
    s.program(4, ACOUSTIC_BASS, 100, 64, 20)
    s.program(DRUMS, 0, 88, 64, 30)
    a1 = chart("C G Am F C G F G")
    a2 = chart("C G Am F C G F:2 G:2 C")
    b = chart("Am F C G Am F Dm G")
    order = [(a1, MEADOW_A1), (a2, MEADOW_A2), (b, MEADOW_B), (a2, MEADOW_A2)]
    roots = [(0, 1.9, 0), (2, 1.9, 2)]
    walking = [(0, 1, 0), (1.5, .5, 0), (2, 1, 2), (3, 1, 3)]
    for k, (chords, tune) in enumerate(order):
        at = 32 * k
        s.line(0, at, melody(tune), 96)
        arpeggio(s, 2, chords, at, 0.5, (0, 2, 1, 2, 3, 2, 1, 2), centre=60, velocity=70, length=0.9)
        bass(s, 4, chords, at, roots if k == 0 else walking)
        shaker = {SHAKER: "x.o.x.o.x.o.x.o."}
        if k == 0:
            drums(s, at, 8, shaker, 70)
        else:
            kit = {**shaker, KICK: "x.......x.x.....", SIDE_STICK: "....x.......x..."}
            if k == 3:
                kit[TAMBOURINE] = "....x.......x..."
            drums(s, at, 8, kit, 84)
        if k >= 2:
            comp(s, 3, chords, at, [(0, 3.9)], centre=66, velocity=56)
        if k == 3:
            s.line(1, at, melody(tune), 70, transpose=12)
    s.note(DRUMS, 32, 2, CRASH, 60)  # the band comes in
    return s, 128


# ---- candy: marimba, pizzicato and tuba, 135 bpm, 36 bars ------------------------------

CANDY_A = ("D5:.5 G5:.5 B5:.5 G5:.5 D6:1 B5:1 | E5:.5 G5:.5 B5:.5 G5:.5 E6:1 B5:1 | "
           "C6:.5 B5:.5 A5:.5 G5:.5 E5:1 G5:1 | F#5:.5 A5:.5 D6:1 C6:.5 A5:.5 F#5:1 | "
           "G5:.5 B5:.5 D6:.5 B5:.5 G6:1 D6:1 | E6:.5 D6:.5 B5:.5 G5:.5 E5:1 G5:1 | ")
CANDY_A1 = CANDY_A + "A5:.5 C6:.5 E6:1 D6:.5 C6:.5 A5:1 | G5:1 B5:.5 G5:.5 G5:1 r:1"
CANDY_A2 = CANDY_A + "E6:.5 D6:.5 C6:1 A5:.5 B5:.5 C6:.5 A5:.5 | G5:2 r:2"
CANDY_B = ("E5:1.5 G5:.5 C6:1 E6:1 | D6:1.5 C6:.5 A5:2 | B5:1.5 A5:.5 F#5:1 D5:1 | E5:1 G5:1 B5:2 | "
           "C6:1.5 B5:.5 A5:1 E5:1 | F#5:1 A5:1 D6:1 C6:1 | B5:1 D6:1 E6:1 B5:1 | C6:1 A5:1 F#5:1 D5:1")
CANDY_TAG = ("G5:.5 E5:.5 G5:.5 C6:.5 r:2 | A5:.5 F#5:.5 A5:.5 D6:.5 r:2 | "
             "G5:.5 E5:.5 G5:.5 C6:.5 r:2 | C6:.5 A5:.5 F#5:.5 D5:.5 r:2")


def candy():
    s = Score(135, seed=23)
    s.program(0, MARIMBA, 110, 56, 40)
    s.program(1, XYLOPHONE, 70, 80, 40)
    s.program(2, PIZZICATO, 90, 36, 40)
    s.program(4, TUBA, 96, 64, 20)
    s.program(DRUMS, 0, 86, 64, 30)
    a1 = chart("G Em C D G Em Am:2 D:2 G")
    a2 = chart("G Em C D G Em C:2 D:2 G")
    b = chart("C D Bm Em Am D G:2 Em:2 Am:2 D:2")
    tag = chart("C D C D7")
    order = [(a1, CANDY_A1), (a2, CANDY_A2), (b, CANDY_B), (a2, CANDY_A2), (tag, CANDY_TAG)]
    at = 0
    for k, (chords, tune) in enumerate(order):
        bars = sum(beats for _, beats in chords) // 4
        s.line(0, at, melody(tune), 100, legato=0.6)
        bass(s, 4, chords, at, [(0, .8, 0), (2, .8, 2)] if k != 2 else [(0, .8, 0), (1, .8, 2), (2, .8, 3), (3, .8, 2)])
        comp(s, 2, chords, at, [(1, .3), (3, .3)] if k == 0 else [(1, .3), (1.5, .3), (3, .3), (3.5, .3)], centre=66,
             velocity=74)
        kit = {KICK: "x.......x.......", CLAP: "....x.......x...", CLOSED_HAT: "x.x.x.x.x.x.x.x."}
        if k == 0:
            kit = {CLAVES: "x..x..x...x.x...", CLOSED_HAT: "x.o.x.o.x.o.x.o."}
        elif k == 2:
            kit.update({BONGO_HIGH: "..x...x...x.x.x.", TAMBOURINE: "....x.......x..."})
        elif k == 4:
            kit = {KICK: "x.....x...x.....", CONGA_LOW: "..x.x...x.x.x.x.", CLAP: "....x.......x..."}
        drums(s, at, int(bars), kit, 88)
        if k in (1, 3):
            s.line(1, at, melody(tune), 72, legato=0.6)
        at += 4 * bars
    s.note(DRUMS, 32, 2, CRASH, 64)
    s.note(DRUMS, 96, 2, CRASH, 64)
    return s, 144


# ---- desert: oboe, sitar and hand drums over a drone, in E Phrygian dominant, 90 bpm, 24 bars ------------

DESERT_A = ("E5:1 F5:.5 G#5:.5 A5:1 G#5:1 | F5:.5 G#5:.5 A5:.5 C6:.5 B5:1 A5:1 | G#5:1.5 F5:.5 E5:2 | "
            "A4:.5 C5:.5 E5:.5 A5:.5 G#5:1 A5:1 | D5:.5 F5:.5 A5:1 C6:.5 B5:.5 A5:1 | "
            "G#5:1 B5:1 D6:1 C6:.5 B5:.5 | A5:1 C6:1 B5:.5 A5:.5 G#5:1 | E5:3 r:1")
DESERT_B = ("C6:1.5 B5:.5 A5:1 E5:1 | D6:1.5 C6:.5 B5:1 G5:1 | C6:1 A5:1 F5:1 A5:1 | G#5:2 B5:1 G#5:1 | "
            "A5:.5 B5:.5 C6:.5 D6:.5 E6:1 C6:1 | D6:.5 C6:.5 B5:.5 A5:.5 F5:1 A5:1 | "
            "G#5:.5 A5:.5 B5:.5 C6:.5 B5:1 A5:1 | G#5:1 F5:1 E5:2")


def desert():
    s = Score(90, seed=53)
    s.program(0, OBOE, 100, 60, 60)
    s.program(1, FLUTE, 70, 84, 60)
    s.program(2, SITAR, 84, 40, 50)
    s.program(3, STRINGS, 56, 76, 70)
    s.program(4, ACOUSTIC_BASS, 96, 64, 30)
    s.program(DRUMS, 0, 86, 64, 40)
    a = chart("E F E Am Dm E F E")
    b = chart("Am G F E Am Dm F E")
    order = [(a, DESERT_A), (b, DESERT_B), (a, DESERT_A)]
    for k, (chords, tune) in enumerate(order):
        at = 32 * k
        s.line(0, at, melody(tune), 96, legato=0.9)
        if k == 2:
            s.line(1, at, melody(tune), 66, legato=0.9, transpose=12)
        arpeggio(s, 2, chords, at, 0.5, (0, 2, 1, 2, 3, 2, 1, 2), centre=57, velocity=68, length=0.7)
        for beat in range(0, 32, 4):  # the drone: the key's root and fifth held under every bar
            for name in ("E3", "B3"):
                s.note(3, at + beat, 3.95, note(name), 54)
        bass(s, 4, chords, at, [(0, 1.4, 0), (1.5, .5, 0), (2, 1.9, 2)])
        kit = {CONGA_LOW: "x..x..x.x..x..x.", CONGA_HIGH: "..o...o...o..oo.", TAMBOURINE: "....x.......x..."}
        if k:
            kit[KICK] = "x.......x......."
        drums(s, at, 8, kit, 82)
    s.note(DRUMS, 32, 2, SPLASH, 60)
    return s, 96


# ---- snow (snow, ocean): celesta, harp and pads, 90 bpm, 24 bars ----------------------------

SNOW_A = ("F#5:1 A5:1 D6:1.5 E6:.5 | C#6:2 A5:2 | B5:1 D6:1 F#6:1.5 E6:.5 | D6:3 B5:1 | "
          "G5:1 B5:1 E6:1.5 D6:.5 | C#6:1 E6:1 A5:2 | B5:1 D6:1 C#6:1 E6:1 | ")
SNOW_A1 = SNOW_A + "D6:4"
SNOW_A2 = SNOW_A + "D6:2 A5:1 F#5:1"
SNOW_B = ("B5:1.5 A5:.5 G5:1 B5:1 | A5:2 F#5:2 | G5:1.5 F#5:.5 E5:1 G5:1 | F#5:3 r:1 | "
          "D6:1.5 C#6:.5 B5:1 D6:1 | A5:2 F#5:1 A5:1 | G5:1 B5:1 A5:1 C#6:1 | E6:2 C#6:1 A5:1")


def snow():
    s = Score(90, seed=37)
    s.program(0, CELESTA, 110, 60, 70)
    s.program(1, VIBRAPHONE, 76, 76, 70)
    s.program(2, HARP, 88, 44, 60)
    s.program(3, WARM_PAD, 70, 70, 70)
    s.program(5, SLOW_STRINGS, 66, 90, 70)
    s.program(4, FRETLESS_BASS, 92, 64, 30)
    s.program(DRUMS, 0, 70, 64, 50)
    a1 = chart("D A Bm G Em A G:2 A:2 D")
    b = chart("G D Em Bm G D Em:2 A:2 A")
    order = [(a1, SNOW_A1), (b, SNOW_B), (a1, SNOW_A2)]
    for k, (chords, tune) in enumerate(order):
        at = 32 * k
        s.line(0, at, melody(tune), 100, legato=1.0)
        arpeggio(s, 2, chords, at, 0.5, (0, 1, 2, 3, 4, 3, 2, 1), centre=55, velocity=66, length=1.5)
        comp(s, 3, chords, at, [(0, 4)], centre=62, velocity=60)
        bass(s, 4, chords, at, [(0, 2.9, 0), (3, 1, 2)] if k else [(0, 3.9, 0)])
        if k >= 1:
            comp(s, 5, chords, at, [(0, 4)], centre=70, velocity=50)
            drums(s, at, 8, {SHAKER: "o.o.x.o.o.o.x.o.", KICK: "x.........x....." if k == 2 else "x..............."},
                  62)
        if k == 2:
            s.line(1, at, melody(tune), 68, legato=1.0, transpose=-12)
        drums(s, at, 8, {TRIANGLE: "x..............."}, 44)
    return s, 96


# ---- night (night city): electric piano, synth bass and a square lead, 105 bpm, 28 bars -------------------

NIGHT_A = ("E5:.75 A5:.75 C6:.5 B5:1 A5:1 | C6:.75 A5:.75 F5:.5 E5:2 | G5:.75 E5:.75 G5:.5 C6:1 B5:1 | "
           "D6:1.5 B5:.5 G5:2 | E5:.75 A5:.75 C6:.5 E6:1 D6:1 | C6:.75 A5:.75 C6:.5 F6:2 | "
           "E6:1 D6:.5 C6:.5 A5:1 F5:1 | G#5:2 B5:1 E5:1")
NIGHT_B = ("A5:1.5 G5:.5 F5:1 E5:1 | D5:1.5 E5:.5 G5:2 | B5:1.5 A5:.5 G5:1 E5:1 | C6:3 r:1 | "
           "F5:1.5 A5:.5 C6:1 D6:1 | B5:1.5 A5:.5 G5:1 D6:1 | E6:1.5 D6:.5 C6:1 B5:1 | G#5:1.5 B5:.5 D6:1 E6:1")


def night():
    s = Score(105, seed=41)
    s.program(0, SQUARE_LEAD, 74, 60, 60)
    s.program(1, VIBRAPHONE, 84, 76, 60)
    s.program(2, ELECTRIC_PIANO, 96, 44, 50)
    s.program(3, POLY_PAD, 64, 84, 70)
    s.program(4, SYNTH_BASS, 96, 64, 20)
    s.program(DRUMS, 0, 84, 64, 30)
    intro = chart("Am7 Fmaj7 Am7 Fmaj7")
    a = chart("Am7 Fmaj7 C G Am7 Fmaj7 Dm7 E7")
    b = chart("Fmaj7 G Em7 Am7 Dm7 G Cmaj7 E7")
    order = [(intro, None), (a, NIGHT_A), (b, NIGHT_B), (a, NIGHT_A)]
    at = 0
    for k, (chords, tune) in enumerate(order):
        bars = int(sum(beats for _, beats in chords) // 4)
        if tune:
            s.line(0, at, melody(tune), 92, legato=0.85)
            s.line(1, at, melody(tune), 70, legato=0.85, transpose=-12 if k == 3 else 0)
        comp(s, 2, chords, at, [(0, .4), (1.5, .9), (3, .4), (3.5, .4)], centre=62, velocity=64)
        comp(s, 3, chords, at, [(0, 4)], centre=68, velocity=48)
        bass(s, 4, chords, at, [(0, .4, 0), (.5, .4, 0), (1, .4, 3), (1.5, .4, 0), (2, .4, 0), (2.5, .4, 2),
                                (3, .4, 0), (3.5, .4, 3)], octave=1)
        kit = {KICK: "x...x...x...x...", CLOSED_HAT: "x.x.x.x.x.x.x.x.", OPEN_HAT: "..o...o...o...o."}
        if k:
            kit[CLAP] = "....x.......x..."
        drums(s, at, bars, kit, 84 if k else 70)
        at += 4 * bars
    s.note(DRUMS, 16, 2, CRASH, 66)
    return s, 112


TRACKS = {"meadow": meadow, "desert": desert, "candy": candy, "snow": snow, "night": night}


# ---- the loading scene's welcome, and the cues ----------------------------------------------------------
# Each returns (score, beats to render, seconds kept).

def loading():
    s = Score(120, seed=5)
    s.program(0, HARP, 100, 50, 70)
    s.program(1, GLOCKENSPIEL, 80, 80, 70)
    s.program(2, STRINGS, 80, 64, 70)
    s.program(4, ACOUSTIC_BASS, 90, 64, 40)
    for k, name in enumerate(("C5", "E5", "G5", "C6", "E6", "G6")):
        s.note(0, k * 0.25, 3, note(name), 90)
    for name in ("C6", "E6", "G6"):
        s.note(1, 1.5, 2.5, note(name), 80)
    for name in ("C4", "E4", "G4", "C5"):
        s.note(2, 1.5, 3.2, note(name), 72)
    s.note(4, 1.5, 3.2, note("C3"), 90)
    return s, 6, 2.6


def check():
    s = Score(120)
    s.program(DRUMS, 0, 110, 64, 20)
    s.program(0, MARIMBA, 90, 64, 20)
    s.note(DRUMS, 0, 0.2, HIGH_WOOD, 100)
    s.note(0, 0, 0.2, note("G6"), 60)
    return s, 1, 0.15


def create_stair():
    s = Score(120)
    s.program(DRUMS, 0, 110, 64, 10)
    s.program(0, MARIMBA, 100, 64, 10)
    s.note(DRUMS, 0, 0.2, LOW_WOOD, 110)
    s.note(0, 0, 0.2, note("G4"), 80)
    return s, 1, 0.1


def coin():
    s = Score(120)
    s.program(0, SQUARE_LEAD, 76, 64, 30)
    s.program(1, GLOCKENSPIEL, 110, 64, 40)
    for ch, vel in ((0, 80), (1, 110)):
        s.note(ch, 0, 0.13, note("B5"), vel)
        s.note(ch, 0.14, 0.6, note("E6"), vel)
    return s, 2, 0.5


def get_stair():
    s = Score(120)
    s.program(0, MARIMBA, 110, 64, 30)
    s.program(1, XYLOPHONE, 70, 70, 30)
    for k, name in enumerate(("C5", "E5", "G5", "C6")):
        s.note(0, k * 0.09, 0.4, note(name), 100)
        s.note(1, k * 0.09, 0.4, note(name) + 12, 70)
    return s, 2, 0.4


def skin():
    s = Score(120)
    s.program(0, HARP, 110, 50, 60)
    s.program(1, CELESTA, 110, 80, 60)
    for k, name in enumerate(("G5", "A5", "B5", "D6", "E6", "G6")):
        s.note(0, k * 0.06, 1, note(name), 96)
    for name in ("G6", "B6", "D7"):
        s.note(1, 0.4, 1.2, note(name), 100)
    return s, 3, 0.9


def victory():
    s = Score(120)
    s.program(0, TRUMPET, 110, 58, 50)
    s.program(1, BRASS, 96, 70, 50)
    s.program(2, TIMPANI, 100, 64, 40)
    s.program(DRUMS, 0, 90, 64, 40)
    s.line(0, 0, melody("G4:.33 G4:.33 G4:.34 C5:1 E5:.5 G5:1.6"), 110, legato=0.9, human=0)
    for name in ("C4", "E4", "G4"):
        s.note(1, 1, 1.4, note(name), 96)
        s.note(1, 2.5, 1.6, note(name) + 12 if name == "C4" else note(name), 96)
    s.note(2, 1, 0.5, note("C3"), 110)
    s.note(2, 2.5, 1.5, note("C3"), 110)
    s.note(DRUMS, 2.5, 2, CRASH, 100)
    return s, 6, 2.0


def jump_bed():
    s = Score(120)
    s.program(0, WHISTLE, 110, 64, 30)
    s.bend_range(0, 12)
    s.program(DRUMS, 0, 110, 64, 20)
    s.bend(0, 0, -0.6)
    s.note(0, 0, 0.8, note("C5"), 100)
    s.glide(0, 0, 0.6, -0.6, 0.6)
    s.note(DRUMS, 0, 0.5, KICK, 110)
    s.note(DRUMS, 0, 0.5, SPLASH, 50)
    return s, 2, 0.5


def game_over():
    s = Score(120)
    s.program(0, TROMBONE, 110, 64, 50)
    s.bend_range(0, 2)
    s.line(0, 0, melody("G4:.5 F#4:.5 F4:.5 E4:1.3"), 104, legato=0.92, human=0)
    s.glide(0, 1.6, 1.0, 0, -0.5)
    s.program(DRUMS, 0, 80, 64, 40)
    s.note(DRUMS, 0, 0.5, SNARE, 60)
    return s, 4, 1.5


def confetti():
    s = Score(120)
    s.program(DRUMS, 0, 110, 64, 40)
    s.program(0, GLOCKENSPIEL, 110, 70, 60)
    s.program(1, PICCOLO, 80, 50, 60)
    s.note(DRUMS, 0, 1, CRASH, 110)
    s.note(DRUMS, 0, 0.2, CLAP, 110)
    s.note(DRUMS, 0.25, 0.2, CLAP, 96)
    s.note(DRUMS, 0, 1, TAMBOURINE, 90)
    s.note(DRUMS, 0.5, 1, OPEN_HAT, 70)
    for k, name in enumerate(("C6", "E6", "G6", "C7", "E7", "G7")):
        s.note(0, 0.1 + k * 0.1, 0.8, note(name), 100)
    s.note(1, 0.6, 0.8, note("C7"), 80)
    return s, 3, 1.0


MUSIC_CUES = {"loading"}  # music that plays once: as loud as the tracks, not as the cues
CUES = {"loading": loading, "check": check, "create_stair": create_stair, "coin": coin, "get_stair": get_stair,
        "skin": skin, "victory": victory, "jump_bed": jump_bed, "game_over": game_over, "confetti": confetti}
