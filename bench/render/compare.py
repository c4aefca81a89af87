#!/usr/bin/env python3
"""Times kestrel-render beside the ffmpeg CLI doing the same work in one
filtergraph, on 1280x720 H.264 clips rendered to 320x240 H.264.

    bench/render/compare.py BUILD_DIR

Both sides do the same work: decode the 1280x720 clip, take frames at
29.97 per second, scale to 320x240 keeping the aspect ratio with black
bars, apply the effect at that size, and encode with libx264 (preset
medium, crf 18, yuv420p) into MP4. Each timeline runs KESTREL_BENCH_RUNS
times (default 3), ours and ffmpeg's taking turns, and the medians are
printed with their ratio and the peak memory of the render; then the
render's own cost: the time of the plain render beside a decode of the
clip plus an encode of its frames alone.
"""
import json
import os
import statistics
import subprocess
import sys
import time

TARGETS = {"one clip": 1.2, "blur": 0.5, "cross fade": 1.0, "100 cuts": 1.0, "500 cuts": 1.0}
# The cut timelines last this long (60 s by default; shorter keeps a run
# within a minute on a busy machine); their cuts keep the same spacing.
CUT_SECONDS = float(os.environ.get("KESTREL_BENCH_CUT_SECONDS", "60"))
MEMORY_TARGET_MB = 400

# What the render does to every clip: frames at the output rate, fitted
# into 320x240 with black around, the same bicubic scaler.
FIT = ("fps=30000/1001,scale=320:240:flags=bicubic:force_original_aspect_ratio=decrease,"
       "pad=320:240:(ow-iw)/2:(oh-ih)/2:black,setsar=1")
ENCODE = ["-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p",
          "-r", "30000/1001"]

def cut_graph(cuts):
    """Two clips cut back and forth: the second shows over the first in
    every other interval of CUT_SECONDS / cuts seconds."""
    step = 60.0 / cuts
    return (["c60a.mp4", "c60b.mp4"],
            "[0:v]%s[a];[1:v]%s[b];[a][b]overlay=enable='gte(mod(t,%g),%g)':shortest=1,"
            "trim=duration=%g[v]" % (FIT, FIT, 2 * step, step, CUT_SECONDS))


FFMPEG_GRAPHS = {
    "one clip": (["c30.mp4"], "[0:v]%s[v]" % FIT),
    # The Blur filter (range 2) is a 5x5 box over the 320x240 frames.
    "blur": (["c30.mp4"], "[0:v]%s,boxblur=2:1[v]" % FIT),
    # The Cross Fader over the last 2 s of the first clip.
    "cross fade": (["c15a.mp4", "c15b.mp4"],
                   "[0:v]%s,settb=AVTB[a];[1:v]%s,settb=AVTB[b];"
                   "[a][b]xfade=transition=fade:duration=2:offset=13[v]" % (FIT, FIT)),
    "100 cuts": cut_graph(100),
    "500 cuts": cut_graph(500),
}


def timed(command, cwd=None):
    """Wall seconds and peak resident memory (MB) of a command."""
    start = time.monotonic()
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, cwd=cwd,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    seconds = time.monotonic() - start
    if result.returncode != 0:
        sys.exit("bench: failed: %s\n%s" % (" ".join(command), result.stderr[-2000:]))
    peak_kb = int(result.stderr.strip().splitlines()[-1])
    return seconds, peak_kb / 1024.0


