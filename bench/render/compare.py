#!/usr/bin/env python3
"""Times kestrel-render beside the ffmpeg CLI doing the same work in one
filtergraph: whole processes against whole processes, in the same run.

    bench/render/compare.py BUILD_DIR [--source WxH] [--size WxH] [--only A,B]
                            [--baseline KESTREL_RENDER]

Both sides decode H.264 clips of --source pixels (KESTREL_BENCH_SOURCE,
default 1280x720, 30 fps, 60 for "one clip 60", KESTREL_BENCH_SECONDS long,
default 30), take frames at 29.97 per second, scale them to --size
(KESTREL_BENCH_SIZE, default 320x240) keeping the aspect ratio with black
bars, apply the effect at that size and encode with libx264 (preset medium,
crf 18, yuv420p) into MP4. --only (KESTREL_BENCH_ONLY) names the timelines
to run, separated by commas (default all). Each timeline runs
KESTREL_BENCH_RUNS times (default 3), ours and ffmpeg's taking turns; the
medians of wall and CPU seconds and the largest peak memory are printed with
their ratios, "missed" beside a ratio above its target. With "blur", the
encoder's share: the encoder alone on the pictures each side made. Then the
render's own cost: the plain render beside our own decode-and-encode program
doing the same decode and encode alone (the floor; target 1.02x).

"3 frames" is a render's fixed cost: the first three frames of the clip,
beside ffmpeg stopping after three frames (target 1.2x). The 4K rows:

    KESTREL_BENCH_SECONDS=10 compare.py BUILD --source 3840x2160 --size 3840x2160 \
        --only "one clip,3 frames"
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time

# Wall time ratios to ffmpeg, and peak memory as a ratio to ffmpeg's.
TARGETS = {"one clip": 1.0, "3 frames": 1.2, "one clip 60": 1.0, "blur": 1.0, "blur rgb": 1.0, "cross fade": 1.0,
           "100 cuts": 1.0, "500 cuts": 1.0, "2000 cuts": 1.0, "sound 1 clip": 1.0, "sound fade": 1.0,
           "sound cuts": 1.0}
# The timelines with sound: each is the timeline without sound it is named
# after, from clips with a sound track (AAC, 48 kHz stereo), both sides
# writing AAC as well.
SOUND = {"sound 1 clip": "one clip", "sound fade": "cross fade", "sound cuts": "100 cuts"}
SOUND_ENCODE = ["-c:a", "aac", "-b:a", "192k", "-ar", "48000", "-ac", "2"]
MEMORY_TARGET = 1.1
# The render's own cost: its wall time over the floor's.
FLOOR_TARGET = 1.02
# Output options of ffmpeg's side beyond the encoding.
FFMPEG_OUTPUT = {"3 frames": ["-frames:v", "3"]}
# The cut timelines last this long (60 s by default; shorter keeps a run
# within a minute on a busy machine); their cuts keep the same spacing.
CUT_SECONDS = float(os.environ.get("KESTREL_BENCH_CUT_SECONDS", "60"))

ENCODE = ["-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p",
          "-r", "30000/1001"]


def fit(width, height):
    """What the render does to every clip: frames at the output rate,
    fitted into the output size with black around, the bicubic scaler."""
    return ("fps=30000/1001,scale=%d:%d:flags=bicubic:force_original_aspect_ratio=decrease,"
            "pad=%d:%d:(ow-iw)/2:(oh-ih)/2:black,setsar=1" % (width, height, width, height))


def cut_graph(f, cuts):
    """Two clips cut back and forth: the second shows over the first in
    every other interval of 60 s / cuts."""
    step = 60.0 / cuts
    return (["c60a.mp4", "c60b.mp4"],
            "[0:v]%s[a];[1:v]%s[b];[a][b]overlay=enable='gte(mod(t,%g),%g)':shortest=1,"
            "trim=duration=%g[v]" % (f, f, 2 * step, step, CUT_SECONDS))


def sound_graphs(seconds):
    """The same edits of the clips' sound: one clip as it is, the cross
    fade over the same 2 s, the cuts switching between the two clips' sound
    with the pictures."""
    half = seconds // 2
    step = 60.0 / 100
    return {
        "sound 1 clip": "[0:a]aresample=48000[s]",
        "sound fade": "[0:a][1:a]acrossfade=d=2:c1=tri:c2=tri,atrim=duration=%d[s]" % (2 * half - 2),
        "sound cuts": ("[0:a]volume=0:enable='gte(mod(t,%g),%g)'[s0];"
                       "[1:a]volume=0:enable='lt(mod(t,%g),%g)'[s1];"
                       "[s0][s1]amix=inputs=2:normalize=0,atrim=duration=%g[s]"
                       % (2 * step, step, 2 * step, step, CUT_SECONDS)),
    }


def ffmpeg_graphs(width, height, seconds):
    f = fit(width, height)
    half = seconds // 2
    graphs = ffmpeg_video_graphs(f, half)
    for name, audio in sound_graphs(seconds).items():
        inputs, video = graphs[SOUND[name]]
        graphs[name] = (["s" + clip[1:] for clip in inputs], video + ";" + audio)
    return graphs


def ffmpeg_video_graphs(f, half):
    return {
        "100 cuts": cut_graph(f, 100),
        "500 cuts": cut_graph(f, 500),
        "2000 cuts": cut_graph(f, 2000),
        "one clip": (["c-full.mp4"], "[0:v]%s[v]" % f),
        "3 frames": (["c-full.mp4"], "[0:v]%s[v]" % f),
        # A clip at 60 frames per second (as phones film), every other frame
        # dropped: the reader skips frames and passes key frames.
        "one clip 60": (["c-full-60.mp4"], "[0:v]%s[v]" % f),
        # The Blur filter (range 2) is a 5x5 box over the output frames.
        "blur": (["c-full.mp4"], "[0:v]%s,boxblur=2:1[v]" % f),
        # The same box over RGB pictures, as our Blur works: like with like,
        # since an encoder spends more on pictures blurred in RGB.
        "blur rgb": (["c-full.mp4"], "[0:v]%s,format=bgra,boxblur=2:1,format=yuv420p[v]" % f),
        # The Cross Fader over the last 2 s of the first clip.
        "cross fade": (["c-half-a.mp4", "c-half-b.mp4"],
                       "[0:v]%s,settb=AVTB[a];[1:v]%s,settb=AVTB[b];"
                       "[a][b]xfade=transition=fade:duration=2:offset=%d[v]" % (f, f, half - 2)),
    }


def timed(command, cwd=None, errors=None):
    """Wall seconds, CPU seconds (user + system) and peak resident memory
    (MB) of a command; its own error output goes to the list `errors`."""
    start = time.monotonic()
    env = dict(os.environ, KESTREL_RENDER_PICTURES="1")
    result = subprocess.run(["/usr/bin/time", "-f", "%M %U %S"] + command, cwd=cwd, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    seconds = time.monotonic() - start
    if result.returncode != 0:
        sys.exit("bench: failed: %s\n%s" % (" ".join(command), result.stderr[-2000:]))
    lines = result.stderr.strip().splitlines()
    if errors is not None:
        errors.extend(lines[:-1])
    peak_kb, user, system = lines[-1].split()
    return seconds, float(user) + float(system), int(peak_kb) / 1024.0


def picture_counts(lines):
    """The render's "pictures: D decoded, C converted, W frames written"
    line (KESTREL_RENDER_PICTURES), as (D, C, W); None without one."""
    for line in reversed(lines):
        if "pictures:" in line:
            words = line.split("pictures:")[1].replace(",", "").split()
            return int(words[0]), int(words[2]), int(words[4])
    return None


def encoder_share(render, size_option, work, inputs, graph, runs):
    """The encoder alone on the pictures each side's blur makes: both kept
    losslessly (FFV1, 4:2:0) and encoded again by the ffmpeg CLI with the
    same settings. The ratio is what the pictures cost the encoder, apart
    from any work of ours."""
    project = os.path.join(work, "blur-lossless.kestrel")
    with open(os.path.join(work, "blur.kestrel")) as f:
        data = json.load(f)
    data["output"] = {"path": "ours-lossless.mkv", "file_format": "matroska", "video_codec": "ffv1"}
    with open(project, "w") as f:
        json.dump(data, f)
    # Version 3 in slices decodes on every core, keeping the reading out of the
    # way.
    ffv1 = ["-an", "-pix_fmt", "yuv420p", "-c:v", "ffv1", "-level", "3", "-slices", "24"]
    steps = [[render] + size_option + [project],
             ["ffmpeg", "-v", "error", "-y", "-i", "ours-lossless.mkv"] + ffv1 + ["ours-420.mkv"],
             ["ffmpeg", "-v", "error", "-y"] + [a for path in inputs for a in ("-i", path)]
             + ["-filter_complex", graph, "-map", "[v]"] + ffv1 + ["ffmpeg-420.mkv"]]
    for step in steps:
        timed(step, cwd=work)
    times = {"ours-420.mkv": [], "ffmpeg-420.mkv": []}
    for _ in range(runs):
        for source in times:
            times[source].append(timed(["ffmpeg", "-v", "error", "-y", "-i", source, "-an"] + ENCODE
                                       + ["again.mp4"], cwd=work))
    wall = {source: statistics.median(r[0] for r in t) for source, t in times.items()}
    cpu = {source: statistics.median(r[1] for r in t) for source, t in times.items()}
    ours, theirs = "ours-420.mkv", "ffmpeg-420.mkv"
    print("encoder alone on each blur's pictures (kept losslessly, encoded again by the ffmpeg CLI):"
          " ours %.2f s, boxblur's %.2f s, ratio %.2fx (CPU %.2f / %.2f s, %.2fx)"
          % (wall[ours], wall[theirs], wall[ours] / wall[theirs], cpu[ours], cpu[theirs],
             cpu[ours] / cpu[theirs]))
    for name in ("ours-lossless.mkv", "ours-420.mkv", "ffmpeg-420.mkv", "again.mp4"):
        os.remove(os.path.join(work, name))


def mark(ratio, target):
    return "missed" if ratio > target else ""


def main():
    parser = argparse.ArgumentParser(description="kestrel-render beside the ffmpeg CLI")
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--source", default=os.environ.get("KESTREL_BENCH_SOURCE", "1280x720"))
    parser.add_argument("--size", default=os.environ.get("KESTREL_BENCH_SIZE", "320x240"))
    parser.add_argument("--only", default=os.environ.get("KESTREL_BENCH_ONLY", ""))
    parser.add_argument("--baseline", default=os.environ.get("KESTREL_BENCH_BASELINE", ""),
                        help="another kestrel-render timed in the same turns (\"before\" rows)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    render = os.path.join(build, "cli", "kestrel-render")
    make_clip = os.path.join(build, "tools", "kestrel-make-clip")
    decode_encode = os.path.join(build, "bench", "render", "kestrel-decode-encode")
    for tool in (render, make_clip):
        if not os.access(tool, os.X_OK):
            sys.exit("bench: %s is missing; build first" % tool)
    runs = int(os.environ.get("KESTREL_BENCH_RUNS", "3"))
    only = [name.strip() for name in args.only.split(",") if name.strip()]
    seconds = int(os.environ.get("KESTREL_BENCH_SECONDS", "30"))
    source = args.source
    size = args.size
    width, height = (int(v) for v in size.split("x"))
    half = seconds // 2

    work = os.path.join(build, "bench-render", "%s-%ds" % (source, seconds))
    os.makedirs(work, exist_ok=True)
    # Each clip's length in seconds and frame rate.
    clips = {"c-full.mp4": (seconds, 30), "c-full-60.mp4": (seconds, 60), "c-half-a.mp4": (half, 30),
             "c-half-b.mp4": (half, 30), "c60a.mp4": (60, 30), "c60b.mp4": (60, 30)}
    # The same with sound (names starting with "s").
    clips.update({"s" + name[1:]: value for name, value in list(clips.items())})

    S = 1000000
    timelines = {
        "one clip": [{"kind": "video1", "path": "c-full.mp4", "start": 0, "duration": seconds * S}],
        # Three frames of 1001/30000 s.
        "3 frames": [{"kind": "video1", "path": "c-full.mp4", "start": 0, "duration": 100100}],
        "one clip 60": [{"kind": "video1", "path": "c-full-60.mp4", "start": 0,
                         "duration": seconds * S}],
        "blur": [{"kind": "video1", "path": "c-full.mp4", "start": 0, "duration": seconds * S},
                 {"kind": "filter", "effect_type": 0, "start": 0, "duration": seconds * S,
                  "parameters": [{"id": 0, "float": 2}]}],
    }
    timelines["blur rgb"] = timelines["blur"]
    timelines.update({
        "cross fade": [{"kind": "video1", "path": "c-half-a.mp4", "start": 0, "duration": half * S},
                       {"kind": "transition", "effect_type": 0, "start": (half - 2) * S,
                        "duration": 2 * S},
                       {"kind": "video2", "path": "c-half-b.mp4", "start": (half - 2) * S,
                        "duration": half * S}],
    })
    # A 60 s timeline of 100 or 500 items alternating between the two
    # clips, each clip going on where the timeline is.
    for cuts in (100, 500, 2000):
        step = 60 * S // cuts
        timelines["%d cuts" % cuts] = [
            {"kind": "video1", "path": "c60b.mp4" if i % 2 else "c60a.mp4", "start": i * step,
             "duration": step, "source_begin": i * step}
            for i in range(int(CUT_SECONDS * S) // step)]
    for name, base in SOUND.items():
        timelines[name] = [dict(item, path="s" + item["path"][1:]) if "path" in item else item
                           for item in timelines[base]]
    graphs = ffmpeg_graphs(width, height, seconds)
    # The output size is an option of the render only when it is not the
    # default one.
    size_option = [] if size == "320x240" else ["--size", size]

    for name in only:
        if name not in timelines:
            sys.exit("bench: no timeline %r (there are: %s)" % (name, ", ".join(timelines)))
    # Only the clips of the timelines that run are made.
    for name in (n for n in timelines if not only or n in only):
        for clip in graphs[name][0]:
            path = os.path.join(work, clip)
            if not os.path.exists(path):
                length, rate = clips[clip]
                sound = ["--tone", "440", "--beeps", "1", "-a", "aac"] if clip.startswith("s") else []
                subprocess.run([make_clip, "-s", source, "-r", str(rate), "-t", str(length),
                                "-c", "libx264", "-f", "mp4"] + sound + [path], check=True)

    rows = []
    counts = []
    sound_costs = []
    for name, items in timelines.items():
        if only and name not in only:
            continue
        stem = name.replace(" ", "-")
        project = os.path.join(work, stem + ".kestrel")
        with open(project, "w") as f:
            json.dump({"kestrel_project": 1,
                       "output": {"path": "ours-%s.mp4" % stem,
                                  "file_format": "mp4", "video_codec": "libx264"},
                       "items": items}, f)
        inputs, graph = graphs[name]
        ffmpeg = ["ffmpeg", "-v", "error", "-y"]
        for path in inputs:
            ffmpeg += ["-i", path]
        if name in SOUND:
            ffmpeg += ["-filter_complex", graph, "-map", "[v]", "-map", "[s]"] + ENCODE + SOUND_ENCODE
        else:
            ffmpeg += ["-filter_complex", graph, "-map", "[v]", "-an"] + ENCODE
        ffmpeg += FFMPEG_OUTPUT.get(name, [])
        ffmpeg += ["ffmpeg-%s.mp4" % stem]
        ours, theirs, silent, said, base, base_said = [], [], [], [], [], []
        for _ in range(runs):
            if args.baseline:
                base.append(timed([args.baseline] + size_option + [project], cwd=work,
                                  errors=base_said))
            ours.append(timed([render] + size_option + [project], cwd=work, errors=said))
            theirs.append(timed(ffmpeg, cwd=work))
            if name in SOUND:
                silent.append(timed([render] + size_option + ["--audio-codec", "none", project],
                                    cwd=work))
        if silent:
            # Each run's render with sound beside the one without it right
            # after: the ratios of these pairs drift less than the medians.
            sound_costs.append((name, statistics.median(r[0] for r in ours),
                                statistics.median(r[0] for r in silent),
                                statistics.median(r[1] for r in ours),
                                statistics.median(r[1] for r in silent),
                                statistics.median(a[0] / b[0] for a, b in zip(ours, silent))))
        counts.append((name, picture_counts(said)))
        if base:
            counts.append((name + " before", picture_counts(base_said)))
            rows.append((name + " before",
                         statistics.median(r[0] for r in base), statistics.median(r[0] for r in theirs),
                         statistics.median(r[1] for r in base), statistics.median(r[1] for r in theirs),
                         max(r[2] for r in base), max(r[2] for r in theirs)))
        rows.append((name,
                     statistics.median(r[0] for r in ours), statistics.median(r[0] for r in theirs),
                     statistics.median(r[1] for r in ours), statistics.median(r[1] for r in theirs),
                     max(r[2] for r in ours), max(r[2] for r in theirs)))

    print()
    print("render comparison: %s H.264 clips of %d s to %s H.264, kestrel-render beside the ffmpeg"
          " CLI, whole processes (median of %d)" % (source, seconds, size, runs))
    print("%-18s %8s %8s %7s %6s %7s %8s %8s %7s %8s %8s %7s %6s %7s" % (
        "timeline", "kestrel", "ffmpeg", "ratio", "target", "", "CPU s", "ffmpeg",
        "ratio", "peak MB", "ffmpeg", "ratio", "target", ""))
    for name, wall, wall_ff, cpu, cpu_ff, mb, mb_ff in rows:
        ratio = wall / wall_ff
        memory = mb / mb_ff
        target = TARGETS[name.replace(" before", "")]
        print("%-18s %8.2f %8.2f %6.2fx %5.1fx %7s %8.2f %8.2f %6.2fx %8.0f %8.0f %6.2fx %5.1fx %7s" % (
            name, wall, wall_ff, ratio, target, mark(ratio, target), cpu, cpu_ff,
            cpu / cpu_ff, mb, mb_ff, memory, MEMORY_TARGET, mark(memory, MEMORY_TARGET)))
    print("ffmpeg reference: ffmpeg -i CLIP... -filter_complex GRAPH -map [v] -an %s OUT"
          % " ".join(ENCODE))
    for name in (row[0] for row in rows if not row[0].endswith(" before")):
        print("  %-10s %s" % (name, graphs[name][1]))

    print("  sound: ffmpeg ... -map [v] -map [s] ... %s OUT" % " ".join(SOUND_ENCODE))
    # What our readers did for the frames written (the last run of each).
    print("%-18s %9s %9s %9s" % ("pictures", "decoded", "converted", "written"))
    for name, made in counts:
        if made is not None:
            print("%-18s %9d %9d %9d" % ((name,) + made))
    # What the sound adds to a render: the same render without its sound
    # track (--audio-codec none), in the same runs.
    for name, wall, quiet, cpu, cpu_quiet, paired in sound_costs:
        print("sound's added cost (%s): with sound %.2f s, without %.2f s, %+.1f%% (target 5%%),"
              " run by run %+.1f%%; CPU %.2f s, without %.2f s, %+.1f%%"
              % (name, wall, quiet, 100.0 * (wall - quiet) / quiet, 100.0 * (paired - 1.0),
                 cpu, cpu_quiet, 100.0 * (cpu - cpu_quiet) / cpu_quiet))

    if any(row[0] == "blur" for row in rows):
        encoder_share(render, size_option, work, *graphs["blur"], runs)

    # The render's own cost on top of decoding and encoding, both measured
    # as our own whole processes.
    plain = [row for row in rows if row[0] == "one clip"]
    if not plain:
        return
    if not os.access(decode_encode, os.X_OK):
        print("render's own cost: %s is missing" % decode_encode)
        return
    # Taking turns with the render again, so that both see the same load.
    project = os.path.join(work, "one-clip.kestrel")
    alone, ours = [], []
    for _ in range(runs):
        alone.append(timed([decode_encode, os.path.join(work, "c-full.mp4"),
                            os.path.join(work, "alone.mp4"), size]))
        ours.append(timed([render] + size_option + [project], cwd=work))
    wall = statistics.median(r[0] for r in alone)
    cpu = statistics.median(r[1] for r in alone)
    render_wall = statistics.median(r[0] for r in ours)
    render_cpu = statistics.median(r[1] for r in ours)
    ratio = render_wall / wall
    print("render's own cost (one clip): render %.2f s (CPU %.2f s), kestrel-decode-encode (the same"
          " decode and encode alone) %.2f s (CPU %.2f s), ratio %.2fx, target %.2fx %s"
          % (render_wall, render_cpu, wall, cpu, ratio, FLOOR_TARGET, mark(ratio, FLOOR_TARGET)))


if __name__ == "__main__":
    main()
