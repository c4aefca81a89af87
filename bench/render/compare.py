#!/usr/bin/env python3
"""Times kestrel-render beside the ffmpeg CLI doing the same work in one
filtergraph, on 1280x720 H.264 clips rendered to 320x240 H.264.

    bench/render/compare.py BUILD_DIR

Prints, per timeline, both wall times, their ratio and the peak memory of
the render; then the render's own cost: the time of the plain render beside
a decode of the clip plus an encode of its frames alone.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

TARGETS = {"one clip": 1.2, "blur": 0.5, "cross fade": 1.0}
MEMORY_TARGET_MB = 400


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


def best_of(runs, command, cwd=None):
    results = [timed(command, cwd) for _ in range(runs)]
    return min(r[0] for r in results), max(r[1] for r in results)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    render = os.path.join(build, "cli", "kestrel-render")
    make_clip = os.path.join(build, "tools", "kestrel-make-clip")
    decode_encode = os.path.join(build, "bench", "render", "kestrel-decode-encode")
    for tool in (render, make_clip):
        if not os.access(tool, os.X_OK):
            sys.exit("bench: %s is missing; build first" % tool)
    runs = int(os.environ.get("KESTREL_BENCH_RUNS", "1"))

    work = os.path.join(build, "bench-render")
    os.makedirs(work, exist_ok=True)
    clips = {"c30.mp4": 30, "c15a.mp4": 15, "c15b.mp4": 15}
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
    scale = "scale=320:240:flags=bicubic"
    rate = "fps=30000/1001"
    ffmpeg = {
        "one clip": ["-i", "c30.mp4", "-filter_complex", "[0:v]%s,%s[v]" % (rate, scale)],
        "blur": ["-i", "c30.mp4", "-filter_complex",
                 "[0:v]boxblur=2:1,%s,%s[v]" % (rate, scale)],
        "cross fade": ["-i", "c15a.mp4", "-i", "c15b.mp4", "-filter_complex",
                       "[0:v]settb=AVTB,%s[a];[1:v]settb=AVTB,%s[b];"
                       "[a][b]xfade=transition=fade:duration=2:offset=13,%s[v]"
                       % (rate, rate, scale)],
    }

    rows = []
    for name, items in timelines.items():
        project = os.path.join(work, name.replace(" ", "-") + ".kestrel")
        with open(project, "w") as f:
            json.dump({"kestrel_project": 1,
                       "output": {"path": "ours-%s.mp4" % name.replace(" ", "-"),
                                  "file_format": "mp4", "video_codec": "libx264"},
                       "items": items}, f)
        ours, ours_mb = best_of(runs, [render, project], cwd=work)
        theirs, theirs_mb = best_of(runs, ["ffmpeg", "-v", "error", "-y"] + ffmpeg[name]
                                    + ["-map", "[v]", "-an", "-c:v", "libx264",
                                       "ffmpeg-%s.mp4" % name.replace(" ", "-")], cwd=work)
        rows.append((name, ours, theirs, ours / theirs, TARGETS[name], ours_mb, theirs_mb))

    print()
    print("render comparison: 1280x720 H.264 clips to 320x240 H.264 (wall seconds, best of %d)"
          % runs)
    print("%-12s %10s %10s %8s %8s %10s %10s" % ("timeline", "kestrel", "ffmpeg", "ratio",
                                                 "target", "peak MB", "ffmpeg MB"))
    for name, ours, theirs, ratio, target, mb, theirs_mb in rows:
        print("%-12s %10.2f %10.2f %7.2fx %7.1fx %10.0f %10.0f" % (
            name, ours, theirs, ratio, target, mb, theirs_mb))
    print("peak memory target: %d MB" % MEMORY_TARGET_MB)

    # The render's own cost on top of decoding and encoding.
    if os.access(decode_encode, os.X_OK):
        alone, _ = best_of(runs, [decode_encode, os.path.join(work, "c30.mp4"),
                                  os.path.join(work, "alone.mp4")])
        what = "decode + encode with the movie file layer"
    else:
        decode, _ = best_of(runs, ["ffmpeg", "-v", "error", "-i", "c30.mp4", "-f", "null", "-"],
                            cwd=work)
        encode, _ = best_of(runs, ["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                   "testsrc=size=320x240:rate=30000/1001:duration=30",
                                   "-c:v", "libx264", "alone.mp4"], cwd=work)
        alone = decode + encode
        what = "ffmpeg decode + ffmpeg encode"
    ours = rows[0][1]
    print("render's own cost (one clip): render %.2f s, %s %.2f s, cost %.2f s (%.0f%%)"
          % (ours, what, alone, ours - alone, 100.0 * (ours - alone) / alone))


if __name__ == "__main__":
    main()