def ffmpeg_command(name):
    inputs, graph = FFMPEG_GRAPHS[name]
    command = ["ffmpeg", "-v", "error", "-y"]
    for path in inputs:
        command += ["-i", path]
    return command + ["-filter_complex", graph, "-map", "[v]", "-an"] + ENCODE + [
        "ffmpeg-%s.mp4" % name.replace(" ", "-")]


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    render = os.path.join(build, "cli", "kestrel-render")
    make_clip = os.path.join(build, "tools", "kestrel-make-clip")
    decode_encode = os.path.join(build, "bench", "render", "kestrel-decode-encode")
    for tool in (render, make_clip):
        if not os.access(tool, os.X_OK):
            sys.exit("bench: %s is missing; build first" % tool)
    runs = int(os.environ.get("KESTREL_BENCH_RUNS", "3"))
    only = os.environ.get("KESTREL_BENCH_ONLY")

    work = os.path.join(build, "bench-render")
    os.makedirs(work, exist_ok=True)
    clips = {"c30.mp4": 30, "c15a.mp4": 15, "c15b.mp4": 15, "c60a.mp4": 60, "c60b.mp4": 60}
    for name, seconds in clips.items():
        path = os.path.join(work, name)
        if not os.path.exists(path):
            subprocess.run([make_clip, "-s", "1280x720", "-r", "30", "-t", str(seconds),
                            "-c", "libx264", "-f", "mp4", path], check=True)

    S = 1000000
    timelines = {
        "one clip": [{"kind": "video1", "path": "c30.mp4", "start": 0, "duration": 30 * S}],
        "blur": [{"kind": "video1", "path": "c30.mp4", "start": 0, "duration": 30 * S},
                 {"kind": "filter", "effect_type": 0, "start": 0, "duration": 30 * S,
                  "parameters": [{"id": 0, "float": 2}]}],
        "cross fade": [{"kind": "video1", "path": "c15a.mp4", "start": 0, "duration": 15 * S},
                       {"kind": "transition", "effect_type": 0, "start": 13 * S, "duration": 2 * S},
                       {"kind": "video2", "path": "c15b.mp4", "start": 13 * S, "duration": 15 * S}],
    }

    # A 60 s timeline of 100 or 500 items alternating between the two
    # clips, each clip going on where the timeline is.
    for cuts in (100, 500):
        step = 60 * S // cuts
        timelines["%d cuts" % cuts] = [
            {"kind": "video1", "path": "c60b.mp4" if i % 2 else "c60a.mp4", "start": i * step,
             "duration": step, "source_begin": i * step}
            for i in range(int(CUT_SECONDS * S) // step)]

    rows = []
    for name, items in timelines.items():
        if only and name != only:
            continue
        project = os.path.join(work, name.replace(" ", "-") + ".kestrel")
        with open(project, "w") as f:
            json.dump({"kestrel_project": 1,
                       "output": {"path": "ours-%s.mp4" % name.replace(" ", "-"),
                                  "file_format": "mp4", "video_codec": "libx264"},
                       "items": items}, f)
        ours, theirs = [], []
        for _ in range(runs):
            ours.append(timed([render, project], cwd=work))
            theirs.append(timed(ffmpeg_command(name), cwd=work))
        o = statistics.median(r[0] for r in ours)
        t = statistics.median(r[0] for r in theirs)
        rows.append((name, o, t, o / t, TARGETS[name], max(r[1] for r in ours),
                     max(r[1] for r in theirs)))

    print()
    print("render comparison: 1280x720 H.264 clips to 320x240 H.264 (wall seconds, median of %d)"
          % runs)
    print("%-12s %10s %10s %8s %8s %10s %10s" % ("timeline", "kestrel", "ffmpeg", "ratio",
                                                 "target", "peak MB", "ffmpeg MB"))
    for name, ours, theirs, ratio, target, mb, theirs_mb in rows:
        print("%-12s %10.2f %10.2f %7.2fx %7.1fx %10.0f %10.0f" % (
            name, ours, theirs, ratio, target, mb, theirs_mb))
    print("peak memory target: %d MB" % MEMORY_TARGET_MB)
    print("ffmpeg reference: ffmpeg -i CLIP... -filter_complex GRAPH -map [v] -an %s OUT"
          % " ".join(ENCODE))
    for name, _, _, _, _, _, _ in rows:
        print("  %-10s %s" % (name, FFMPEG_GRAPHS[name][1]))

    # The render's own cost on top of decoding and encoding.
    if not rows or rows[0][0] != "one clip":
        return
    if os.access(decode_encode, os.X_OK):
        alone = statistics.median(
            timed([decode_encode, os.path.join(work, "c30.mp4"), os.path.join(work, "alone.mp4")])[0]
            for _ in range(runs))
        what = "decode + encode with the movie file layer"
    else:
        decode = statistics.median(
            timed(["ffmpeg", "-v", "error", "-i", "c30.mp4", "-f", "null", "-"], cwd=work)[0]
            for _ in range(runs))
        encode = statistics.median(
            timed(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                   "testsrc=size=320x240:rate=30000/1001:duration=30"] + ENCODE + ["alone.mp4"],
                  cwd=work)[0] for _ in range(runs))
        alone = decode + encode
        what = "ffmpeg decode + ffmpeg encode"
    ours = rows[0][1]
    print("render's own cost (one clip): render %.2f s, %s %.2f s, cost %.2f s (%.0f%%)"
          % (ours, what, alone, ours - alone, 100.0 * (ours - alone) / alone))


if __name__ == "__main__":
    main()
