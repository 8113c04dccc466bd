#!/usr/bin/python3
"""The preset gallery's media, for scripts/gallery.sh (Debian's python3 with numpy, matplotlib,
Pillow and soundfile).

  gallery-media.py picture WIDTH HEIGHT SECONDS IN.wav OUT.png [IN.wav OUT.png ...]
      Draws each stereo file as two spectrograms one above the other, the mid (L+R) and the
      side (L-R) signal, on a log frequency axis in Hz and a time axis in seconds, into a
      palette PNG of WIDTH x HEIGHT pixels. The colours mean the same level in every picture.

  gallery-media.py seal-ogg FILE...
      Gives every Ogg page of each file one fixed stream serial number and the page checksums
      that go with it. libsndfile draws the serial from the clock, so without this the same
      render gives different bytes every time.
"""
import struct
import sys

import numpy as np

LOWEST_HZ, HIGHEST_HZ = 40.0, 20000.0
FFT_SIZE = 4096
# The level range the colours span, in dB relative to a full-scale sine in one bin; quiet parts
# below it stay black. The top sits a little above the test signal's loudest harmonics.
TOP_DB, RANGE_DB = -12.0, 72.0
COLOUR_STEPS = 14
SMOOTHING_SECONDS = 0.06
FREQUENCY_TICKS = [50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000]


def spectrogram_db(signal, rate, columns, rows, seconds):
    """Levels in dB on a grid of rows log-spaced frequencies by columns evenly spaced times."""
    window = np.hanning(FFT_SIZE)
    scale = 2.0 / window.sum()
    padded = np.concatenate([np.zeros(FFT_SIZE // 2), signal, np.zeros(FFT_SIZE)])
    centres = np.round(np.linspace(0, seconds * rate, columns)).astype(int)
    frames = np.stack([padded[c:c + FFT_SIZE] * window for c in centres])
    power = (np.abs(np.fft.rfft(frames, axis=1)) * scale) ** 2
    bins = np.fft.rfftfreq(FFT_SIZE, 1.0 / rate)
    wanted = np.geomspace(LOWEST_HZ, HIGHEST_HZ, rows)
    # Power interpolated between bins, so that a harmonic between two bins keeps its level.
    grid = np.stack([np.interp(wanted, bins, column) for column in power], axis=1)
    # Noise speckles from frame to frame; a short running mean over time lets a phaser's notches
    # stand out of it while an echo's onset stays sharp.
    span = max(1, int(round(SMOOTHING_SECONDS * columns / seconds)))
    kernel = np.ones(span) / span
    grid = np.stack([np.convolve(row, kernel, mode="same") for row in grid])
    return 10.0 * np.log10(grid + 1e-20)


def draw_picture(width, height, seconds, source, target):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from matplotlib.colors import BoundaryNorm, ListedColormap
    import soundfile
    from PIL import Image

    audio, rate = soundfile.read(source, dtype="float64", always_2d=True)
    if audio.shape[1] != 2:
        sys.exit(f"gallery-media.py: {source} is not stereo")
    mid = (audio[:, 0] + audio[:, 1]) / 2
    side = (audio[:, 0] - audio[:, 1]) / 2

    dpi = 100
    plt.rcParams.update({"font.size": 8, "font.family": "DejaVu Sans"})
    figure, axes = plt.subplots(2, 1, figsize=(width / dpi, height / dpi), dpi=dpi, sharex=True)
    figure.subplots_adjust(left=0.085, right=0.985, top=0.94, bottom=0.115, hspace=0.22)

    colours = plt.get_cmap("magma")(np.linspace(0.0, 1.0, COLOUR_STEPS))
    levels = np.linspace(TOP_DB - RANGE_DB, TOP_DB, COLOUR_STEPS + 1)
    norm = BoundaryNorm(levels, COLOUR_STEPS, clip=True)

    low, high = np.log10(LOWEST_HZ), np.log10(HIGHEST_HZ)
    for ax, signal, title in ((axes[0], mid, "Mid (L+R): what left and right share"),
                              (axes[1], side, "Side (L\u2212R): what differs between left and right")):
        box = ax.get_window_extent()
        columns, rows = int(round(box.width)), int(round(box.height))
        levels_db = spectrogram_db(signal, rate, columns, rows, seconds)
        ax.imshow(levels_db, origin="lower", aspect="auto", interpolation="nearest",
                  extent=(0.0, seconds, low, high), cmap=ListedColormap(colours), norm=norm)
        ax.set_yticks(np.log10(FREQUENCY_TICKS))
        ax.set_yticklabels([f"{f // 1000}k" if f >= 1000 else str(f) for f in FREQUENCY_TICKS])
        ax.set_ylabel("Hz", labelpad=1)
        ax.set_title(title, loc="left", fontsize=8, pad=2)
        if levels_db.max() < TOP_DB - RANGE_DB:
            ax.text(0.5, 0.5, "silent: left and right are the same", transform=ax.transAxes,
                    ha="center", va="center", color="white", fontsize=9)
        ax.tick_params(length=2, pad=1)
    axes[1].set_xlabel("seconds", labelpad=1)
    axes[1].set_xticks(np.arange(0.0, seconds + 0.01, 0.5))
    axes[1].set_xticklabels([f"{t:g}" for t in np.arange(0.0, seconds + 0.01, 0.5)])

    figure.canvas.draw()
    pixels = np.asarray(figure.canvas.buffer_rgba())[:, :, :3]
    plt.close(figure)
    picture = Image.fromarray(np.ascontiguousarray(pixels)).quantize(
        colors=32, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    picture.save(target, optimize=True)


def ogg_crc(page):
    crc = 0
    for byte in page:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
            crc &= 0xFFFFFFFF
    return crc


def seal_ogg(path, serial=0x54570001):
    data = bytearray(open(path, "rb").read())
    position = 0
    while position < len(data):
        if data[position:position + 4] != b"OggS":
            sys.exit(f"gallery-media.py: {path} has no Ogg page at byte {position}")
        segments = data[position + 26]
        body = sum(data[position + 27:position + 27 + segments])
        end = position + 27 + segments + body
        struct.pack_into("<I", data, position + 14, serial)
        struct.pack_into("<I", data, position + 22, 0)
        struct.pack_into("<I", data, position + 22, ogg_crc(data[position:end]))
        position = end
    open(path, "wb").write(data)


def main(arguments):
    if len(arguments) >= 6 and arguments[0] == "picture" and len(arguments) % 2 == 0:
        width, height, seconds = int(arguments[1]), int(arguments[2]), float(arguments[3])
        pairs = arguments[4:]
        for source, target in zip(pairs[0::2], pairs[1::2]):
            draw_picture(width, height, seconds, source, target)
    elif len(arguments) >= 2 and arguments[0] == "seal-ogg":
        for path in arguments[1:]:
            seal_ogg(path)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
